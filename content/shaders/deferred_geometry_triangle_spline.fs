#version 150 compatibility
// The unfolding shapes: their stone glazed towards a pale ice blue from
// root to tip (texture v), glossy, so that they read against the night
// yard under its small lights.
#include <geometry_fragment.glsl>

// "diffuse" before "specular", as in deferred_geometry.
uniform sampler2D diffuse;
uniform sampler2D specular;

void main()
{
    vec3 stone = texture(diffuse, texCoord).rgb;
    vec3 glaze = mix(vec3(0.3, 0.62, 1.0), vec3(0.85, 0.95, 1.0), clamp(texCoord.y, 0.0, 1.0));
    vec3 albedo = mix(stone * 1.6, glaze, 0.6);
    float level = max(luminance(texture(specular, texCoord).rgb), 0.7);
    writeGBuffer(albedo, level, viewNormal, -viewPosition.z);
}
