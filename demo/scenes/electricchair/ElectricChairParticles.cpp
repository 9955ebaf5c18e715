/*
 * Steers a worm's spark emitter before each step: no step until kWarmUp beats before the path's
 * first key, then parked at kParkedY while warming up, then on the path kWormSparkLead ahead.
 */
#include "scenes/electricchair/ElectricChairParticles.h"

#include "scenes/electricchair/Cues.h"

namespace orvo::electricchair {

using namespace corvane;

ElectricChairParticleSystem2::ElectricChairParticleSystem2(const Ref<Program>& program,
                                                           const Ref<SamplerSet>& samplers, EnvelopePath path,
                                                           std::unique_ptr<SphereEmitter> emitter)
    : ProgramParticles(program, samplers), path_(std::move(path)), sphere_(emitter.get())
{
    setEmitter(std::move(emitter));
}

bool ElectricChairParticleSystem2::prepareStep(float stepTime)
{
    // With the first key at 100, a step at 92 is skipped, one at 95 parks the emitter, and one at
    // 101 rides the path.
    if (stepTime <= path_.firstKeyTime() - kWarmUp)
        return false;
    const bool started = stepTime > path_.firstKeyTime();
    sphere_->openStream(started ? path_.at(stepTime + kWormSparkLead) : Vector3(0.0f, kParkedY, 0.0f), 8.0f);
    return true;
}

} // namespace orvo::electricchair
