#version 150 compatibility
// Normals and depth at half size: of the four texels under a half-size
// pixel, the nearest surface is kept, so that edges stay sharp for the
// passes that compare depths. The four texels are read unfiltered;
// REFERENCE_PATH builds the plain form, with filtered reads at their
// centres.
#include <gbuffer.glsl>

uniform sampler2D normal_depth;
uniform vec2 HalfTexel; // one texel of the full-size source

in vec2 uv;

void main()
{
    vec4 best = vec4(0.0, 0.0, 0.0, 1.0);
    float nearest = 1.0e30;
#ifndef REFERENCE_PATH
    vec2 size = vec2(textureSize(normal_depth, 0));
    ivec2 last = textureSize(normal_depth, 0) - 1;
#endif
    for (int i = 0; i < 4; ++i) {
        vec2 offset = vec2((i % 2 == 0) ? -0.5 : 0.5, i < 2 ? -0.5 : 0.5) * HalfTexel;
#ifdef REFERENCE_PATH
        vec4 s = texture(normal_depth, uv + offset);
#else
        vec4 s = texelFetch(normal_depth, clamp(ivec2((uv + offset) * size), ivec2(0), last), 0);
#endif
        if (hasSurface(s) && s.w < nearest) {
            nearest = s.w;
            best = s;
        }
    }
    gl_FragColor = best;
}
