// A soft sprite: it fades where it meets geometry of the G-buffer, over a
// depth of 1 / "Smoothness", and as its life runs out.
#include <gbuffer.glsl>

uniform sampler2D particle;
uniform sampler2D normal_depth;
uniform vec2 viewport;
uniform float Smoothness;

in vec2 spriteCoord;
flat in float spriteLife;
flat in float spriteDepth;

void main()
{
    vec4 sprite = texture(particle, spriteCoord);
    float sceneDepth = surfaceDepth(texture(normal_depth, gl_FragCoord.xy * viewport));
    float soft = clamp((sceneDepth - spriteDepth) * max(Smoothness, 1.0e-3), 0.0, 1.0);
    float strength = soft * clamp(spriteLife, 0.0, 1.0);
    gl_FragColor = vec4(sprite.rgb * sprite.a * strength, sprite.a * strength);
}
