#version 150 compatibility
// Glowing parts of scene meshes, drawn into the light or glow buffer.
// "NormalOffset" lifts the shape off the surface it lies on.
#include <position_attribute.glsl>
in vec3 NORMAL;
in vec2 TEXCOORD;

uniform float NormalOffset;

out vec3 viewPosition;
out vec2 texCoord;

void main()
{
    vec4 p = vec4(POSITION + NORMAL * NormalOffset, 1.0);
    viewPosition = (gl_ModelViewMatrix * p).xyz;
    texCoord = TEXCOORD;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
