#pragma once

#include "core/Vector3.h"

#include <cstdint>

namespace orvo {

using corvane::Vector3;

// The record kept per particle: thirteen floats. Emitters of particular
// scenes may give fields meanings of their own; only position, size, life
// and inverseMass reach the vertex buffer.
struct Particle {
    Vector3 position;    // in the particle system's local space
    Vector3 velocity;    // added to position once per update, not scaled by dt
    Vector3 force;       // accumulated by operators, cleared by the emitter
    float life = 0.0f;   // dead at 0 or below
    float inverseMass = 0.0f;
    float size = 0.0f;   // also dead at 0 or below
    float decay = 0.0f;  // life lost per unit of time
};
static_assert(sizeof(Particle) == 13 * sizeof(float), "Particle is thirteen packed floats");

// One step of the particle generators: state = state × 16807 (mod 2^32),
// and the state's upper 23 bits become the mantissa of a float in [2, 4)
// from which 3 is subtracted. Uniform in [-1, 1). Scene emitters with a
// sequence of their own step their private state with this.
float stepParticleRandom(uint32_t& state);

// A random sequence of its own, stepped as stepParticleRandom does. Every
// emitter holds one, seeded with a fixed value, so that what a particle
// system draws depends on nothing that ran before it; a rewind puts the
// state back with the rest of the system.
class RandomStream {
public:
    static constexpr uint32_t kDefaultSeed = 1u;

    explicit RandomStream(uint32_t seed = kDefaultSeed) : state_(seed) {}

    // Uniform in [-1, 1).
    float next() { return stepParticleRandom(state_); }
    // Three draws as a vector: the first becomes z, the second y, the
    // third x.
    Vector3 nextVector();

    void reseed(uint32_t seed) { state_ = seed; }
    uint32_t state() const { return state_; }

private:
    uint32_t state_;
};

} // namespace orvo
