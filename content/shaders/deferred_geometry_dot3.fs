#version 150 compatibility
// Bump-mapped geometry: "bumpmap" is a tangent-space normal map. Meshes
// drawn with this program have no tangents, so the tangent frame is
// derived per pixel from the screen-space derivatives of position and
// texture coordinates.
#include <geometry_fragment.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;
uniform sampler2D bumpmap;

mat3 tangentFrame(vec3 n, vec3 p, vec2 uv)
{
    vec3 dp1 = dFdx(p), dp2 = dFdy(p);
    vec2 duv1 = dFdx(uv), duv2 = dFdy(uv);
    vec3 dp2perp = cross(dp2, n);
    vec3 dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1.0e-20));
    return mat3(t * scale, b * scale, n);
}

void main()
{
    vec3 n = normalize(viewNormal);
    vec3 bump = texture(bumpmap, texCoord).xyz * 2.0 - 1.0;
    vec3 perturbed = normalize(tangentFrame(n, viewPosition, texCoord) * bump);
    if (dot(perturbed, perturbed) < 0.5)
        perturbed = n;
    writeGBuffer(texture(diffuse, texCoord).rgb, luminance(texture(specular, texCoord).rgb), perturbed,
                 -viewPosition.z);
}
