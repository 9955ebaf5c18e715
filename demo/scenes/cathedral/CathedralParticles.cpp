/*
 * Gives each cube swarm fixed time windows. update hides the swarm outside them, and prepareStep
 * lets the particle system step only inside them.
 */
#include "scenes/cathedral/CathedralParticles.h"

#include "effects/PathSwarmEmitter.h"
#include "scenes/cathedral/Cues.h"

#include <memory>

namespace orvo::cathedral {

using namespace corvane;

CathedralCubeSystem::CathedralCubeSystem(const Ref<Program>& program, const Ref<SamplerSet>& samplers,
                                         const EnvelopePath& path)
    : ProgramParticles(program, samplers), endTime_(path.lastKeyTime())
{
    setEmitter(std::make_unique<PathSwarmEmitter>(path, 3.0f, 1.0f, 0.1f, 0.05f));
}

bool CathedralCubeSystem::shownAt(float beat, float endTime)
{
    // Both windows are open intervals, so a swarm is hidden at exactly kSwarmsIn and at endTime.
    return (kSwarmsIn < beat && beat < kSwarmsOut) || (kSwarmsBack < beat && beat < endTime);
}

void CathedralCubeSystem::update(float beat)
{
    setVisible(shownAt(beat, endTime_));
    ParticleSystem::update(beat);
}

bool CathedralCubeSystem::prepareStep(float stepTime)
{
    return shownAt(stepTime, endTime_);
}

} // namespace orvo::cathedral
