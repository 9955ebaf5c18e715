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

// Normalised device x (or y) extent of a sphere in front of the near plane,
// from the two tangents through the eye in the plane of that axis and z
// (after Mara and McGuire). c = (centre along the axis, centre z).
vec2 sphereExtent(vec2 c, float radius, float scale, float shift)
{
    float tangent = sqrt(max(dot(c, c) - radius * radius, 0.0));
    vec2 v = vec2(tangent, radius) / length(c);
    vec2 a = mat2(v.x, -v.y, v.y, v.x) * c * v.x;
    v.y = -v.y;
    vec2 b = mat2(v.x, -v.y, v.y, v.x) * c * v.x;
    float ea = (scale * a.x + shift * a.y) / -a.y;
    float eb = (scale * b.x + shift * b.y) / -b.y;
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
    float e0 = (scale * (c.x - halfChord) + shift * nearZ) / -nearZ;
    float e1 = (scale * (c.x + halfChord) + shift * nearZ) / -nearZ;
    vec2 extent = vec2(min(e0, e1), max(e0, e1));
    float outside = dot(c, c) - radius * radius;
    if (outside > 0.0) {
        vec2 v = vec2(sqrt(outside), radius) / length(c);
        vec2 a = mat2(v.x, -v.y, v.y, v.x) * c * v.x;
        v.y = -v.y;
        vec2 b = mat2(v.x, -v.y, v.y, v.x) * c * v.x;
        if (a.y <= nearZ) {
            float ea = (scale * a.x + shift * a.y) / -a.y;
            extent = vec2(min(extent.x, ea), max(extent.y, ea));
        }
        if (b.y <= nearZ) {
            float eb = (scale * b.x + shift * b.y) / -b.y;
            extent = vec2(min(extent.x, eb), max(extent.y, eb));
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
