#version 150 compatibility
// A point light whose colour is shaped by a cube map: texture matrix 0
// carries view-space positions into the light's own frame, where the
// direction from the light picks the texel.
#include <lighting.glsl>

uniform sampler2D diffuse_specular;
uniform sampler2D normal_depth;
uniform samplerCube cubemap;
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
    vec3 local = (gl_TextureMatrix[0] * vec4(position, 1.0)).xyz;
    vec3 pattern = texture(cubemap, local).rgb;
    vec3 radiance = lightColour * pattern * falloff(distance, lightRadius);
    gl_FragColor = vec4(shadeSurface(material.rgb, material.a, normal, position, toLight / distance, radiance), 0.0);
}
