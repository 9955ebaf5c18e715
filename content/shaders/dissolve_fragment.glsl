// Geometry that fades by dissolving: "Alpha" times the texture's alpha is
// the share of the surface that is kept, the rest is cut away in a fine
// noise pattern fixed to the surface.
#include <geometry_fragment.glsl>
#include <noise.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;
uniform float Alpha;

void main()
{
    vec4 colour = texture(diffuse, texCoord);
    float keep = colour.a * Alpha;
    if (keep <= valueNoise(texCoord * 96.0) * 0.98 + 0.01)
        discard;
    writeGBuffer(colour.rgb, luminance(texture(specular, texCoord).rgb), viewNormal, -viewPosition.z);
}
