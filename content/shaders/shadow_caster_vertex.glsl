// Shadow casters seen from the light.
#include <position_attribute.glsl>

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
