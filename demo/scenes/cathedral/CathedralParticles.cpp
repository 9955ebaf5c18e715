#include "scenes/cathedral/CathedralParticles.h"

#include "scenes/cathedral/Cues.h"

#include <cmath>

namespace orvo::cathedral {

using namespace corvane;

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kHalfPi = 1.5707964f;
} // namespace

CathedralCubeSplineEmitter::CathedralCubeSplineEmitter(EnvelopePath path_) : path(std::move(path_))
{
    stream.reseed(kSeed);
    startTime = path.firstKeyTime();
    endTime = path.lastKeyTime();
    range = endTime - startTime;
    respawn = true;
    durationBase = range;
    durationSpread = 0.0f;
    massBase = 1.0f;
    massSpread = 0.0f;
    lifeBase = 1.0f;
    lifeSpread = 0.0f;
    sizeBase = 0.1f;
    sizeSpread = 0.05f;
}

void CathedralCubeSplineEmitter::emit(Particle& p)
{
    const int32_t n = emitCount++;
    const float tp = static_cast<float>(n) * (1.0f / 1024.0f) * range + startTime;
    const float r1 = stream.next();
    const float r2 = stream.next();
    const float a = (r2 + tp) * kTwoPi;
    initParticle(p);
    const float r3 = stream.next();
    p.life += (r3 + 1.1f) * 5.0f;
    p.position = path.at(tp);
    p.velocity = Vector3(tp, std::sin(a), std::cos(a));
    const float r4 = stream.next();
    p.force = Vector3(a, 3.0f * r1, r4 * kHalfPi);
}

void CathedralCubeSplineEmitter::update(std::vector<Particle>& particles, float dt)
{
    for (Particle& p : particles) {
        float tp = p.velocity.x + dt;
        if (tp > endTime)
            tp -= range;
        p.velocity.x = tp;
        p.force.x = p.force.z * dt + p.force.x;
        p.life += dt * 0.125f;
    }
    placed = false;
}

void CathedralCubeSplineEmitter::place(std::vector<Particle>& particles)
{
    if (placed)
        return;
    placeAroundPath(particles, path);
    placed = true;
}

CathedralCubeSystem::CathedralCubeSystem(const Ref<Program>& program, const Ref<SamplerSet>& samplers,
                                         const EnvelopePath& path)
    : ProgramParticles(program, samplers), endTime_(path.lastKeyTime())
{
    setEmitter(std::make_unique<CathedralCubeSplineEmitter>(path));
}

bool CathedralCubeSystem::shownAt(float beat, float endTime)
{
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
