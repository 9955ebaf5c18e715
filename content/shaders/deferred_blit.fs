#version 150 compatibility
// The final picture: accumulated light darkened by ambient occlusion, bounce
// light tinted by the material, the glow streaks on top, and a warm haze
// that swallows the distance. REFERENCE_PATH builds the plain form, with
// filtered reads of the full-size targets.
#include <gbuffer.glsl>

uniform sampler2D diffuse_specular;
uniform sampler2D normal_depth;
uniform sampler2D light_accumulation;
uniform sampler2D ssao_buffer;
uniform sampler2D lightstreaks;

in vec2 uv;

const vec3 kHaze = vec3(0.035, 0.028, 0.022);

void main()
{
#ifdef REFERENCE_PATH
    vec4 nd = texture(normal_depth, uv);
    vec3 light = textureLod(light_accumulation, uv, 0.0).rgb;
    vec3 albedo = texture(diffuse_specular, uv).rgb;
#else
    // The G-buffer and the light buffer have the target's size: every
    // fragment reads its own texel, unfiltered.
    ivec2 texel = ivec2(uv * vec2(textureSize(normal_depth, 0)));
    vec4 nd = texelFetch(normal_depth, texel, 0);
    vec3 light = texelFetch(light_accumulation, texel, 0).rgb;
    vec3 albedo = texelFetch(diffuse_specular, texel, 0).rgb;
#endif
    vec4 occlusion = texture(ssao_buffer, uv);
    vec3 streaks = texture(lightstreaks, uv).rgb;
    // Where no surface is, the light buffer holds only what the scenes'
    // hooks drew into it (particles against the sky).
    vec3 colour = kHaze + light;
    if (hasSurface(nd)) {
        colour = (light + albedo * occlusion.rgb) * occlusion.a;
        colour = mix(colour, kHaze, 1.0 - exp(-nd.w * 0.012));
    }
    gl_FragColor = vec4(colour + streaks, 1.0);
}
