#version 150 compatibility
// Pipes with a bulge travelling through them: "Bulge" holds the bulge's
// position (in the pipe's own coordinates) and its size; the wall swells
// outwards around it.
#include <geometry_vertex.glsl>

uniform vec4 Bulge;

out float swelling;

void main()
{
    float size = max(Bulge.w, 1.0e-3);
    float d = distance(POSITION, Bulge.xyz) / size;
    swelling = Bulge.w > 0.0 ? exp(-4.0 * d * d) : 0.0;
    emitGeometryVertex(POSITION + NORMAL * (0.4 * Bulge.w * swelling), NORMAL, TEXCOORD);
}
