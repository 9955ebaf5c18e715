// Shared part of the shadow application programs: the pixel's surface is
// rebuilt from "normal_depth" (half size) and carried into a shadow map's
// texture space by a texture matrix; four bilinear taps of moments, 1.5
// texels apart, soften the edge. Shadowed light keeps a share of itself,
// standing in for the sky.
#include <gbuffer.glsl>
#include <vsm.glsl>

uniform sampler2D vsm;
uniform sampler2D normal_depth;
uniform vec2 InvViewport;
uniform vec2 DepthRange;

const float kShadowFloor = 0.3;

// The surface under this pixel in view space, nudged off itself along its
// normal; false where there is none.
bool shadowReceiver(out vec3 position)
{
    vec2 uv = gl_FragCoord.xy * InvViewport;
    vec4 nd = texture(normal_depth, uv);
    if (!hasSurface(nd))
        return false;
    position = viewPositionAt(uv, nd.w) + normalize(nd.xyz) * (0.004 * nd.w);
    return true;
}

// Visibility in the map of one light (channels: its moment pair).
float lightVisibility(mat4 toShadowMap, vec3 position, bool secondPair)
{
    vec4 s = toShadowMap * vec4(position, 1.0);
    s.xyz /= s.w;
    if (any(lessThan(s.xyz, vec3(0.0))) || any(greaterThan(s.xyz, vec3(1.0))))
        return 1.0;
    vec2 texel = 0.75 / vec2(textureSize(vsm, 0));
    vec2 moments = vec2(0.0);
    for (int i = 0; i < 4; ++i) {
        vec2 offset = vec2((i % 2 == 0) ? -1.0 : 1.0, i < 2 ? -1.0 : 1.0) * texel;
        vec4 m = texture(vsm, s.xy + offset);
        moments += secondPair ? m.ba : m.rg;
    }
    return shadowVisibility(moments * 0.25, shadowDepth(s.z, DepthRange));
}
