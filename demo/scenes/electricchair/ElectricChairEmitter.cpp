/*
 * Puts each new spark at a random offset, scaled by (1, 0.25, 0.125), from center plus 0.25 up,
 * and fires it along that same offset at a random speed.
 */
#include "scenes/electricchair/ElectricChairEmitter.h"

namespace orvo::electricchair {

void ElectricChairEmitter::emit(Particle& particle)
{
    initParticle(particle);
    const float a = stream.next();
    const float b = stream.next();
    const float c = stream.next();
    particle.position = Vector3(center.x + a, center.y + 0.25f * b + 0.25f, center.z + 0.125f * c);
    const float d = stream.next();
    const float speed = (0.5f * d + 1.0f) * speedScale + speedBase;
    particle.velocity = Vector3(a, 0.25f * b, 0.125f * c) * speed;
}

} // namespace orvo::electricchair
