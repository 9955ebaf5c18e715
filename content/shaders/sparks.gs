#version 150 compatibility
// Sparks: small camera-facing sprites in view space, shrinking as their
// life runs out.
in vec3 vParticlePosition[];
in vec3 vParticleData[];

out vec2 spriteCoord;
flat out float sparkLife;

void main()
{
    float life = clamp(vParticleData[0].y, 0.0, 1.0);
    float size = vParticleData[0].x * (0.5 + 0.5 * life);
    if (size <= 0.0 || life <= 0.0)
        return;
    vec4 centre = gl_ModelViewMatrix * vec4(vParticlePosition[0], 1.0);
    for (int i = 0; i < 4; ++i) {
        vec2 corner = vec2((i == 1 || i == 3) ? 1.0 : 0.0, i < 2 ? 0.0 : 1.0);
        spriteCoord = corner;
        sparkLife = life;
        gl_FrontColor = gl_in[0].gl_FrontColor;
        gl_Position = gl_ProjectionMatrix * (centre + vec4((corner * 2.0 - 1.0) * size, 0.0, 0.0));
        EmitVertex();
    }
    EndPrimitive();
}
