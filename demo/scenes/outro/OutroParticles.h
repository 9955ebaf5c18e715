#pragma once

#include "core/Ref.h"
#include "effects/Emitter.h"
#include "effects/EnvelopePath.h"
#include "effects/ParticleSystem.h"
#include "effects/ProgramParticles.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"

namespace orvo::outro {

// The swarm of cubes on a path, extruded mud cubes drawn with
// "particle_extrude" in the geometry pass (a PathSwarmEmitter under radius
// 1, travelling 0.3 path beats per beat), shown and simulated strictly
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
