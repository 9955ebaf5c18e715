#pragma once

#include "effects/Emitter.h"

#include <cstdint>

namespace orvo::electricchair {

// The greetings' spark source: spreads new sparks over a flat box around
// `center` (±1 across, ±0.25 high, ±0.125 deep, the size of a greeting)
// and sends them outwards from it. Its stream is seeded with kSeed. It
// moves, ages, shrinks and respawns its particles as the sphere emitter
// does (its radius is not used).
class ElectricChairEmitter : public RewindableEmitter<ElectricChairEmitter, SphereEmitter> {
public:
    static constexpr uint32_t kSeed = 0xDEADBEEFu;

    ElectricChairEmitter() { stream.reseed(kSeed); }
    void emit(Particle& particle) override;
};

} // namespace orvo::electricchair
