/*
 * Emits from three stored points in turn and moves the particles each update, re-emitting a spent
 * particle in place when respawn is set.
 */
#include "effects/Emitter.h"

#include "noise/Perlin.h"

namespace orvo {

void DualPointEmitter::emit(Particle& particle)
{
    initParticle(particle);
    particle.position = points[nextPoint];
    particle.velocity = Vector3(0.01f, 0.0f, 0.0f);
    nextPoint = nextPoint + 1;
    if (nextPoint > 2)
        nextPoint = 0;
}

void DualPointEmitter::update(std::vector<Particle>& particles, float dt)
{
    const corvane::Perlin& noise = corvane::Perlin::instance();
    for (Particle& p : particles) {
        // z velocity is replaced, not accumulated, so it always follows the noise at the current
        // x.
        p.velocity.z = 0.05f * noise.noise1(p.position.x);
        p.position += p.velocity;
        p.life -= p.decay * dt;
        p.force = Vector3();
        // Size shrinks at a twentieth of the life rate: with decay 0.5 and dt 1, life drops 0.5
        // and size 0.025.
        p.size -= p.decay * dt * 0.05f;
        if (respawn && (p.life <= 0.0f || p.size <= 0.0f))
            emit(p);
    }
}

} // namespace orvo
