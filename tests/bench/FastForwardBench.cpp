// What a seek costs: each scene rewound to its first beat and brought to
// the last moment of its range (end - 0.01) by one update, which runs every
// fixed simulation step on the way (particles, springs, emitters fed by
// their paths) and then the tree's update walk, without drawing. This is
// the longest fast-forward a seek key, --from, --start or --scene can ask
// of the scene. Reported per scene: the mean and the largest time of one
// fast-forward (ms) and the simulation steps it ran.

#include "bench/SceneFrames.h"
#include "effects/StepClock.h"
#include "scenes/cathedral/Cathedral.h"
#include "scenes/cubestormer/CubeStormer.h"
#include "scenes/cubeworld/CubeWorld.h"
#include "scenes/cylinderworld/CylinderWorld.h"
#include "scenes/electricchair/ElectricChair.h"
#include "scenes/flowers/Flowers.h"
#include "scenes/maskiner/Maskiner.h"
#include "scenes/outro/Outro.h"

#include <algorithm>

namespace {

using namespace orvo;

template <class Scene>
void fastForward(benchmark::State& state, const char* name, float first, float end)
{
    bench::withScene<Scene>(state, name, first,
                            [&](bench::RendererContext&, corvane::Device&, DeferredScenePart& part) {
                                const float last = end - 0.01f;
                                double total = 0.0, longest = 0.0;
                                for (auto _ : state) {
                                    part.rewindSimulations();
                                    const auto t0 = std::chrono::steady_clock::now();
                                    part.update(last);
                                    glFinish(); // the particle uploads
                                    const double s = std::chrono::duration<double>(
                                                         std::chrono::steady_clock::now() - t0)
                                                         .count();
                                    total += s;
                                    longest = std::max(longest, s);
                                }
                                const double n = static_cast<double>(state.iterations());
                                state.counters["fast_forward_ms"] = total / n * 1.0e3;
                                state.counters["longest_ms"] = longest * 1.0e3;
                                state.counters["steps"] = static_cast<double>(StepClock::stepAt(last) -
                                                                              StepClock::stepAt(first));
                            });
}

void BM_FastForwardCubeWorld(benchmark::State& state) { fastForward<cubeworld::CubeWorld>(state, "the Cube world", 0.0f, 128.0f); }
void BM_FastForwardCylinderWorld(benchmark::State& state)
{
    fastForward<cylinderworld::CylinderWorld>(state, "the Cylinder world", 128.0f, 192.0f);
}
void BM_FastForwardMaskiner(benchmark::State& state) { fastForward<maskiner::Maskiner>(state, "the Maskiner scene", 192.0f, 256.0f); }
void BM_FastForwardElectricChair(benchmark::State& state)
{
    fastForward<electricchair::ElectricChair>(state, "the Electric chair", 256.0f, 336.0f);
}
void BM_FastForwardCathedral(benchmark::State& state)
{
    fastForward<cathedral::Cathedral>(state, "the Cathedral", 336.0f, 384.0f);
}
void BM_FastForwardFlowers(benchmark::State& state) { fastForward<flowers::Flowers>(state, "the Flowers", 384.0f, 448.0f); }
void BM_FastForwardCubeStormer(benchmark::State& state)
{
    fastForward<cubestormer::CubeStormer>(state, "the cube stormer", 448.0f, 560.0f);
}
void BM_FastForwardOutro(benchmark::State& state) { fastForward<outro::Outro>(state, "the Outro", 560.0f, 632.0f); }

#define ORVO_FAST_FORWARD_BENCHMARK(name) \
    BENCHMARK(name)->Args({320, 180})->Iterations(5)->Unit(benchmark::kMillisecond)
ORVO_FAST_FORWARD_BENCHMARK(BM_FastForwardCubeWorld);
ORVO_FAST_FORWARD_BENCHMARK(BM_FastForwardCylinderWorld);
ORVO_FAST_FORWARD_BENCHMARK(BM_FastForwardMaskiner);
ORVO_FAST_FORWARD_BENCHMARK(BM_FastForwardElectricChair);
ORVO_FAST_FORWARD_BENCHMARK(BM_FastForwardCathedral);
ORVO_FAST_FORWARD_BENCHMARK(BM_FastForwardFlowers);
ORVO_FAST_FORWARD_BENCHMARK(BM_FastForwardCubeStormer);
ORVO_FAST_FORWARD_BENCHMARK(BM_FastForwardOutro);

} // namespace
