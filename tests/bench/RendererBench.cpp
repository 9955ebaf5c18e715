// Frames of the deferred pipeline on the test scene at two sizes: time per
// frame, per step of the frame (GL timer queries) and heap allocations per
// frame, next to a bare clear-and-swap frame of the same size.

#include "bench/FrameTiming.h"
#include "gpu/Device.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/DeferredScenePart.h"
#include "renderer/RenderTargets.h"
#include "support/GLTestContext.h"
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
using namespace orvo::bench;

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
    timeFrames(state, context, *device, *part, 0.0f, 0.05f);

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
