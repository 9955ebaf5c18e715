#version 150 compatibility
// A ribbon seen from both sides that is revealed along its length: only
// the part with texture v below "Length" is drawn.
#include <geometry_fragment.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;
uniform float Length;

void main()
{
    if (texCoord.y > Length)
        discard;
    writeGBuffer(texture(diffuse, texCoord).rgb, luminance(texture(specular, texCoord).rgb), viewNormal,
                 -viewPosition.z);
}
