// The renderer's shortcuts against its plain path (reference rendering),
// scene by scene at 640 x 360: every iteration updates the part to the
// next beat and draws that frame both ways, in alternating order, so that
// the load of a shared machine falls on both alike. Reports the median
// wall time of each way's frames (render, swap and finish; the update is
// the same for both and left out) and their ratio. With a third argument of
// 1 it times the pipeline's steps instead (GL timer queries, which cost
// time of their own): <step>_ms for the fast path, ref_<step>_ms for the
// plain one.

#include "bench/SceneFrames.h"
#include "scenes/cathedral/Cathedral.h"
#include "scenes/cathedral/Cues.h"
#include "scenes/cubestormer/CubeStormer.h"
#include "scenes/cubeworld/CubeWorld.h"
#include "scenes/cylinderworld/CylinderWorld.h"
#include "scenes/electricchair/Cues.h"
#include "scenes/electricchair/ElectricChair.h"
#include "scenes/flowers/Cues.h"
#include "scenes/flowers/Flowers.h"
#include "scenes/maskiner/Cues.h"
#include "scenes/maskiner/Maskiner.h"
#include "scenes/outro/Outro.h"

#include <algorithm>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::bench;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void compareFrames(benchmark::State& state, RendererContext& context, Device& device, DeferredScenePart& part,
                   float beat, float step, float wrap)
{
    const float first = beat;
    const bool steps = state.range(2) != 0 && StepTimer::available();
    Ref<Device> deviceRef(&device);
    StepTimer timers[2];
    std::vector<double> frameMs[2];
    // Draws the updated frame one way; 0 fast, 1 reference.
    auto draw = [&](int way, bool record) {
        DeferredScenePart::setReferenceRendering(way == 1);
        part.setProfiler(steps && record ? &timers[way] : nullptr);
        glFinish();
        const auto t0 = std::chrono::steady_clock::now();
        test::drawShellFrame(deviceRef, part, beat);
        context.swap();
        glFinish();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (record) {
            frameMs[way].push_back(ms);
            if (steps)
                timers[way].collect();
        }
    };
    // Warm-up: both ways' programs reach the driver's shader cache.
    part.update(beat);
    draw(0, false);
    draw(1, false);
    int32_t frame = 0;
    for (auto _ : state) {
        part.update(beat);
        const int order = frame++ % 2;
        draw(order, true);
        draw(1 - order, true);
        beat += step;
        if (wrap > first && beat >= wrap)
            beat = first;
    }
    DeferredScenePart::setReferenceRendering(false);
    part.setProfiler(nullptr);
    const double fast = median(frameMs[0]), reference = median(frameMs[1]);
    state.counters["fast_ms"] = fast;
    state.counters["reference_ms"] = reference;
    state.counters["fast_over_reference"] = reference > 0.0 ? fast / reference : 0.0;
    if (steps) {
        const double frames = static_cast<double>(state.iterations());
        for (int s = 1; s <= kFrameStepCount; ++s) {
            state.counters[std::string(kStepNames[s]) + "_ms"] = timers[0].total(s) / frames / 1.0e6;
            state.counters[std::string("ref_") + kStepNames[s] + "_ms"] = timers[1].total(s) / frames / 1.0e6;
        }
    }
}

template <class Scene>
void compareScene(benchmark::State& state, const char* name, float firstBeat, float beat, float step, float wrap)
{
    withScene<Scene>(state, name, firstBeat, [&](RendererContext& context, Device& device, DeferredScenePart& part) {
        compareFrames(state, context, device, part, beat, step, wrap);
    });
}

void BM_ReferenceCubeWorld(benchmark::State& state)
{
    compareScene<cubeworld::CubeWorld>(state, "the Cube world", 0.0f, 40.0f, 0.5f, 128.0f);
}
void BM_ReferenceCylinderWorld(benchmark::State& state)
{
    compareScene<cylinderworld::CylinderWorld>(state, "the Cylinder world", 128.0f, 136.0f, 0.1f, 144.0f);
}
void BM_ReferenceMaskiner(benchmark::State& state)
{
    compareScene<maskiner::Maskiner>(state, "the Maskiner scene", maskiner::kSceneStart, maskiner::kSceneStart, 0.3f, maskiner::kSceneEnd);
}
void BM_ReferenceElectricChair(benchmark::State& state)
{
    compareScene<electricchair::ElectricChair>(state, "the Electric chair", electricchair::kSceneStart, electricchair::kSceneStart, 0.8f,
                                               electricchair::kSceneEnd);
}
void BM_ReferenceCathedral(benchmark::State& state)
{
    compareScene<cathedral::Cathedral>(state, "the Cathedral", cathedral::kSceneStart, cathedral::kSceneStart + 0.1f, 0.3f,
                                       cathedral::kSceneEnd);
}
void BM_ReferenceFlowers(benchmark::State& state)
{
    compareScene<flowers::Flowers>(state, "the Flowers", flowers::kSceneStart, flowers::kSceneStart, 0.3f, flowers::kSceneEnd);
}
void BM_ReferenceCubeStormer(benchmark::State& state)
{
    compareScene<cubestormer::CubeStormer>(state, "the cube stormer", 448.0f, 499.0f, 140.0f / 3600.0f, 0.0f);
}
void BM_ReferenceOutro(benchmark::State& state)
{
    compareScene<outro::Outro>(state, "the Outro", 560.0f, 604.0f, 0.4f, 630.0f);
}

#define ORVO_REFERENCE_BENCHMARK(name)                                                                           \
    BENCHMARK(name)->Args({640, 360, 0})->Args({640, 360, 1})->Iterations(12)->Unit(benchmark::kMillisecond)
ORVO_REFERENCE_BENCHMARK(BM_ReferenceCubeWorld);
ORVO_REFERENCE_BENCHMARK(BM_ReferenceCylinderWorld);
ORVO_REFERENCE_BENCHMARK(BM_ReferenceMaskiner);
ORVO_REFERENCE_BENCHMARK(BM_ReferenceElectricChair);
ORVO_REFERENCE_BENCHMARK(BM_ReferenceCathedral);
ORVO_REFERENCE_BENCHMARK(BM_ReferenceFlowers);
ORVO_REFERENCE_BENCHMARK(BM_ReferenceCubeStormer);
ORVO_REFERENCE_BENCHMARK(BM_ReferenceOutro);

} // namespace
