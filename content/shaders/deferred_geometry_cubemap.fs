#version 150 compatibility
// A mirror-like surface: the colour is what "cubemap" shows in the
// reflected direction, and the surface takes a strong highlight.
#include <geometry_fragment.glsl>

uniform samplerCube cubemap;

in vec3 objectPosition;
in vec3 objectNormal;
in vec3 objectEye;

void main()
{
    vec3 incident = normalize(objectPosition - objectEye);
    vec3 reflected = reflect(incident, normalize(objectNormal));
    vec3 environment = texture(cubemap, reflected).rgb;
    writeGBuffer(environment * 0.8 + 0.05, 0.85, viewNormal, -viewPosition.z);
}
