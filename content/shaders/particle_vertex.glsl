// The vertex stage of the particle programs: POSITION in the particle
// system's space, NORMAL = (size, life, inverse mass).
#include <position_attribute.glsl>
in vec3 NORMAL;

out vec3 vParticlePosition;
out vec3 vParticleData;

void main()
{
    vParticlePosition = POSITION;
    vParticleData = NORMAL;
    gl_FrontColor = gl_Color; // the current colour, for programs that tint by it
    gl_Position = gl_ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
