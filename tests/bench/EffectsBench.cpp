// Per-frame costs of the effects: a particle system update (simulation and
// upload), a worm rebuild and a spring chain step, each with the heap
// allocations made per frame. The counts include the GL driver's: Mesa's
// glMapBuffer mallocs once per mapping, so an update that allocates
// nothing of its own shows one allocation per buffer it maps (particles 1,
// worm 2).

#include "effects/ParticleSystem.h"
#include "effects/SpringSystem.h"
#include "effects/Worm.h"
#include "support/GLTestContext.h"
#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using namespace corvane;
using namespace orvo;

// The GL context of an earlier benchmark when there is one, else a hidden
// one of our own, kept for the process.
void needGLContext()
{
    static std::unique_ptr<orvo::test::GLTestContext> own;
    if (own || SDL_GL_GetCurrentContext())
        return;
    own = std::make_unique<orvo::test::GLTestContext>();
    if (!own->ok())
        std::abort();
}

// Time per item, from the iteration time.
benchmark::Counter perItem(benchmark::State& state, double items)
{
    return benchmark::Counter(static_cast<double>(state.iterations()) * items,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

benchmark::Counter perIteration(benchmark::State& state, long count)
{
    return benchmark::Counter(static_cast<double>(count) / static_cast<double>(state.iterations()));
}

// The electric chair's explosion: a respawning emitter under the typical
// chain of reflection plane, gravity and force to velocity.
Ref<ParticleSystem> sparks(int count)
{
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    auto emitter = std::make_unique<SphereEmitter>();
    emitter->respawn = true;
    emitter->durationBase = 0.5f;
    emitter->durationSpread = 0.25f;
    emitter->massBase = 1.0f;
    emitter->massSpread = 0.1f;
    emitter->lifeBase = 1.0f;
    emitter->lifeSpread = 0.1f;
    emitter->sizeBase = 0.01f;
    emitter->sizeSpread = 0.001f;
    emitter->center = Vector3(0.0f, 1.0f, 0.0f);
    emitter->radius = 0.05f;
    emitter->speedScale = 0.05f;
    emitter->sizeRate = -0.005f;
    system->setEmitter(std::move(emitter));
    system->addOperator(std::make_unique<ReflectionPlane>(Vector3(0, 1, 0), 0.0f, 1.0f));
    system->addOperator(std::make_unique<Force>(Vector3(0, -1, 0), 0.5f));
    system->addOperator(std::make_unique<ForceToVelocity>());
    system->init(count);
    return system;
}

void BM_ParticleUpdate(benchmark::State& state)
{
    needGLContext();
    const int count = static_cast<int>(state.range(0));
    Ref<ParticleSystem> system = sparks(count);
    float time = 0.0f;
    system->update(time); // the first frame's work is not the steady state
    const long before = orvo::test::heapAllocations();
    for (auto _ : state) {
        time += 1.0f / 60.0f;
        system->update(time);
    }
    state.counters["per_particle"] = perItem(state, count);
    state.counters["allocations/update"] = perIteration(state, orvo::test::heapAllocations() - before);
}
BENCHMARK(BM_ParticleUpdate)->Arg(1024)->Name("effects/particleUpdate");

// The same step without the upload: operators and emitter only.
void BM_ParticleSimulation(benchmark::State& state)
{
    needGLContext();
    const int count = static_cast<int>(state.range(0));
    Ref<ParticleSystem> system = sparks(count);
    const float dt = 1.0f / 60.0f;
    const long before = orvo::test::heapAllocations();
    for (auto _ : state) {
        for (const auto& op : system->operators())
            op->apply(system->particles(), dt);
        system->emitter()->update(system->particles(), dt);
        benchmark::ClobberMemory();
    }
    state.counters["per_particle"] = perItem(state, count);
    state.counters["allocations/update"] = perIteration(state, orvo::test::heapAllocations() - before);
}
BENCHMARK(BM_ParticleSimulation)->Arg(1024)->Name("effects/particleSimulation");

class HelixPath : public WormFunctor {
public:
    Vector3 position(float t) override { return Vector3(2.0f * std::cos(t), 0.1f * t, 2.0f * std::sin(t)); }
};

// A worm of 240 rings (16 per unit, length 15) rebuilt every frame.
void BM_WormRebuild(benchmark::State& state)
{
    needGLContext();
    Ref<Worm> worm = makeRef<Worm>();
    worm->setFunctor(std::make_unique<HelixPath>());
    worm->segmentsPerUnit = 16;
    worm->profileScale = 0.25f;
    worm->init(15.0f);
    float time = 20.0f;
    worm->update(15.0f, time);
    const long before = orvo::test::heapAllocations();
    for (auto _ : state) {
        time += 1.0f / 60.0f;
        worm->update(15.0f, time);
    }
    if (worm->currentMesh()->bin(0).count != 6u * 8 * 240)
        state.SkipWithError("the worm does not have 240 rings");
    state.counters["per_ring"] = perItem(state, 240);
    state.counters["allocations/update"] = perIteration(state, orvo::test::heapAllocations() - before);
}
BENCHMARK(BM_WormRebuild)->Name("effects/wormRebuild240");

// A cathedral chain: 14 masses, both ends pinned, 13 springs, the noise
// force field, one step per frame.
void BM_SpringChainStep(benchmark::State& state)
{
    Ref<SpringSystem> chain = makeRef<SpringSystem>();
    chain->setForceFunc(std::make_unique<CathedralSpringForceFunc>());
    chain->setConstraintFunc(std::make_unique<DefaultSpringConstraintFunc>());
    for (int k = 0; k < 14; ++k)
        chain->addMass(Vector3(4.0f * k, 30.0f, 2.0f), k == 0 || k == 13);
    for (int j = 0; j < 13; ++j)
        chain->addSpring(j, j + 1, 5.0f);
    float time = 0.0f;
    const long before = orvo::test::heapAllocations();
    for (auto _ : state) {
        time += 1.0f / 30.0f;
        chain->step(time);
        benchmark::DoNotOptimize(chain->masses().data());
    }
    state.counters["per_mass"] = perItem(state, 14);
    state.counters["allocations/step"] = perIteration(state, orvo::test::heapAllocations() - before);
}
BENCHMARK(BM_SpringChainStep)->Name("effects/springChainStep14");

} // namespace
