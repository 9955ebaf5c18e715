#pragma once

#include "core/Ref.h"
#include "effects/Emitter.h"
#include "effects/EnvelopePath.h"
#include "effects/ParticleSystem.h"
#include "effects/ProgramParticles.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"

namespace orvo::outro {

// Spreads a swarm of cubes evenly along a path: particle n of 1024 starts
// n/1024 of the way along, circles the path at a random radius under 1 and
// travels along it at 0.3 path beats per beat, wrapping from its end to its
// start. Particle fields hold the path time (velocity.x), the angle
// (force.x), the orbit radius (force.y) and the angular speed (force.z).
class OutroCubeSplineEmitter : public RewindableEmitter<OutroCubeSplineEmitter, Emitter> {
public:
    static constexpr uint32_t kSeed = 0xDEADBEEFu;

    // Converts the path's key times from seconds to beats.
    explicit OutroCubeSplineEmitter(EnvelopePath path);

    void emit(Particle& particle) override;
    // Moves the path times and angles; place puts the cubes there.
    void update(std::vector<Particle>& particles, float dt) override;
    void place(std::vector<Particle>& particles) override;

    const EnvelopePath& path() const { return path_; }
    float startTime() const { return startTime_; }
    float endTime() const { return endTime_; }
    int32_t emitCount() const { return emitCount_; }

private:
    EnvelopePath path_;
    float startTime_ = 0.0f, endTime_ = 0.0f, range_ = 0.0f;
    int32_t emitCount_ = 0;
    bool placed_ = true; // the positions match the path times and angles
};

// The swarm of cubes on a path, extruded mud cubes drawn with
// "particle_extrude" in the geometry pass, shown and simulated strictly
// inside the path's key range.
class OutroCubeSystem : public ProgramParticles {
public:
    OutroCubeSystem(const corvane::Ref<corvane::Program>& program, const corvane::Ref<corvane::SamplerSet>& samplers,
                    const EnvelopePath& path);
    void update(float beat) override;
    bool prepareStep(float stepTime) override;

    float startTime() const { return startTime_; }
    float endTime() const { return endTime_; }

private:
    float startTime_, endTime_;
};

} // namespace orvo::outro
