#version 150 compatibility
// Pipes with a bulge travelling through them: "Bulge" holds the bulge's
// centre, a point on the pipe's path in the pipe's own coordinates, and its
// length; length 0 means no bulge. Around the centre the pipe widens: every
// point moves away from the centre, by an amount that depends on where the
// point is and nothing else, so a ring and the cap made of the same points
// move together and the pipe stays closed. Where the bulge is widest the
// wall stands at 1.8 times the radius.
#include <geometry_vertex.glsl>

uniform vec4 Bulge;

out float swelling;

const float kWidening = 0.8;

void main()
{
    vec3 position = POSITION;
    swelling = 0.0;
    if (Bulge.w > 0.0) {
        vec3 fromCentre = POSITION - Bulge.xyz;
        float d = length(fromCentre) / Bulge.w;
        swelling = exp(-4.0 * d * d);
        position += fromCentre * (kWidening * swelling);
    }
    emitGeometryVertex(position, NORMAL, TEXCOORD);
}
