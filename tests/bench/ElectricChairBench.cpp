// The Electric chair's frame at 640 x 360 with its real content, beat by
// beat through the scene: time per frame and per step of the frame (GL
// timer queries), the CPU time of the update walk (controllers, particles,
// worms streaming into their buffers) and allocations per frame. Compare
// with BM_ClearAndSwapFrame at the same size.

#include "app/ContentCatalogue.h"
#include "gpu/Device.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scenes/electricchair/ElectricChair.h"
#include "FrameTiming.h"
#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <string>

namespace {

using namespace corvane;
using namespace orvo;

void BM_ElectricChairFrame(benchmark::State& state)
{
    const int width = 640, height = 360;
    test::RendererContext context;
    auto cleanUp = [] {
        for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
    };
    std::string error;
    const std::string root = std::string(ORVO_BIN_DIR) + "/";
    if (!createRendererResources(width, height) || !loadTextureCatalogue(root + kTextureDirectory, kTextureCatalogue, &error) ||
        !loadModelCatalogue(root + kModelDirectory, kModelCatalogue, &error)) {
        state.SkipWithError(("the content did not load: " + error).c_str());
        cleanUp();
        return;
    }
    Perlin::create();
    Ref<Device> device = makeRef<Device>();
    glBlendFunc(GL_ONE, GL_ONE);
    Ref<electricchair::ElectricChair> part = makeRef<electricchair::ElectricChair>();
    if (!part->init()) {
        state.SkipWithError("the scene did not build");
        cleanUp();
        return;
    }
    const bool timed = test::StepTimer::available();
    test::StepTimer warmUp, measured;
    part->setProfiler(timed ? &warmUp : nullptr);

    float beat = 256.0f;
    double updateSeconds = 0.0;
    auto frame = [&] {
        device->resetState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        const auto t0 = std::chrono::steady_clock::now();
        part->update(beat);
        updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        part->render(device, beat);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        context.swap();
        glFinish();
        // Through the whole scene, a frame every 0.8 beat, and round again.
        beat += 0.8f;
        if (beat >= 336.0f)
            beat -= 80.0f;
    };
    frame();
    frame();
    if (timed) {
        warmUp.collect();
        part->setProfiler(&measured);
    }
    updateSeconds = 0.0;
    long ownAllocations = 0;
    for (auto _ : state) {
        const long own = test::programHeapAllocations();
        frame();
        ownAllocations += test::programHeapAllocations() - own;
        if (timed)
            measured.collect();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["update_ms"] = updateSeconds / frames * 1.0e3;
    state.counters["own_allocs_per_frame"] = static_cast<double>(ownAllocations) / frames;
    if (timed)
        for (int s = 1; s <= 16; ++s)
            state.counters[std::string(test::kStepNames[s]) + "_ms"] = measured.total(s) / frames / 1.0e6;
    state.SetLabel("640x360" + std::string(timed ? "" : " (no timer queries)"));

    part->setProfiler(nullptr);
    part->release();
    part.reset();
    device.reset();
    cleanUp();
}
BENCHMARK(BM_ElectricChairFrame)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
