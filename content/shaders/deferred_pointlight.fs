#version 150 compatibility
// A point light on the G-buffer: diffuse and specular, fading to nothing at
// the radius.
#include <lighting.glsl>

uniform sampler2D diffuse_specular;
uniform sampler2D normal_depth;
uniform vec2 viewport;

flat in vec3 lightPosition;
flat in float lightRadius;
flat in vec3 lightColour;

void main()
{
#ifdef REFERENCE_PATH
    // The plain form: surfaces out of reach or facing away are turned away
    // before their material is read.
    vec3 position, normal;
    if (!surfaceAt(normal_depth, diffuse_specular, viewport, position, normal))
        discard;
    vec3 toLight = lightPosition - position;
    float distance = length(toLight);
    if (distance >= lightRadius || dot(normal, toLight) <= 0.0)
        discard;
    vec4 material = materialAt(diffuse_specular, viewport);
#else
    // A software rasteriser runs every line for every fragment of the quad,
    // so nothing is turned away: the shading itself adds nothing where the
    // falloff has reached 0 (at and past the radius), where the surface
    // faces away, and where there is no surface (a cleared texel has a zero
    // normal). The G-buffer's normals are stored unit length.
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 normalDepth = texelFetch(normal_depth, texel, 0);
    vec3 position = viewPositionAt(gl_FragCoord.xy * viewport, normalDepth.w);
    vec3 normal = normalDepth.xyz;
    vec3 toLight = lightPosition - position;
    float distance = max(length(toLight), 1.0e-6);
    vec4 material = texelFetch(diffuse_specular, texel, 0);
#endif
    vec3 radiance = lightColour * falloff(distance, lightRadius);
    gl_FragColor = vec4(shadeSurface(material.rgb, material.a, normal, position, toLight / distance, radiance), 0.0);
}
