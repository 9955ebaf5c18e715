#pragma once

#include "effects/Emitter.h"
#include "effects/EnvelopePath.h"

#include <cstdint>

namespace orvo::maskiner {

// Strings 256 particles along a thin pipe's path (already in beats) and
// lets them ride it: each particle keeps its place along the path in
// `life`, advances a quarter of a path beat per beat, wraps from the path's
// end back to its start, and sits off the axis by a small offset that turns
// from particle to particle, so that the stream spirals. With `scatter` set
// the particles leave the path and drift away, jittered by the emitter's
// stream (seeded with kSeed).
class MaskinSplineEmitter : public RewindableEmitter<MaskinSplineEmitter, Emitter> {
public:
    static constexpr int32_t kSlots = 255;      // places along the path
    static constexpr float kSpiral = 0.02f;     // distance off the axis
    static constexpr float kRideSpeed = 0.25f;  // path beats per beat
    static constexpr float kSize = 0.022727273f;
    static constexpr uint32_t kSeed = 0x12345678u;

    // pathStart and pathEnd are the first and last key times of the path's
    // z channel.
    explicit MaskinSplineEmitter(EnvelopePath path);

    void emit(Particle& particle) override;
    // Riding, a step moves each particle's place along the path and place
    // puts it there (once per frame); scattering, a step jitters the
    // positions themselves.
    void update(std::vector<Particle>& particles, float dt) override;
    void place(std::vector<Particle>& particles) override;

    float pathStart() const { return pathStart_; }
    float pathEnd() const { return pathEnd_; }

    bool scatter = false;

private:
    EnvelopePath path_;
    float pathStart_ = 0.0f;
    float pathEnd_ = 0.0f;
    int32_t emitted_ = 0;
    bool placed_ = true; // the positions match the places along the path
};

} // namespace orvo::maskiner
