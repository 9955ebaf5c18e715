#version 150 compatibility
// The swollen part of a pipe is polished by the pressure: it shines more.
#include <geometry_fragment.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;

in float swelling;

void main()
{
    float level = luminance(texture(specular, texCoord).rgb);
    writeGBuffer(texture(diffuse, texCoord).rgb, mix(level, 1.0, swelling * 0.6), viewNormal, -viewPosition.z);
}
