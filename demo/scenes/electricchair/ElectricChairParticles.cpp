#include "scenes/electricchair/ElectricChairParticles.h"

#include "scenes/electricchair/Cues.h"

namespace orvo::electricchair {

using namespace corvane;

void ElectricChairParticleSystem::draw(Device& device, float time)
{
    device.useProgram(program_);
    device.bindSamplerSet(samplers_);
    drawPoints(device, time);
}

ElectricChairParticleSystem2::ElectricChairParticleSystem2(const Ref<Program>& program,
                                                           const Ref<SamplerSet>& samplers, EnvelopePath path,
                                                           std::unique_ptr<SphereEmitter> emitter)
    : program_(program), samplers_(samplers), path_(std::move(path)), sphere_(emitter.get())
{
    setEmitter(std::move(emitter));
}

void ElectricChairParticleSystem2::update(float time)
{
    sphere_->respawn = true;
    sphere_->durationBase = 0.0f;
    sphere_->durationSpread = 8.0f;
    if (time > path_.firstKeyTime())
        sphere_->center = path_.at(time + kWormSparkLead);
    else
        sphere_->center = Vector3(0.0f, kParkedY, 0.0f);
    ParticleSystem::update(time);
}

void ElectricChairParticleSystem2::draw(Device& device, float time)
{
    device.useProgram(program_);
    device.bindSamplerSet(samplers_);
    drawPoints(device, time);
}

} // namespace orvo::electricchair
