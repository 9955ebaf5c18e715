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

// A swarm of 1024 small green cubes circling a path (a PathSwarmEmitter at
// radius 3, travelling a path beat per beat): shown from kSwarmsIn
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
