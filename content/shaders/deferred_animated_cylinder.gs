#version 150 compatibility
// A sprite per particle that turns about the system's y axis only: a beam
// standing up from the particle, twice as tall as wide. XAxis is the
// camera's right in the particle system's space; "AnimationParams" as for
// the animated particles.
uniform vec3 XAxis;
uniform vec3 YAxis;
uniform vec4 AnimationParams;

in vec3 vParticlePosition[];
in vec3 vParticleData[];

out vec2 spriteCoord;
flat out float spriteLife;
flat out float spriteDepth;
flat out float spriteSize;

void main()
{
    float size = vParticleData[0].x;
    float life = vParticleData[0].y;
    vec3 side = vec3(XAxis.x, 0.0, XAxis.z);
    if (size <= 0.0 || dot(side, side) < 1.0e-8)
        return;
    side = normalize(side);
    vec2 frameSize = AnimationParams.xy;
    vec2 grid = max(floor(AnimationParams.zw), vec2(1.0));
    float frames = grid.x * grid.y;
    float frame = mod(floor(clamp(1.0 - life, 0.0, 0.9999) * frames) + float(gl_PrimitiveIDIn), frames);
    vec2 cell = vec2(mod(frame, grid.x), floor(frame / grid.x));
    vec3 base = vParticlePosition[0];
    float depth = -(gl_ModelViewMatrix * vec4(base, 1.0)).z;
    for (int i = 0; i < 4; ++i) {
        vec2 corner = vec2((i == 1 || i == 3) ? 1.0 : 0.0, i < 2 ? 0.0 : 1.0);
        vec3 p = base + side * ((corner.x * 2.0 - 1.0) * size) + vec3(0.0, corner.y * 4.0 * size, 0.0);
        spriteCoord = (cell + corner) * frameSize;
        spriteLife = life;
        spriteDepth = depth;
        spriteSize = size;
        gl_Position = gl_ModelViewProjectionMatrix * vec4(p, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
