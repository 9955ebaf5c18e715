#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "effects/ParticleSystem.h"
#include "effects/ProgramParticles.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"

namespace orvo::electricchair {

// The greetings' explosion sparks: a particle system drawn into the
// G-buffer with its own program and textures (and, by the scene, once more
// into the light buffer). Until the first greeting bursts its sparks,
// parked under the floor and born dead, would only be re-emitted there
// step after step: it rests until then.
class ElectricChairParticleSystem : public ProgramParticles {
public:
    using ProgramParticles::ProgramParticles;
    // Steps run from the first burst on.
    bool prepareStep(float stepTime) override { return stepTime > firstBurst_; }
    void setFirstBurst(float beat) { firstBurst_ = beat; }
    float firstBurst() const { return firstBurst_; }

private:
    float firstBurst_ = -1.0e30f;
};

// A worm's spark stream: a sphere emitter that rides 1/8 beat ahead on the
// worm's path once the path has started (parked out of sight under the
// floor before), re-emitting sparks over up to 8 beats each. Parked, it
// runs only for the last kWarmUp beats before the path starts: enough for
// every spark to have died and been reborn once, so that the stream
// starts as if it had been running all along.
class ElectricChairParticleSystem2 : public ProgramParticles {
public:
    // Takes the emitter over as the system's own.
    ElectricChairParticleSystem2(const corvane::Ref<corvane::Program>& program,
                                 const corvane::Ref<corvane::SamplerSet>& samplers, EnvelopePath path,
                                 std::unique_ptr<SphereEmitter> emitter);
    // Before each step: opens the emitter and moves it to the path at the
    // step's time (or parks it before the path starts).
    bool prepareStep(float stepTime) override;

    static constexpr float kParkedY = -10.0f;
    static constexpr float kWarmUp = 8.0f;

private:
    EnvelopePath path_;
    SphereEmitter* sphere_; // owned by the system
};

} // namespace orvo::electricchair
