// The vertex stage of the G-buffer programs: object-space POSITION, NORMAL
// and TEXCOORD in, view-space position and normal out.
#include <position_attribute.glsl>
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewPosition;
out vec3 viewNormal;
out vec2 texCoord;

void emitGeometryVertex(vec3 objectPosition, vec3 objectNormal, vec2 uv)
{
    vec4 p = vec4(objectPosition, 1.0);
    viewPosition = (gl_ModelViewMatrix * p).xyz;
    viewNormal = gl_NormalMatrix * objectNormal;
    texCoord = uv;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
