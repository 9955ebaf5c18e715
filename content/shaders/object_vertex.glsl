// The vertex stage of G-buffer programs whose geometry stage reshapes the
// mesh: object-space values pass through.
#include <position_attribute.glsl>
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 vObjectPosition;
out vec3 vObjectNormal;
out vec2 vTexCoord;

void main()
{
    vObjectPosition = POSITION;
    vObjectNormal = NORMAL;
    vTexCoord = TEXCOORD;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
