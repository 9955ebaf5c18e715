// Scene geometry into the G-buffer: material colour from "diffuse", the
// specular level from the brightness of "specular".
#include <geometry_fragment.glsl>

// "diffuse" is declared before "specular" here and in every program whose
// sampler sets are built for "deferred_geometry", so that both get the
// same units.
uniform sampler2D diffuse;
uniform sampler2D specular;

void main()
{
    vec3 albedo = texture(diffuse, texCoord).rgb;
    float level = luminance(texture(specular, texCoord).rgb);
    writeGBuffer(albedo, level, viewNormal, -viewPosition.z);
}
