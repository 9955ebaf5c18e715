#version 150 compatibility
// Grass swaying in the wind over "Time". The blades' tips are at texture
// v = 1 and their roots at v = 0: only the tips move.
#include <geometry_vertex.glsl>

uniform float Time;

void main()
{
    float height = clamp(TEXCOORD.y, 0.0, 1.0);
    float phase = Time * 1.7 + POSITION.x * 0.9 + POSITION.z * 1.3;
    vec3 sway = vec3(sin(phase), 0.0, cos(phase * 0.8 + 1.3)) * (0.08 * height * height);
    emitGeometryVertex(POSITION + sway, NORMAL, TEXCOORD);
}
