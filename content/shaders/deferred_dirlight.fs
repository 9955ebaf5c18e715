#version 150 compatibility
// A directional light: POSITION held the direction towards the light.
#include <lighting.glsl>

uniform sampler2D diffuse_specular;
uniform sampler2D normal_depth;
uniform vec2 viewport;

flat in vec3 lightDirection;
flat in vec3 lightColour;

void main()
{
    vec3 position, normal;
    if (!surfaceAt(normal_depth, diffuse_specular, viewport, position, normal) || dot(normal, lightDirection) <= 0.0)
        discard;
    vec4 material = materialAt(diffuse_specular, viewport);
    gl_FragColor = vec4(shadeSurface(material.rgb, material.a, normal, position, lightDirection, lightColour), 0.0);
}
