/*
 * Runs the star bursts with a seeded box emitter that throws particles outward from the box's
 * centre. Before each simulation step, the system turns respawning on only inside four windows of
 * delayed beats.
 */
#include "scenes/cubestormer/CubeStormerParticles.h"

#include "scenes/cubestormer/Cues.h"

#include <memory>

namespace orvo::cubestormer {

using namespace cubestormer;

CubeStormerEmitter::CubeStormerEmitter()
{
    // The fixed seed gives the same random sequence on every run.
    stream.reseed(kSeed);
    respawn = false;
    durationBase = 0.0f;
    durationSpread = 0.0f;
    massBase = 1.0f;
    massSpread = 0.0f;
    lifeBase = 1.0f;
    lifeSpread = 0.0f;
    sizeBase = 0.1f;
    sizeSpread = 0.05f;
    center = Vector3(0.0f, 0.0f, 0.0f);
    speedBase = 0.05f;
    speedScale = 0.01f;
    sizeRate = -0.0125f;
}

void CubeStormerEmitter::emit(Particle& particle)
{
    initParticle(particle);
    const float r1 = stream.next();
    const float r2 = stream.next();
    const float r3 = stream.next();
    const Vector3 offset(r1 * extent.x, r2 * extent.y, r3 * extent.z);
    particle.position = center + offset;
    const float r4 = stream.next();
    // With speedScale 0.01 and speedBase 0.05, r4 of 0 gives s 0.06. Velocity is offset × s, so
    // particles farther from the centre move faster.
    const float s = (0.5f * r4 + 1.0f) * speedScale + speedBase;
    particle.velocity = offset * s;
}

// Each centre lies on the face along the axis where its extent is thinnest. For example, extent x
// 0.1 at (-1, 0, 0) makes a slab on the x = −1 face.
const CubeStormerParticleSystem::Window CubeStormerParticleSystem::kWindows[4] = {
    {kBurst1, kBurst1 + kBurstLength, {0.1f, 1.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}},
    {kBurst2, kBurst2 + kBurstLength, {1.0f, 0.1f, 1.0f}, {0.0f, 1.0f, 0.0f}},
    {kBurst3, kBurst3 + kBurstLength, {0.1f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
    {kBurst4, kBurst4 + kBurstLength, {1.0f, 0.1f, 1.0f}, {0.0f, -1.0f, 0.0f}},
};

const CubeStormerParticleSystem::Window* CubeStormerParticleSystem::windowAt(float u)
{
    for (const Window& w : kWindows)
        if (u > w.from && u < w.to)
            return &w;
    return nullptr;
}

CubeStormerParticleSystem::CubeStormerParticleSystem()
{
    setEmitter(std::make_unique<CubeStormerEmitter>());
}

void CubeStormerParticleSystem::update(float beat)
{
    // The shift makes every window open kBurstDelay beats later.
    ParticleSystem::update(beat - kBurstDelay);
}

bool CubeStormerParticleSystem::prepareStep(float u)
{
    CubeStormerEmitter& e = burstEmitter();
    e.durationSpread = 4.0f;
    if (const Window* w = windowAt(u)) {
        e.extent = w->extent;
        e.center = w->center;
        e.respawn = true;
    } else {
        e.respawn = false;
        // Outside the windows, respawn and duration spread are both off, so the live particles run
        // out. The function always returns true.
        e.durationSpread = 0.0f;
    }
    return true;
}

void CubeStormerParticleSystem::draw(corvane::Device&, float) { }

} // namespace orvo::cubestormer
