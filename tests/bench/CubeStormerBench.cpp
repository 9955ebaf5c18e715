// Frames of the cube stormer at 640 x 360 from the generated content: time
// per frame and per pipeline step (GL timer queries), CPU time of the
// update walk (controllers, 10 worms, 1,024 burst particles) and heap
// allocations per frame. Played at 60 frames per second from beat 499, so
// that the bursts and the worms are in the frames. Compare with
// BM_ClearAndSwapFrame.

#include "FrameTiming.h"

#include "app/ContentCatalogue.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scenes/cubestormer/CubeStormer.h"
#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using namespace corvane;
using namespace orvo;

void BM_CubeStormerFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    test::RendererContext context;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(ORVO_BIN_DIR); // content/ lies beside the executables
    std::string error;
    Perlin::create();
    const bool loaded
        = createRendererResources(width, height) && loadTextureCatalogue(&error) && loadModelCatalogue(&error);
    Ref<CubeStormer> part = new CubeStormer();
    Ref<Device> device = makeRef<Device>();
    glBlendFunc(GL_ONE, GL_ONE); // the shell's baseline
    if (!loaded || !part->init()) {
        state.SkipWithError(("the cube stormer did not load " + error).c_str());
    } else {
        test::StepTimer timer;
        const bool timed = GLEW_ARB_timer_query || GLEW_VERSION_3_3;
        float beat = 499.0f;
        double updateNs = 0.0;
        auto frame = [&] {
            const auto start = std::chrono::steady_clock::now();
            part->update(beat);
            updateNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            test::drawShellFrame(device, *part, beat);
            context.swap();
            glFinish();
            beat += 140.0f / 3600.0f;
        };
        frame(); // programs reach the driver's shader cache
        frame();
        updateNs = 0.0;
        if (timed)
            part->setProfiler(&timer);
        long allocations = 0;
        for (auto _ : state) {
            const long own = test::programHeapAllocations();
            frame();
            allocations += test::programHeapAllocations() - own;
            if (timed)
                timer.collect();
        }
        const double frames = static_cast<double>(state.iterations());
        state.counters["own_allocs_per_frame"] = static_cast<double>(allocations) / frames;
        state.counters["update_cpu_ms"] = updateNs / frames / 1.0e6;
        state.counters["lights"] = static_cast<double>(part->lights().size());
        if (timed)
            for (int s = 1; s <= 16; ++s)
                state.counters[std::string(test::kStepNames[s]) + "_ms"] = timer.total(s) / frames / 1.0e6;
        state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + (timed ? "" : " (no timer queries)"));
        part->setProfiler(nullptr);
    }
    part.reset();
    device.reset();
    for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
        ResourceRegistry::destroyInstance(r);
    Perlin::destroy();
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_CubeStormerFrame)->Args({640, 360})->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
