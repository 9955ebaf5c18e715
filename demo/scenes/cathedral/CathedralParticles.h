#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "effects/ParticleSystem.h"
#include "effects/ProgramParticles.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"

#include <cstdint>
#include <memory>

namespace orvo::cathedral {

// Spreads its particles evenly along a path at emission and then circles
// each one around the path while it travels along it, wrapping from the
// path's end to its start. The particle fields hold: velocity.x the path
// time, force.x the angle, force.y the orbit radius, force.z the angular
// speed. Particles never die. A step moves the path time and the angle;
// the positions follow from them in place, once per frame.
class CathedralCubeSplineEmitter : public RewindableEmitter<CathedralCubeSplineEmitter, Emitter> {
public:
    static constexpr uint32_t kSeed = 0xDEADBEEFu;

    explicit CathedralCubeSplineEmitter(EnvelopePath path);
    void emit(Particle& particle) override;
    void update(std::vector<Particle>& particles, float dt) override;
    void place(std::vector<Particle>& particles) override;

    EnvelopePath path;
    float startTime, endTime, range;
    int32_t emitCount = 0;
    bool placed = true; // the positions match the path times and angles
};

// A swarm of 1024 small green cubes circling a path: shown from kSwarmsIn
// to kSwarmsOut and from kSwarmsBack to the path's end, hidden (and not
// simulated) otherwise.
class CathedralCubeSystem : public ProgramParticles {
public:
    CathedralCubeSystem(const corvane::Ref<corvane::Program>& program,
                        const corvane::Ref<corvane::SamplerSet>& samplers, const EnvelopePath& path);
    void update(float beat) override;
    // Only steps at which the swarm is out run.
    bool prepareStep(float stepTime) override;

    // Whether a swarm whose path ends at endTime is out at this beat.
    static bool shownAt(float beat, float endTime);
    float endTime() const { return endTime_; }

private:
    float endTime_;
};

} // namespace orvo::cathedral
