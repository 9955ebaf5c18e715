#version 150 compatibility
// A camera-facing sprite per particle: XAxis and YAxis are the camera's
// right and up in the particle system's space, the size is the particle's.
// "AnimationParams" = (frame width, frame height, columns, rows) of a sheet
// of frames in "particle"; a particle steps through the sheet as its life
// runs out, each one starting at its own frame.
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
    if (size <= 0.0)
        return;
    vec3 centre = vParticlePosition[0];
    float depth = -(gl_ModelViewMatrix * vec4(centre, 1.0)).z;
    for (int i = 0; i < 4; ++i) {
        vec2 corner = vec2((i == 1 || i == 3) ? 1.0 : 0.0, i < 2 ? 0.0 : 1.0);
        vec3 p = centre + (XAxis * (corner.x * 2.0 - 1.0) + YAxis * (corner.y * 2.0 - 1.0)) * size;
        spriteCoord = sheetCoord(corner, life);
        spriteLife = life;
        spriteDepth = depth;
        gl_Position = gl_ModelViewProjectionMatrix * vec4(p, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
