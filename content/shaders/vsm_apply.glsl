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

// "normal_depth" at window position uv, filtered only within one surface:
// the four texels around uv are blended as a bilinear tap would when their
// depths agree; across an edge (depths apart, or a texel with no surface)
// the nearest texel is taken whole, so that no position between the
// foreground and the background is made up.
vec4 surfaceAt(vec2 uv)
{
    ivec2 size = textureSize(normal_depth, 0);
    vec2 t = uv * vec2(size) - 0.5;
    ivec2 base = ivec2(floor(t));
    vec2 f = t - floor(t);
    ivec2 last = size - 1;
    vec4 n00 = texelFetch(normal_depth, clamp(base, ivec2(0), last), 0);
    vec4 n10 = texelFetch(normal_depth, clamp(base + ivec2(1, 0), ivec2(0), last), 0);
    vec4 n01 = texelFetch(normal_depth, clamp(base + ivec2(0, 1), ivec2(0), last), 0);
    vec4 n11 = texelFetch(normal_depth, clamp(base + ivec2(1, 1), ivec2(0), last), 0);
    vec4 d = vec4(surfaceDepth(n00), surfaceDepth(n10), surfaceDepth(n01), surfaceDepth(n11));
    float nearest = min(min(d.x, d.y), min(d.z, d.w));
    float farthest = max(max(d.x, d.y), max(d.z, d.w));
    if (farthest - nearest <= 0.02 * nearest)
        return mix(mix(n00, n10, f.x), mix(n01, n11, f.x), f.y);
    if (f.y < 0.5)
        return f.x < 0.5 ? n00 : n10;
    return f.x < 0.5 ? n01 : n11;
}

// The surface under this pixel in view space, nudged off itself along its
// normal; false where there is none.
bool shadowReceiver(out vec3 position)
{
    vec2 uv = gl_FragCoord.xy * InvViewport;
    vec4 nd = surfaceAt(uv);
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
