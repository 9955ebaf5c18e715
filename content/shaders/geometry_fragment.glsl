// Inputs of the G-buffer programs' fragment stage.
#include <gbuffer.glsl>
#include <gbuffer_write.glsl>
in vec3 viewPosition;
in vec3 viewNormal;
in vec2 texCoord;
