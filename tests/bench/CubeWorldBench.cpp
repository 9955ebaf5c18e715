// The Cube world's frame at 640 x 360 from the generated content: time per
// frame and per step of the frame (GL timer queries), the CPU time of its
// update walk (controllers, clouds and their upload), and heap allocations
// per frame. Compare with BM_ClearAndSwapFrame of the same size.

#include "app/ContentCatalogue.h"
#include "FrameTiming.h"
#include "gpu/Device.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scenes/cubeworld/CubeWorld.h"
#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using namespace corvane;
using namespace orvo;
using orvo::cubeworld::CubeWorld;

void BM_CubeWorldFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    test::RendererContext context;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(ORVO_BIN_DIR); // the generated content
    std::string error;
    const bool loaded = createRendererResources(width, height) && loadTextureCatalogue(&error) &&
                        loadModelCatalogue(&error);
    Perlin::create();
    Ref<Device> device = makeRef<Device>();
    glBlendFunc(GL_ONE, GL_ONE); // the baseline the shell sets up with its device
    Ref<CubeWorld> part = makeRef<CubeWorld>();
    if (!loaded || !part->init()) {
        state.SkipWithError(("the Cube world could not be loaded " + error).c_str());
    } else {
        const bool timed = GLEW_ARB_timer_query || GLEW_VERSION_3_3;
        test::StepTimer warmup;
        if (timed)
            part->setProfiler(&warmup);
        float beat = 40.0f;
        double updateSeconds = 0.0;
        auto frame = [&] {
            device->resetState();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            const auto start = std::chrono::steady_clock::now();
            part->update(beat);
            updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            part->render(device, beat);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            context.swap();
            glFinish();
            // Through the crosses, the flower and the road, a beat per frame.
            beat += 1.0f;
            if (beat >= 128.0f)
                beat -= 96.0f;
        };
        frame(); // programs reach the driver's shader cache
        frame();
        if (timed)
            warmup.collect();
        test::StepTimer measured;
        if (timed)
            part->setProfiler(&measured);
        updateSeconds = 0.0;
        long allocations = 0, ownAllocations = 0;
        for (auto _ : state) {
            const long all = test::heapAllocations(), own = test::programHeapAllocations();
            frame();
            allocations += test::heapAllocations() - all;
            ownAllocations += test::programHeapAllocations() - own;
            if (timed)
                measured.collect();
        }
        const double frames = static_cast<double>(state.iterations());
        state.counters["update_ms"] = updateSeconds / frames * 1.0e3;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
        state.counters["own_allocs_per_frame"] = static_cast<double>(ownAllocations) / frames;
        if (timed)
            for (int s = 1; s <= 16; ++s)
                state.counters[std::string(test::kStepNames[s]) + "_ms"] = measured.total(s) / frames / 1.0e6;
        state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + (timed ? "" : " (no timer queries)"));
        part->setProfiler(nullptr);
        part->release();
    }
    part.reset();
    device.reset();
    for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
        ResourceRegistry::destroyInstance(r);
    Perlin::destroy();
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_CubeWorldFrame)->Args({640, 360})->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
