/*
 * Runs a swarm of cubes on a path through a PathSwarmEmitter. The swarm is shown and stepped only
 * strictly between the emitter's start and end times.
 */
#include "scenes/outro/OutroParticles.h"

#include "effects/PathSwarmEmitter.h"

#include <memory>

namespace orvo::outro {

using namespace corvane;

OutroCubeSystem::OutroCubeSystem(const Ref<Program>& program, const Ref<SamplerSet>& samplers,
                                 const EnvelopePath& path)
    : ProgramParticles(program, samplers)
{
    auto emitter = std::make_unique<PathSwarmEmitter>(path, 1.0f, 0.3f, 0.075f, 0.01f);
    // The times are read before the emitter is moved into the system.
    startTime_ = emitter->startTime();
    endTime_ = emitter->endTime();
    setEmitter(std::move(emitter));
}

void OutroCubeSystem::update(float beat)
{
    setVisible(startTime_ < beat && beat < endTime_);
    ParticleSystem::update(beat);
}

bool OutroCubeSystem::prepareStep(float stepTime)
{
    return startTime_ < stepTime && stepTime < endTime_;
}

} // namespace orvo::outro
