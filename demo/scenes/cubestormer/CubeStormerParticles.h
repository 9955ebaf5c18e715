#pragma once

#include "effects/Emitter.h"
#include "effects/ParticleSystem.h"

#include <cstdint>

// The star bursts of the cube stormer: four times, for one beat, stars
// are thrown from a thin slab at one face of the cube-shaped region from
// (-1, -1, -1) to (1, 1, 1), away from that face's centre.

namespace orvo::cubestormer {

// Emits from a box (center ± extent) and sends each particle away from the
// box's centre, at a speed that grows with its distance from it. Moves,
// ages and re-emits its particles as SphereEmitter does (whose radius it
// does not use). Its stream is seeded with kSeed.
class CubeStormerEmitter : public RewindableEmitter<CubeStormerEmitter, SphereEmitter> {
public:
    static constexpr uint32_t kSeed = 0xDEADBEEFu;

    CubeStormerEmitter();
    void emit(Particle& particle) override;

    Vector3 extent{1.0f, 0.0f, 0.0f};
};

// The burst particles: a node of the tree whose update opens the emitter
// inside the burst windows. Its draw is empty; the scene draws the points
// into the light buffer.
class CubeStormerParticleSystem : public ParticleSystem {
public:
    CubeStormerParticleSystem();
    // Runs the simulation's steps up to u = beat − 0.5.
    void update(float beat) override;
    // Inside a window of u (the step's time) the emitter is placed at that
    // window's face and respawns; outside it lets the particles die out.
    bool prepareStep(float u) override;
    void draw(corvane::Device& device, float beat) override;

    CubeStormerEmitter& burstEmitter() const { return *static_cast<CubeStormerEmitter*>(emitter()); }

    struct Window {
        float from, to; // of u, open at both ends
        Vector3 extent;
        Vector3 center;
    };
    static const Window kWindows[4];
    // The window u lies strictly inside, or null.
    static const Window* windowAt(float u);
};

} // namespace orvo::cubestormer
