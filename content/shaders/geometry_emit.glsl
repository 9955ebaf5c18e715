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
// emits nothing (REFERENCE_PATH builds the plain form, which emits every
// box).
void emitBox(vec3 centre, mat3 halfAxes)
{
#ifndef REFERENCE_PATH
    if (sphereOutOfView(centre, length(halfAxes[0]) + length(halfAxes[1]) + length(halfAxes[2])))
        return;
#endif
    for (int face = 0; face < 6; ++face) {
        int axis = face / 2;
        float side = (face % 2 == 0) ? 1.0 : -1.0;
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
