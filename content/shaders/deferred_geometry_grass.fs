#version 150 compatibility
// Grass blades cut out of their texture by its alpha.
#include <geometry_fragment.glsl>

// Declared in the order of "deferred_geometry": the grass's sampler set is
// built for that program's units.
uniform sampler2D diffuse;
uniform sampler2D specular;

void main()
{
    vec4 colour = texture(diffuse, texCoord);
    if (colour.a < 0.5)
        discard;
    writeGBuffer(colour.rgb, luminance(texture(specular, texCoord).rgb) * 0.3, viewNormal, -viewPosition.z);
}
