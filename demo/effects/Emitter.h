#pragma once

#include "effects/Particle.h"

#include <memory>
#include <vector>

namespace orvo {

// Places particles when they are born or reborn, and integrates, ages and
// recycles them once per update. Scenes derive emitters of their own, from
// RewindableEmitter (below), which gives them the copy a rewind restores.
class Emitter {
public:
    virtual ~Emitter() = default;

    // Places one new particle; every emit starts with initParticle.
    virtual void emit(Particle& particle) = 0;
    // Integrates, ages and (with respawn) re-emits every particle.
    virtual void update(std::vector<Particle>& particles, float dt) = 0;
    // Brings the positions up to date before the particles are uploaded
    // (once per frame, after that frame's steps). An emitter whose
    // positions follow from the particles' other fields (a place along a
    // path, an angle around it) leaves them to this in update, so that a
    // run of steps computes them once. The base does nothing.
    virtual void place(std::vector<Particle>& particles);
    // A copy of the emitter as it is (its settings, its random stream and
    // whatever it counts), and the way back to such a copy; what a particle
    // system saves at its start and restores when it is rewound.
    virtual std::unique_ptr<Emitter> saveState() const = 0;
    virtual void restoreState(const Emitter& saved) = 0;

    // Zeroes position, velocity and force, then draws, in this order, the
    // inverse mass, size, life and the duration that gives decay, one
    // value of the stream each.
    void initParticle(Particle& particle);

    // The emitter's own random sequence; subclasses draw from it too.
    RandomStream stream;

    bool respawn = false;
    float durationBase = 0.0f, durationSpread = 0.0f;
    float massBase = 0.0f, massSpread = 0.0f;
    float lifeBase = 0.0f, lifeSpread = 0.0f;
    float sizeBase = 0.0f, sizeSpread = 0.0f;
};

// Implements saveState and restoreState for the emitter class Self, which
// derives from Base (Emitter or one of its subclasses) through it:
//     class MyEmitter : public RewindableEmitter<MyEmitter, SphereEmitter>
// The class must be copyable; what it points to is shared, not copied.
template <class Self, class Base>
class RewindableEmitter : public Base {
public:
    std::unique_ptr<Emitter> saveState() const override
    {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    void restoreState(const Emitter& saved) override
    {
        static_cast<Self&>(*this) = static_cast<const Self&>(saved);
    }
};

// Emits on the surface of a sphere, moving radially outwards.
class SphereEmitter : public RewindableEmitter<SphereEmitter, Emitter> {
public:
    void emit(Particle& particle) override;
    void update(std::vector<Particle>& particles, float dt) override;

    // Opens the emitter as a stream from a moving point: respawning, each
    // particle living up to lifeBeats (durationBase 0), born around `at`.
    void openStream(const Vector3& at, float lifeBeats)
    {
        respawn = true;
        durationBase = 0.0f;
        durationSpread = lifeBeats;
        center = at;
    }

    Vector3 center;
    float radius = 0.0f;
    float speedBase = 0.0f;
    float speedScale = 0.0f;
    float sizeRate = 0.0f; // change of size per time unit
};

// Emits from three points in turn (0, 1, 2, 0, ...); the particles drift
// along +x and wander in z along a noise curve of their x.
class DualPointEmitter : public RewindableEmitter<DualPointEmitter, Emitter> {
public:
    void emit(Particle& particle) override;
    void update(std::vector<Particle>& particles, float dt) override;

    Vector3 points[3];
    int nextPoint = 0;
};

} // namespace orvo
