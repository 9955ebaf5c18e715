#version 150 compatibility
// A point light on the G-buffer: diffuse and specular, fading to nothing at
// the radius. Surfaces out of reach or facing away are turned away before
// their material is read.
#include <lighting.glsl>

uniform sampler2D diffuse_specular;
uniform sampler2D normal_depth;
uniform vec2 viewport;

flat in vec3 lightPosition;
flat in float lightRadius;
flat in vec3 lightColour;

void main()
{
    vec3 position, normal;
    if (!surfaceAt(normal_depth, diffuse_specular, viewport, position, normal))
        discard;
    vec3 toLight = lightPosition - position;
    float distance = length(toLight);
    if (distance >= lightRadius || dot(normal, toLight) <= 0.0)
        discard;
    vec4 material = materialAt(diffuse_specular, viewport);
    vec3 radiance = lightColour * falloff(distance, lightRadius);
    gl_FragColor = vec4(shadeSurface(material.rgb, material.a, normal, position, toLight / distance, radiance), 0.0);
}
