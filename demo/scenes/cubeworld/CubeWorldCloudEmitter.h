#pragma once

#include "effects/Emitter.h"

#include <cstdint>

namespace orvo::cubeworld {

// The cloud sprites: each orbits the origin at its own radius (6 to 12),
// height (0 to 8) and angular speed. The velocity record holds the orbit
// (radius, current angle, angular speed per time unit); height, life and
// size never change and no cloud is re-emitted. Random values come from the
// emitter's stream, seeded with kSeed.
class CubeWorldCloudEmitter : public RewindableEmitter<CubeWorldCloudEmitter, Emitter> {
public:
    static constexpr uint32_t kSeed = 0xDEADBEEFu;

    CubeWorldCloudEmitter() { stream.reseed(kSeed); }
    void emit(Particle& particle) override;
    void update(std::vector<Particle>& particles, float dt) override;
};

} // namespace orvo::cubeworld
