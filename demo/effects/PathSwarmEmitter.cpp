/*
 * Seeds, emits, advances and places a swarm that circles a path. emit stores each particle's path
 * time and orbit in its velocity and force fields. update advances them each step and marks the
 * positions stale. place turns them into positions, once per round of updates.
 */
#include "effects/PathSwarmEmitter.h"

#include <cmath>
#include <utility>

namespace orvo {

using namespace corvane;

PathSwarmEmitter::PathSwarmEmitter(EnvelopePath path, float orbit, float speed, float sizeBase_, float sizeSpread_)
    : path_(std::move(path)), orbit_(orbit), speed_(speed)
{
    stream.reseed(kSeed);
    startTime_ = path_.firstKeyTime();
    endTime_ = path_.lastKeyTime();
    range_ = endTime_ - startTime_;
    respawn = true;
    durationBase = range_;
    durationSpread = 0.0f;
    massBase = 1.0f;
    massSpread = 0.0f;
    lifeBase = 1.0f;
    lifeSpread = 0.0f;
    sizeBase = sizeBase_;
    sizeSpread = sizeSpread_;
}

void PathSwarmEmitter::emit(Particle& p)
{
    // The order of the draws (two before initParticle, one after it, one last) fixes each particle
    // for a given seed; reordering them gives a different swarm.
    const float r1 = stream.next();
    const float r2 = stream.next();
    initParticle(p);
    const float r3 = stream.next();
    p.life += (r3 + 1.1f) * 5.0f;
    const int32_t n = emitCount_++;
    // Example: with a span of 0..8, particle 256 starts at path time 2.
    const float tp = static_cast<float>(n) * 0.0009765625f * range_ + startTime_;
    p.position = path_.at(tp);
    const float a = (r2 + tp) * 6.2831855f;
    p.velocity = Vector3(tp, std::sin(a), std::cos(a));
    const float r4 = stream.next();
    p.force = Vector3(a, orbit_ * r1, r4 * 1.5707964f);
}

void PathSwarmEmitter::update(std::vector<Particle>& particles, float dt)
{
    for (Particle& p : particles) {
        float tp = p.velocity.x + speed_ * dt;
        // Wraps once: with a span of 0..8, speed 2 and a 1/30 step, a path time of 7.95 becomes
        // about 0.017.
        if (tp > endTime_)
            tp -= range_;
        p.velocity.x = tp;
        p.force.x = p.force.z * dt + p.force.x;
        p.life += 0.125f * dt;
    }
    placed_ = false;
}

void PathSwarmEmitter::place(std::vector<Particle>& particles)
{
    if (placed_)
        return;
    placeAroundPath(particles, path_);
    placed_ = true;
}

} // namespace orvo
