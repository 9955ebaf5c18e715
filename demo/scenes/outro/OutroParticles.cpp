#include "scenes/outro/OutroParticles.h"

#include <cmath>

namespace orvo::outro {

using namespace corvane;

OutroCubeSplineEmitter::OutroCubeSplineEmitter(EnvelopePath path) : path_(std::move(path))
{
    stream.reseed(kSeed);
    for (Envelope* e : {path_.x.get(), path_.y.get(), path_.z.get()})
        if (e)
            e->convertSecondsToBeats();
    startTime_ = path_.firstKeyTime();
    endTime_ = path_.lastKeyTime();
    range_ = endTime_ - startTime_;
    respawn = true;
    durationBase = range_;
    durationSpread = 0.0f;
    massBase = 1.0f;
    massSpread = 0.0f;
    lifeBase = 1.0f;
    lifeSpread = 0.0f;
    sizeBase = 0.075f;
    sizeSpread = 0.01f;
}

void OutroCubeSplineEmitter::emit(Particle& p)
{
    const float r1 = stream.next();
    const float r2 = stream.next();
    initParticle(p);
    const float r3 = stream.next();
    p.life += (r3 + 1.1f) * 5.0f;
    const int32_t n = emitCount_++;
    const float tp = static_cast<float>(n) * 0.0009765625f * range_ + startTime_;
    p.position = path_.at(tp);
    const float a = (r2 + tp) * 6.2831855f;
    p.velocity = Vector3(tp, std::sin(a), std::cos(a));
    const float r4 = stream.next();
    p.force = Vector3(a, r1, r4 * 1.5707964f);
}

void OutroCubeSplineEmitter::update(std::vector<Particle>& particles, float dt)
{
    for (Particle& p : particles) {
        float tp = p.velocity.x + 0.3f * dt;
        if (tp > endTime_)
            tp -= range_;
        p.velocity.x = tp;
        p.force.x = p.force.z * dt + p.force.x;
        p.life += 0.125f * dt;
    }
    placed_ = false;
}

void OutroCubeSplineEmitter::place(std::vector<Particle>& particles)
{
    if (placed_)
        return;
    placeAroundPath(particles, path_);
    placed_ = true;
}

OutroCubeSystem::OutroCubeSystem(const Ref<Program>& program, const Ref<SamplerSet>& samplers,
                                 const EnvelopePath& path)
    : ProgramParticles(program, samplers)
{
    auto emitter = std::make_unique<OutroCubeSplineEmitter>(path);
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
