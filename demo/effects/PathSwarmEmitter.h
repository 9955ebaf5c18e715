#pragma once

#include "effects/Emitter.h"
#include "effects/EnvelopePath.h"

#include <cstdint>
#include <vector>

namespace orvo {

// Spreads a swarm of 1024 particles evenly along a path (in beats) and
// circles it: particle n starts n/1024 of the way along the path's key
// span, circles the path at a random radius under `orbit` with an angular
// speed of its own, and travels along it at `speed` path beats per beat,
// wrapping from the span's end to its start. Particles never die (their
// life grows slowly, for the program's animation). The particle fields
// hold the path time (velocity.x), the angle (force.x), the orbit radius
// (force.y) and the angular speed (force.z): a step moves the path times
// and angles, and place puts the particles there, once per frame. Random
// values come from the emitter's stream, seeded with kSeed.
class PathSwarmEmitter : public RewindableEmitter<PathSwarmEmitter, Emitter> {
public:
    static constexpr uint32_t kSeed = 0xDEADBEEFu;

    // Particles of size sizeBase ± sizeSpread.
    PathSwarmEmitter(EnvelopePath path, float orbit, float speed, float sizeBase, float sizeSpread);

    void emit(Particle& particle) override;
    void update(std::vector<Particle>& particles, float dt) override;
    void place(std::vector<Particle>& particles) override;

    const EnvelopePath& path() const { return path_; }
    float startTime() const { return startTime_; }
    float endTime() const { return endTime_; }
    int32_t emitCount() const { return emitCount_; }

private:
    EnvelopePath path_;
    float orbit_, speed_;
    float startTime_, endTime_, range_;
    int32_t emitCount_ = 0;
    bool placed_ = true; // the positions match the path times and angles
};

} // namespace orvo
