/*
 * Draws the shared particle fields from the emitter's stream, then lets SphereEmitter place
 * particles on a sphere and age them.
 */
#include "effects/Emitter.h"

#include <cmath>

namespace orvo {

void Emitter::initParticle(Particle& particle)
{
    particle.position = Vector3();
    particle.velocity = Vector3();
    particle.force = Vector3();
    // The sums are formed in double precision and stored as floats.
    double r = stream.next();
    // With massBase 1, massSpread 0.5 and r = -1, inverse mass is 1 / 0.5 = 2.
    particle.inverseMass = static_cast<float>(1.0 / (double(massBase) + r * double(massSpread)));
    r = stream.next();
    particle.size = static_cast<float>(double(sizeBase) + r * double(sizeSpread));
    r = stream.next();
    particle.life = static_cast<float>(double(lifeBase) + r * double(lifeSpread));
    r = stream.next();
    // Decay is life over duration, so life reaches 0 after that duration: life 2 and duration 4
    // give decay 0.5.
    particle.decay =
        static_cast<float>(double(particle.life) / (double(durationBase) + r * double(durationSpread)));
}

void Emitter::place(std::vector<Particle>&)
{
}

void SphereEmitter::emit(Particle& particle)
{
    initParticle(particle);
    Vector3 d = stream.nextVector();
    d *= 1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    particle.position = center + d * radius;
    // next() lies in [-1, 1), so the factor before speedScale lies in [0.5, 1.5).
    float s = (1.0f + 0.5f * stream.next()) * speedScale + speedBase;
    particle.velocity = d * s;
}

void SphereEmitter::update(std::vector<Particle>& particles, float dt)
{
    for (Particle& p : particles) {
        p.position += p.velocity;
        p.life -= p.decay * dt;
        p.force = Vector3();
        // A negative sizeRate shrinks particles until size reaches 0 and they count as dead.
        p.size += sizeRate * dt;
        if (respawn && (p.life <= 0.0f || p.size <= 0.0f))
            emit(p);
    }
}

} // namespace orvo
