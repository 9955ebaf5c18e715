// Output of the G-buffer programs' geometry stage: each vertex is given in
// object space and leaves in view space, as the fragment stage expects.
#include <view_space_outputs.glsl>

void emitObjectVertex(vec3 position, vec3 normal, vec2 uv)
{
    setViewSpaceOutputs(position, normal, uv);
    EmitVertex();
}

// A box of 24 vertices, one strip per face: halfAxes are its three half
// edges (columns), which must form a right-handed frame.
void emitBox(vec3 centre, mat3 halfAxes)
{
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
