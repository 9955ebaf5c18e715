#version 150 compatibility
// A sprite per particle that turns about the system's y axis only: a beam
// standing up from the particle, twice as tall as wide. XAxis is the
// camera's right in the particle system's space; "AnimationParams" as for
// the animated particles.
uniform vec3 XAxis;
uniform vec3 YAxis;

in vec3 vParticlePosition[];
in vec3 vParticleData[];

out vec2 spriteCoord;
flat out float spriteLife;
flat out float spriteDepth;

#include <sprite_sheet.glsl>

void main()
{
    float size = vParticleData[0].x;
    float life = vParticleData[0].y;
    vec3 side = vec3(XAxis.x, 0.0, XAxis.z);
    if (size <= 0.0 || dot(side, side) < 1.0e-8)
        return;
    side = normalize(side);
    vec3 base = vParticlePosition[0];
    float depth = -(gl_ModelViewMatrix * vec4(base, 1.0)).z;
    for (int i = 0; i < 4; ++i) {
        vec2 corner = vec2((i == 1 || i == 3) ? 1.0 : 0.0, i < 2 ? 0.0 : 1.0);
        vec3 p = base + side * ((corner.x * 2.0 - 1.0) * size) + vec3(0.0, corner.y * 4.0 * size, 0.0);
        spriteCoord = sheetCoord(corner, life);
        spriteLife = life;
        spriteDepth = depth;
        gl_Position = gl_ModelViewProjectionMatrix * vec4(p, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
