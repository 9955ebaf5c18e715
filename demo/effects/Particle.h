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

// The particle module's own generator: a state that starts at 1 and is
// never reseeded, stepped as stepParticleRandom does.
float particleRandom();
// The generator's current state, for whoever needs to predict it.
uint32_t particleRandomState();

// Three particleRandom draws as a vector: the first becomes z, the second
// y, the third x.
Vector3 randomVector();

} // namespace orvo
