#version 150 compatibility
// A point light's glow sprite into the glow buffer, broken up by noise and
// hidden where scene geometry lies in front of the light.
#include <gbuffer.glsl>

uniform sampler2D particle;
uniform sampler2D noise;
uniform sampler2D normal_depth;
uniform vec2 viewport;

in vec2 spriteCoord;
flat in vec3 glowColour;
flat in float glowDepth;
flat in float glowSize;
flat in vec2 noiseOffset;

void main()
{
    vec4 sprite = texture(particle, spriteCoord);
    float grain = texture(noise, spriteCoord * 0.35 + noiseOffset).r;
    float sceneDepth = surfaceDepth(texture(normal_depth, gl_FragCoord.xy * viewport));
    float visible = clamp((sceneDepth - glowDepth) / (0.5 * glowSize) + 1.0, 0.0, 1.0);
    vec3 glow = glowColour * sprite.rgb * sprite.a * mix(0.7, 1.3, grain) * visible;
    gl_FragColor = vec4(glow, 0.0);
}
