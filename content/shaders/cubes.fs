#version 150 compatibility
#include <geometry_fragment.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;

in vec4 vertexColour;

void main()
{
    vec3 albedo = texture(diffuse, texCoord).rgb * vertexColour.rgb;
    writeGBuffer(albedo, luminance(texture(specular, texCoord).rgb), viewNormal, -viewPosition.z);
}
