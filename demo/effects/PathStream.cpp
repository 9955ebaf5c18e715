/*
 * Shifts a particle stream's clock lead beats ahead: visibility follows the beat, while steps
 * follow the led time and open the sphere emitter at the path there.
 */
#include "effects/PathStream.h"

#include <utility>

namespace orvo {

using namespace corvane;

PathStream::PathStream(Ref<Program> program, Ref<SamplerSet> samplers, EnvelopePath path,
                       std::unique_ptr<SphereEmitter> emitter, float lead)
    : ProgramParticles(std::move(program), std::move(samplers)), path_(std::move(path)),
      startTime_(path_.firstKeyTime()), endTime_(path_.lastKeyTime()), lead_(lead), sphere_(emitter.get())
{
    // The body runs after the initializer list, so sphere_ has already kept the raw pointer that
    // this move hands to the base.
    setEmitter(std::move(emitter));
}

void PathStream::update(float beat)
{
    setVisible(startTime_ < beat && beat < endTime_);
    ParticleSystem::update(beat + lead_);
}

bool PathStream::prepareStep(float stepTime)
{
    const float beat = stepTime - lead_;
    if (!(startTime_ < beat && beat < endTime_))
        return false;
    sphere_->openStream(path_.at(stepTime), 8.0f);
    return true;
}

} // namespace orvo
