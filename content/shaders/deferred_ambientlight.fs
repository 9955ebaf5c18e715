#version 150 compatibility
// Even light from everywhere, a little stronger from above.
#include <lighting.glsl>

uniform sampler2D diffuse_specular;
uniform sampler2D normal_depth;
uniform vec2 viewport;

flat in vec3 lightColour;

void main()
{
    vec3 position, normal;
    if (!surfaceAt(normal_depth, diffuse_specular, viewport, position, normal))
        discard;
    vec4 material = materialAt(diffuse_specular, viewport);
    // The camera's up (view-space y) stands in for the sky.
    float sky = 0.75 + 0.25 * normal.y;
    gl_FragColor = vec4(material.rgb * lightColour * sky, 0.0);
}
