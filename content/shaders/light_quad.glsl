// Screen rectangles for the light programs' geometry stage. Needs the
// uniform NearPlane (the camera's near plane in world coordinates, as the
// pipeline sets it) and the camera's matrices loaded.

// z of the near plane in view space.
float nearPlaneZ(vec4 worldPlane)
{
    vec4 plane = worldPlane * gl_ModelViewMatrixInverse; // the plane carried into view space
    if (abs(plane.z) > 1.0e-6)
        return -plane.w / plane.z;
    // No plane given: the projection's own near distance.
    return -gl_ProjectionMatrix[3][2] / (gl_ProjectionMatrix[2][2] - 1.0);
}

// Normalised device x (or y) of a view-space point p = (along the axis, z).
float axisCoordinate(vec2 p, float scale, float shift)
{
    return (scale * p.x + shift * p.y) / -p.y;
}

// The two points where the tangents through the eye touch a circle, in the
// plane of an axis and z; c = (centre along the axis, centre z), the eye
// outside the circle.
void tangentPoints(vec2 c, float radius, out vec2 a, out vec2 b)
{
    float tangent = sqrt(max(dot(c, c) - radius * radius, 0.0));
    vec2 v = vec2(tangent, radius) / length(c);
    a = mat2(v.x, -v.y, v.y, v.x) * c * v.x;
    v.y = -v.y;
    b = mat2(v.x, -v.y, v.y, v.x) * c * v.x;
}

// Normalised device x (or y) extent of a sphere in front of the near plane,
// from the two tangents through the eye in the plane of that axis and z
// (after Mara and McGuire).
vec2 sphereExtent(vec2 c, float radius, float scale, float shift)
{
    vec2 a, b;
    tangentPoints(c, radius, a, b);
    float ea = axisCoordinate(a, scale, shift);
    float eb = axisCoordinate(b, scale, shift);
    return vec2(min(ea, eb), max(ea, eb));
}

// The same extent for a sphere that reaches the near plane with the eye
// outside it: only its part beyond the near plane (z <= nearZ) is seen.
// That part's extent is bounded by the ends of its chord on the near plane
// and by the tangent points that lie beyond the plane.
vec2 clippedSphereExtent(vec2 c, float radius, float nearZ, float scale, float shift)
{
    float dz = nearZ - c.y;
    float halfChord = sqrt(max(radius * radius - dz * dz, 0.0));
    float e0 = axisCoordinate(vec2(c.x - halfChord, nearZ), scale, shift);
    float e1 = axisCoordinate(vec2(c.x + halfChord, nearZ), scale, shift);
    vec2 extent = vec2(min(e0, e1), max(e0, e1));
    if (dot(c, c) > radius * radius) {
        vec2 tangents[2];
        tangentPoints(c, radius, tangents[0], tangents[1]);
        for (int i = 0; i < 2; ++i) {
            if (tangents[i].y <= nearZ) {
                float e = axisCoordinate(tangents[i], scale, shift);
                extent = vec2(min(extent.x, e), max(extent.y, e));
            }
        }
    }
    return extent;
}

// The rectangle (x0, y0, x1, y1 in normalised device coordinates) that
// covers a view-space sphere. A sphere around the eye covers the whole
// screen; one that reaches the near plane is bounded by its part beyond
// it; false when the sphere lies wholly behind the near plane or off screen.
bool sphereRectangle(vec3 centre, float radius, vec4 nearPlane, out vec4 rectangle)
{
    float nearZ = nearPlaneZ(nearPlane);
    rectangle = vec4(-1.0, -1.0, 1.0, 1.0);
    if (centre.z - radius >= nearZ)
        return false;
    vec2 x, y;
    if (centre.z + radius >= nearZ) {
#ifdef REFERENCE_PATH
        return true;
#else
        if (dot(centre, centre) <= radius * radius)
            return true;
        x = clippedSphereExtent(centre.xz, radius, nearZ, gl_ProjectionMatrix[0][0], gl_ProjectionMatrix[2][0]);
        y = clippedSphereExtent(centre.yz, radius, nearZ, gl_ProjectionMatrix[1][1], gl_ProjectionMatrix[2][1]);
#endif
    } else {
        x = sphereExtent(centre.xz, radius, gl_ProjectionMatrix[0][0], gl_ProjectionMatrix[2][0]);
        y = sphereExtent(centre.yz, radius, gl_ProjectionMatrix[1][1], gl_ProjectionMatrix[2][1]);
    }
    rectangle = clamp(vec4(x.x, y.x, x.y, y.y), -1.0, 1.0);
    return rectangle.x < rectangle.z && rectangle.y < rectangle.w;
}

// Corner i (0 to 3) of a rectangle, in triangle-strip order, counter-clockwise,
// at normalised device depth z.
vec4 rectangleCorner(vec4 rectangle, int i, float z)
{
#ifdef REFERENCE_PATH
    z = 0.0; // drawn without the depth test or depth clamping
#endif
    return vec4((i == 1 || i == 3) ? rectangle.z : rectangle.x, i < 2 ? rectangle.y : rectangle.w, z, 1.0);
}

vec4 rectangleCorner(vec4 rectangle, int i)
{
    return rectangleCorner(rectangle, i, 0.0);
}

// Normalised device depth of a view-space depth z (negative in front of
// the camera). The light pass tests the G-buffer's depth against a light's
// quad with GL_GREATER and depth clamping: a quad at the far side of the
// light's reach leaves out every surface beyond it, and one at or past the
// far plane still leaves out the empty background (depth 1).
float deviceDepth(float viewZ)
{
    vec4 clip = gl_ProjectionMatrix * vec4(0.0, 0.0, viewZ, 1.0);
    return clip.w > 0.0 ? clip.z / clip.w : 1.0;
}

// A quad covering the screen behind every surface: the depth test leaves
// out only the empty background.
const float kBackgroundDepth = 2.0;
