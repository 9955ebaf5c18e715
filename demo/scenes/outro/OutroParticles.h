#pragma once

#include "core/Ref.h"
#include "effects/Emitter.h"
#include "effects/EnvelopePath.h"
#include "effects/ParticleSystem.h"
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

// Extruded mud cubes drawn with "particle_extrude" in the geometry pass.
class OutroParticleDrawable : public ParticleSystem {
public:
    OutroParticleDrawable(const corvane::Ref<corvane::Program>& program,
                          const corvane::Ref<corvane::SamplerSet>& samplers)
        : program_(program), samplers_(samplers)
    {
    }
    void draw(corvane::Device& device, float time) override;

protected:
    corvane::Ref<corvane::Program> program_;
    corvane::Ref<corvane::SamplerSet> samplers_;
};

// The swarm of cubes on a path, shown and simulated strictly inside the
// path's key range.
class OutroCubeSystem : public OutroParticleDrawable {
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

// A stream of mud particles that leads the path by an eighth of a beat,
// shown strictly inside the path's key range; born from a SphereEmitter.
class OutroParticleSystem : public OutroParticleDrawable {
public:
    OutroParticleSystem(const corvane::Ref<corvane::Program>& program,
                        const corvane::Ref<corvane::SamplerSet>& samplers, const EnvelopePath& path);
    // Shown inside the range; steps run on the time kLead ahead of the beat.
    void update(float beat) override;
    // Steps whose beat (stepTime − kLead) lies inside the range run, with
    // the emitter at the path's position at stepTime.
    bool prepareStep(float stepTime) override;

    static constexpr float kLead = 0.125f;

private:
    SphereEmitter* sphere_;
    EnvelopePath path_;
    float startTime_, endTime_;
};

} // namespace orvo::outro
