/*
 * Lays particles at even places along the z channel's key range and rides them along it, or
 * scatters them when `scatter` is set. `update` moves each particle's place (kept in `life`), and
 * `place` turns places into positions. `placed_` is cleared by each riding step and set by
 * `place`, so positions are recomputed at most once per step.
 */
#include "scenes/maskiner/SplineEmitter.h"

#include <cmath>

namespace orvo::maskiner {

MaskinSplineEmitter::MaskinSplineEmitter(EnvelopePath path) : path_(std::move(path))
{
    // Reseeding makes every new emitter draw the same jitter sequence.
    stream.reseed(kSeed);
    if (path_.z && path_.z->firstKey()) {
        pathStart_ = path_.z->firstKey()->time;
        pathEnd_ = path_.z->lastKey()->time;
    }
    respawn = true;
    durationBase = 1.0f;
    durationSpread = 0.0f;
    massBase = 1.0f;
    massSpread = 0.0f;
    lifeBase = 1.0f;
    lifeSpread = 0.0f;
    sizeBase = kSize;
    sizeSpread = 0.0f;
}

void MaskinSplineEmitter::emit(Particle& particle)
{
    initParticle(particle);
    const int32_t n = emitted_++;
    // Particle 0 is already one slot into the turn, and the offset makes 16 full turns over the
    // 255 slots.
    const float angle = static_cast<float>(n + 1) / static_cast<float>(kSlots) * 32.0f * 3.1415927f;
    particle.velocity = Vector3(std::sin(angle) * kSpiral, std::cos(angle) * kSpiral, std::cos(angle) * kSpiral);
    // Particle n sits n/255 of the way through the key range: with keys 10 to 14, n 0 gives 10 and
    // n 255 gives 14.
    const float t = (pathEnd_ - pathStart_) * (static_cast<float>(n) / static_cast<float>(kSlots)) + pathStart_;
    particle.position = path_.at(t) + particle.velocity;
    particle.life = t;
    particle.decay = kRideSpeed;
}

void MaskinSplineEmitter::update(std::vector<Particle>& particles, float dt)
{
    if (scatter) {
        place(particles); // from where the ride left them
        for (Particle& p : particles) {
            const float r1 = stream.next();
            const float r2 = stream.next();
            const float r3 = stream.next();
            // `placed_` stays true here, so a later `place` keeps these jittered positions. On z
            // there is also a steady drift of -0.5 per unit of dt.
            p.position.x += r1 * 0.2f * dt;
            p.position.y += r2 * 0.2f * dt;
            p.position.z += (r3 * 0.2f - 0.5f) * dt;
        }
        return;
    }
    const float span = pathEnd_ - pathStart_;
    for (Particle& p : particles) {
        // The place advances by `decay` (a quarter beat) per beat and is then wrapped into the
        // range: start 10, span 4 and t 14.1 give floor(4.1/4) = 1, so t becomes 10.1.
        float t = p.decay * dt + p.life;
        if (span != 0.0f)
            t -= std::floor((t - pathStart_) / span) * span;
        else
            t = pathStart_;
        p.life = t;
    }
    placed_ = false;
}

void MaskinSplineEmitter::place(std::vector<Particle>& particles)
{
    if (placed_)
        return;
    for (Particle& p : particles)
        p.position = path_.at(p.life) + p.velocity;
    placed_ = true;
}

} // namespace orvo::maskiner
