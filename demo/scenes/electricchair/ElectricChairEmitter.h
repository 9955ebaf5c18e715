#pragma once

#include "effects/Emitter.h"

#include <cstdint>

namespace orvo::electricchair {

// The greetings' spark source: spreads new sparks over a flat box around
// `center` (±1 across, ±0.25 high, ±0.125 deep, the size of a greeting)
// and sends them outwards from it. It draws from a random sequence of its
// own, stepped like particleRandom but independent of it; the particle's
// own fields (mass, size, life) still come from initParticle. It moves,
// ages, shrinks and respawns its particles as the sphere emitter does (its
// radius is not used).
class ElectricChairEmitter : public SphereEmitter {
public:
    void emit(Particle& particle) override;

    uint32_t randomState = 0xDEADBEEFu;
};

} // namespace orvo::electricchair
