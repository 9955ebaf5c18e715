// Frames of the deferred pipeline on the test scene at two sizes: time per
// frame, per step of the frame (GL timer queries) and heap allocations per
// frame, next to a bare clear-and-swap frame of the same size.

#include "bench/FrameTiming.h"
#include "gpu/Device.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/DeferredScenePart.h"
#include "renderer/RenderTargets.h"
#include "support/HeapCount.h"
#include "support/RendererScene.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace corvane;
using namespace orvo;

using orvo::bench::kStepNames;
using orvo::bench::RendererContext;
using orvo::bench::StepTimer;

void destroyRegistries()
{
    for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
        ResourceRegistry::destroyInstance(r);
}

void BM_DeferredFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    RendererContext context;
    if (!createRendererResources(width, height)) {
        state.SkipWithError("the renderer's resources could not be created");
        destroyRegistries();
        return;
    }
    orvo::test::registerPipelineTextures();
    Ref<Device> device = makeRef<Device>();
    glBlendFunc(GL_ONE, GL_ONE); // the baseline the shell sets up with its device
    Ref<orvo::test::TestScenePart> part = new orvo::test::TestScenePart();
    if (!part->init()) {
        state.SkipWithError("the test scene did not initialise");
        return;
    }
    const bool timed = GLEW_ARB_timer_query || GLEW_VERSION_3_3;
    StepTimer timer;
    if (timed)
        part->setProfiler(&timer);

    float beat = 0.0f;
    auto frame = [&] {
        device->resetState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        part->update(beat);
        part->render(device, beat);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        context.swap();
        glFinish();
        beat += 0.05f;
    };
    frame(); // programs reach the driver's shader cache
    frame();
    if (timed)
        timer.collect(); // discarded with the warm-up: totals restart below
    StepTimer measured;
    if (timed)
        part->setProfiler(&measured);

    // Allocations inside frames only: all of them (the GL driver's too) and
    // those of the program's own code.
    long allocations = 0, ownAllocations = 0;
    for (auto _ : state) {
        const long all = orvo::test::heapAllocations(), own = orvo::test::programHeapAllocations();
        frame();
        allocations += orvo::test::heapAllocations() - all;
        ownAllocations += orvo::test::programHeapAllocations() - own;
        if (timed)
            measured.collect();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["own_allocs_per_frame"] = static_cast<double>(ownAllocations) / frames;
    if (timed)
        for (int s = 1; s <= 16; ++s)
            state.counters[std::string(kStepNames[s]) + "_ms"] = measured.total(s) / frames / 1.0e6;
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + (timed ? "" : " (no timer queries)"));

    part->setProfiler(nullptr);
    part.reset();
    device.reset();
    destroyRegistries();
}
BENCHMARK(BM_DeferredFrame)->Args({640, 360})->Args({1024, 768})->Iterations(20)->Unit(benchmark::kMillisecond);

// The shell's least possible frame: clear and swap.
void BM_ClearAndSwapFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    RendererContext context;
    glViewport(0, 0, width, height);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        context.swap();
        glFinish();
    }
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(BM_ClearAndSwapFrame)->Args({640, 360})->Args({1024, 768})->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
