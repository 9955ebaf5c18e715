// Output of the G-buffer programs' geometry stage: each vertex is given in
// object space and leaves in view space, as the fragment stage expects.
#include <view_space_outputs.glsl>

void emitObjectVertex(vec3 position, vec3 normal, vec2 uv)
{
    setViewSpaceOutputs(position, normal, uv);
    EmitVertex();
}

// Whether a sphere in object space lies wholly outside one of the view's
// six clipping planes (rows of the model-view-projection matrix combined),
// so that nothing inside it can reach the screen.
bool sphereOutOfView(vec3 centre, float radius)
{
    mat4 rows = transpose(gl_ModelViewProjectionMatrix);
    vec4 point = vec4(centre, 1.0);
    for (int i = 0; i < 6; ++i) {
        vec4 plane = rows[3] + ((i % 2 == 0) ? rows[i / 2] : -rows[i / 2]);
        if (dot(plane, point) < -radius * length(plane.xyz))
            return true;
    }
    return false;
}

// A box of 24 vertices, one strip per face: halfAxes are its three half
// edges (columns), which must form a right-handed frame. A box out of view
// emits nothing. Of two opposite faces only the one on the eye's side can
// face the eye, so a box seen from outside emits those three faces; one
// that holds the eye or reaches the near plane, which may cut it open,
// emits all six, and so does every box under an orthographic projection,
// which has no eye point. REFERENCE_PATH builds the plain form, which
// emits every face of every box.
void emitBox(vec3 centre, mat3 halfAxes)
{
    int faces = 6;
    vec3 sides = vec3(1.0);
#ifndef REFERENCE_PATH
    float reach = length(halfAxes[0]) + length(halfAxes[1]) + length(halfAxes[2]);
    if (sphereOutOfView(centre, reach))
        return;
    // The eye, and how far from it the near plane's corners lie, in the
    // box's space.
    vec3 toEye = gl_ModelViewMatrixInverse[3].xyz - centre;
    float nearDistance = abs(gl_ProjectionMatrix[3][2] / (gl_ProjectionMatrix[2][2] - 1.0));
    float nearCorner = nearDistance *
                       sqrt(1.0 + 1.0 / (gl_ProjectionMatrix[0][0] * gl_ProjectionMatrix[0][0]) +
                            1.0 / (gl_ProjectionMatrix[1][1] * gl_ProjectionMatrix[1][1])) *
                       length(gl_ModelViewMatrixInverse[2].xyz);
    bool perspective = gl_ProjectionMatrix[2][3] != 0.0;
    if (perspective && length(toEye) > reach + nearCorner) {
        faces = 3;
        for (int a = 0; a < 3; ++a)
            sides[a] = dot(halfAxes[a], toEye) >= 0.0 ? 1.0 : -1.0;
    }
#endif
    for (int face = 0; face < faces; ++face) {
        int axis = faces == 6 ? face / 2 : face;
        float side = faces == 6 ? ((face % 2 == 0) ? 1.0 : -1.0) : sides[axis];
        vec3 n = halfAxes[axis] * side;
        vec3 u = halfAxes[(axis + 1) % 3] * side;
        vec3 v = halfAxes[(axis + 2) % 3];
        vec3 normal = normalize(n);
        for (int i = 0; i < 4; ++i) {
            vec2 corner = vec2((i == 1 || i == 3) ? 1.0 : -1.0, i < 2 ? -1.0 : 1.0);
            emitObjectVertex(centre + n + u * corner.x + v * corner.y, normal, corner * 0.5 + 0.5);
        }
        EndPrimitive();
    }
}
