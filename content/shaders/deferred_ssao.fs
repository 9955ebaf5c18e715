#version 150 compatibility
// Ambient occlusion and a little bounce light, at half size. Samples on a
// disc around the pixel ("ao_radius" and "gi_radius" are its radii in
// texture units): a neighbour that stands out in front of the surface's own
// plane occludes it; the blurred light around the pixel (a coarse mipmap
// level of "light_accumulation") comes back as bounce light. Output: bounce
// light in rgb, the share of sky that remains in alpha. REFERENCE_PATH
// builds the plain form, which averages the bounce light over the disc.
#include <gbuffer.glsl>

uniform sampler2D normal_depth;
uniform sampler2D light_accumulation;
uniform vec2 ao_radius;
uniform vec2 gi_radius;

in vec2 uv;

const int kSamples = 12;

void main()
{
    vec4 centre = texture(normal_depth, uv);
    if (!hasSurface(centre)) {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    float depth = centre.w;
    // How depth changes across the screen on the surface's own plane, per
    // unit of texture coordinate; steep at silhouettes, where it is ignored.
    vec2 slope = vec2(dFdx(depth), dFdy(depth)) / max(vec2(dFdx(uv.x), dFdy(uv.y)), vec2(1.0e-6));
    if (any(greaterThan(abs(slope * ao_radius), vec2(0.5 * depth))))
        slope = vec2(0.0);
    // A fixed rotation per pixel of a 4 x 4 tile spreads the samples.
    vec2 cell = mod(floor(gl_FragCoord.xy), 4.0);
    float rotation = (cell.x * 4.0 + cell.y) * 0.3927;
    float occlusion = 0.0;
    vec3 bounce = vec3(0.0);
    float range = 0.1 + 0.08 * depth; // a neighbour this far in front still counts
    // The samples' spiral is fixed (it folds into constants); only its
    // turn by the pixel's rotation is worked out here, once.
    mat2 turn = mat2(cos(rotation), sin(rotation), -sin(rotation), cos(rotation));
    for (int i = 0; i < kSamples; ++i) {
        float a = float(i) * 2.39996;
        float r = sqrt((float(i) + 0.5) / float(kSamples));
        vec2 direction = turn * (vec2(cos(a), sin(a)) * r);
        vec2 offset = direction * ao_radius;
        float sampleDepth = surfaceDepth(texture(normal_depth, uv + offset));
        float expected = depth + dot(slope, offset);
        float rise = expected - sampleDepth; // > 0: the neighbour is nearer than the plane
        occlusion += smoothstep(0.02 * depth, 0.06 * depth, rise) * (1.0 - smoothstep(range, 2.0 * range, rise));
#ifdef REFERENCE_PATH
        bounce += textureLod(light_accumulation, uv + direction * gi_radius, 3.0).rgb;
#endif
    }
#ifdef REFERENCE_PATH
    bounce /= float(kSamples);
#else
    // One read of the level whose texels are as wide as the disc's radius
    // (level 5 at any size): nearly the same blur as the twelve reads of
    // level 3, at a twelfth of the cost.
    float discTexels = gi_radius.x * float(textureSize(light_accumulation, 0).x);
    bounce = textureLod(light_accumulation, uv, floor(log2(max(discTexels, 1.0)) + 0.5)).rgb;
#endif
    float sky = 1.0 - 0.85 * occlusion / float(kSamples);
    gl_FragColor = vec4(bounce * 0.25, sky);
}
