// The vertex stage of the light and glow programs: one point per light,
// everything in view space. POSITION is the light's position (its
// direction towards the light for directional lights), NORMAL its
// parameters (the radius for point and cube lights), COLOR its colour
// times intensity.
#include <position_attribute.glsl>
in vec3 NORMAL;
in vec3 COLOR;

out vec3 vLightPosition;
out vec3 vLightParameters;
out vec3 vLightColour;

void main()
{
    vLightPosition = POSITION;
    vLightParameters = NORMAL;
    vLightColour = COLOR;
    gl_Position = vec4(POSITION, 1.0);
}
