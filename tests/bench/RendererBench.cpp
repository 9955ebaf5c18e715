// Frames of the deferred pipeline on the test scene at two sizes: time per
// frame, per step of the frame (GL timer queries) and heap allocations per
// frame, next to a bare clear-and-swap frame of the same size.

#include "gpu/Device.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/DeferredScenePart.h"
#include "app/ContentCatalogue.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scenes/cylinderworld/CylinderWorld.h"
#include "support/GLTestContext.h"
#include "support/HeapCount.h"
#include "support/RendererScene.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace corvane;
using namespace orvo;

// The context these benchmarks draw in, made current for each of them and
// given back afterwards, so that other benchmarks keep theirs.
class RendererContext {
public:
    RendererContext()
    {
        previousWindow_ = SDL_GL_GetCurrentWindow();
        previousContext_ = SDL_GL_GetCurrentContext();
        if (!context_) {
            window_ = std::make_unique<orvo::test::GLTestContext>(1024, 768);
            if (!window_->ok())
                std::abort();
            context_ = SDL_GL_GetCurrentContext();
        }
        SDL_GL_MakeCurrent(window_->window(), context_);
    }
    ~RendererContext()
    {
        if (previousContext_)
            SDL_GL_MakeCurrent(previousWindow_, previousContext_);
    }
    void swap() { window_->swap(); }

private:
    static inline std::unique_ptr<orvo::test::GLTestContext> window_;
    static inline SDL_GLContext context_ = nullptr;
    SDL_Window* previousWindow_ = nullptr;
    SDL_GLContext previousContext_ = nullptr;
};

const char* const kStepNames[17] = {
    "",           "camera",  "view_volume", "light_vertices", "geometry", "downsample", "shadow_maps",
    "lights",     "light_hook", "shadows",  "glows",          "glow_hook", "streaks",   "mipmaps",
    "occlusion",  "composition", "final_hook",
};

// Times every step of a frame with one GL_TIME_ELAPSED query each.
class StepTimer : public FrameProfiler {
public:
    StepTimer() { glGenQueries(17, queries_); }
    ~StepTimer() override { glDeleteQueries(17, queries_); }

    void beginStep(int32_t step) override
    {
        if (current_)
            glEndQuery(GL_TIME_ELAPSED);
        glBeginQuery(GL_TIME_ELAPSED, queries_[step]);
        current_ = step;
    }
    void endFrame() override
    {
        glEndQuery(GL_TIME_ELAPSED);
        current_ = 0;
    }
    // Adds the finished frame's times (nanoseconds) to the totals.
    void collect()
    {
        for (int s = 1; s <= 16; ++s) {
            GLuint64 ns = 0;
            glGetQueryObjectui64v(queries_[s], GL_QUERY_RESULT, &ns);
            totals_[s] += static_cast<double>(ns);
        }
    }
    double total(int step) const { return totals_[step]; }

private:
    GLuint queries_[17] = {};
    double totals_[17] = {};
    int32_t current_ = 0;
};

void destroyRegistries()
{
    for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
        ResourceRegistry::destroyInstance(r);
}

// Times frames of a part that is initialised and ready: two warm-up
// frames, then one frame per iteration, with the time of every step and
// the allocations inside frames as counters.
void measureFrames(benchmark::State& state, DeferredScenePart& part, Ref<Device>& device, RendererContext& context,
                   int width, int height, float firstBeat = 0.0f, float beatStep = 0.05f)
{
    const bool timed = GLEW_ARB_timer_query || GLEW_VERSION_3_3;
    StepTimer timer;
    if (timed)
        part.setProfiler(&timer);

    float beat = firstBeat;
    double updateSeconds = 0.0; // the scene-graph update: controllers, particles, streaming
    auto frame = [&] {
        device->resetState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        const auto updateStart = std::chrono::steady_clock::now();
        part.update(beat);
        updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - updateStart).count();
        part.render(device, beat);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        context.swap();
        glFinish();
        beat += beatStep;
    };
    frame(); // programs reach the driver's shader cache
    frame();
    if (timed)
        timer.collect(); // discarded with the warm-up: totals restart below
    StepTimer measured;
    if (timed)
        part.setProfiler(&measured);

    // Allocations inside frames only: all of them (the GL driver's too) and
    // those of the program's own code.
    long allocations = 0, ownAllocations = 0;
    updateSeconds = 0.0;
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
    state.counters["update_cpu_ms"] = updateSeconds / frames * 1.0e3;
    if (timed)
        for (int s = 1; s <= 16; ++s)
            state.counters[std::string(kStepNames[s]) + "_ms"] = measured.total(s) / frames / 1.0e6;
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + (timed ? "" : " (no timer queries)"));

    part.setProfiler(nullptr);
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
    measureFrames(state, *part, device, context, width, height);
    part.reset();
    device.reset();
    destroyRegistries();
}
BENCHMARK(BM_DeferredFrame)->Args({640, 360})->Args({1024, 768})->Iterations(20)->Unit(benchmark::kMillisecond);

// The Cylinder world from the generated content, over its busiest stretch
// (a wave of cylinders with their flashes and flares, walls, cubes, sparks).
void BM_CylinderWorldFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    RendererContext context;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(ORVO_BIN_DIR);
    std::string error;
    Perlin::create();
    if (!createRendererResources(width, height) || !loadTextureCatalogue(&error) || !loadModelCatalogue(&error)) {
        state.SkipWithError(("the content could not be loaded: " + error).c_str());
        destroyRegistries();
        std::filesystem::current_path(previous);
        return;
    }
    Ref<Device> device = makeRef<Device>();
    glBlendFunc(GL_ONE, GL_ONE);
    Ref<CylinderWorld> part = makeRef<CylinderWorld>();
    if (part->init())
        measureFrames(state, *part, device, context, width, height, 136.0f, 0.1f);
    else
        state.SkipWithError("the Cylinder world did not initialise");
    part.reset();
    device.reset();
    destroyRegistries();
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_CylinderWorldFrame)->Args({640, 360})->Iterations(20)->Unit(benchmark::kMillisecond);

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
