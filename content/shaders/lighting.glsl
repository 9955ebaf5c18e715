// Shading of G-buffer surfaces by the light programs. Light accumulates as
// lit colour (material colour times light, plus specular), so that the
// composition only has to add occlusion, bounce light and glows.
#include <gbuffer.glsl>

// 1 at the light, falling smoothly to exactly 0 at the radius.
float falloff(float distance, float radius)
{
    float x = clamp(distance / max(radius, 1.0e-4), 0.0, 1.0);
    float w = 1.0 - x * x;
    return w * w;
}

// cosine^shininess for the highlight. A software rasteriser runs every line
// of a light program for every fragment of the light's quad, lit or
// discarded, so the pow (a logarithm and an exponential) is replaced by
// (1 - shininess (1 - cosine) / 32)^32, five squarings: it follows pow
// closely where the highlight is bright and falls to nothing a little
// sooner in its faint rim.
float specularPower(float cosine, float shininess)
{
#ifdef REFERENCE_PATH
    return pow(cosine, shininess);
#else
    float t = max(1.0 - (1.0 - cosine) * shininess * (1.0 / 32.0), 0.0);
    t *= t;
    t *= t;
    t *= t;
    t *= t;
    return t * t;
#endif
}

// Diffuse plus Blinn-Phong specular, the highlight's strength and tightness
// following the G-buffer's specular level. toLight is a unit vector from the
// surface towards the light, all in view space.
vec3 shadeSurface(vec3 albedo, float specular, vec3 normal, vec3 position, vec3 toLight, vec3 radiance)
{
    float ndl = dot(normal, toLight);
    if (ndl <= 0.0)
        return vec3(0.0);
    vec3 h = normalize(toLight + normalize(-position));
    float shininess = mix(16.0, 96.0, specular);
    float highlight = specular * specularPower(max(dot(normal, h), 0.0), shininess) * (shininess + 8.0) / 25.0;
    return radiance * ndl * (albedo + vec3(highlight));
}

// The G-buffer surface under this fragment of a light quad, in two steps so
// that a light can turn a fragment away before paying for the second
// fetch: surfaceAt reads normal and depth (false where there is no
// surface), materialAt the material colour and specular level. viewport is
// the reciprocal of the target size. The light buffer has the G-buffer's
// size, so the fragment's own texel is read unfiltered.
// REFERENCE_PATH builds the plain form (filtered reads of both targets up
// front), which the renderer can switch to for comparing pictures and
// timings.
#ifdef REFERENCE_PATH
vec4 referenceMaterial;

bool surfaceAt(sampler2D normalDepthMap, sampler2D diffuseSpecularMap, vec2 viewport, out vec3 position,
               out vec3 normal)
{
    vec2 uv = gl_FragCoord.xy * viewport;
    vec4 nd = texture(normalDepthMap, uv);
    if (!hasSurface(nd))
        return false;
    position = viewPositionAt(uv, nd.w);
    normal = normalize(nd.xyz);
    referenceMaterial = texture(diffuseSpecularMap, uv);
    return true;
}

vec4 materialAt(sampler2D diffuseSpecularMap, vec2 viewport)
{
    return referenceMaterial;
}
#else
bool surfaceAt(sampler2D normalDepthMap, sampler2D diffuseSpecularMap, vec2 viewport, out vec3 position,
               out vec3 normal)
{
    vec4 nd = texelFetch(normalDepthMap, ivec2(gl_FragCoord.xy), 0);
    if (!hasSurface(nd))
        return false;
    position = viewPositionAt(gl_FragCoord.xy * viewport, nd.w);
    normal = normalize(nd.xyz);
    return true;
}

vec4 materialAt(sampler2D diffuseSpecularMap, vec2 viewport)
{
    return texelFetch(diffuseSpecularMap, ivec2(gl_FragCoord.xy), 0);
}
#endif
