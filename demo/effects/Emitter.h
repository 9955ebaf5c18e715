#pragma once

#include "effects/Particle.h"

#include <vector>

namespace orvo {

// Places particles when they are born or reborn, and integrates, ages and
// recycles them once per update. Scenes derive emitters of their own.
class Emitter {
public:
    virtual ~Emitter() = default;

    // Places one new particle; every emit starts with initParticle.
    virtual void emit(Particle& particle) = 0;
    // Integrates, ages and (with respawn) re-emits every particle.
    virtual void update(std::vector<Particle>& particles, float dt) = 0;

    // Zeroes position, velocity and force, then draws, in this order, the
    // inverse mass, size, life and the duration that gives decay, one
    // particleRandom value each.
    void initParticle(Particle& particle);

    bool respawn = false;
    float durationBase = 0.0f, durationSpread = 0.0f;
    float massBase = 0.0f, massSpread = 0.0f;
    float lifeBase = 0.0f, lifeSpread = 0.0f;
    float sizeBase = 0.0f, sizeSpread = 0.0f;
};

// Emits on the surface of a sphere, moving radially outwards.
class SphereEmitter : public Emitter {
public:
    void emit(Particle& particle) override;
    void update(std::vector<Particle>& particles, float dt) override;

    Vector3 center;
    float radius = 0.0f;
    float speedBase = 0.0f;
    float speedScale = 0.0f;
    float sizeRate = 0.0f; // change of size per time unit
};

// Emits from three points in turn (0, 1, 2, 0, ...); the particles drift
// along +x and wander in z along a noise curve of their x.
class DualPointEmitter : public Emitter {
public:
    void emit(Particle& particle) override;
    void update(std::vector<Particle>& particles, float dt) override;

    Vector3 points[3];
    int nextPoint = 0;
};

} // namespace orvo
