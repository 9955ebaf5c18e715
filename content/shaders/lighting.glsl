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
    float highlight = specular * pow(max(dot(normal, h), 0.0), shininess) * (shininess + 8.0) / 25.0;
    return radiance * ndl * (albedo + vec3(highlight));
}

// The G-buffer surface seen by this fragment of a light quad; false where
// there is none. viewport is the reciprocal of the target size.
bool surfaceAt(sampler2D normalDepthMap, sampler2D diffuseSpecularMap, vec2 viewport,
               out vec3 position, out vec3 normal, out vec4 material)
{
    vec2 uv = gl_FragCoord.xy * viewport;
    vec4 nd = texture(normalDepthMap, uv);
    if (!hasSurface(nd))
        return false;
    position = viewPositionAt(uv, nd.w);
    normal = normalize(nd.xyz);
    material = texture(diffuseSpecularMap, uv);
    return true;
}
