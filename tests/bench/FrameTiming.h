#pragma once

// What the frame benchmarks share: a GL context of their own, per-step GL
// timer queries for the deferred pipeline's frame, and the registries'
// teardown.

#include "loaders/ResourceRegistry.h"
#include "renderer/DeferredScenePart.h"
#include "gpu/Device.h"
#include "support/GLTestContext.h"
#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace orvo::bench {

using namespace corvane;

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

inline const char* const kStepNames[17] = {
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

inline void destroyRegistries()
{
    for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
        ResourceRegistry::destroyInstance(r);
}

// Times the part's frames at beats from `beat` on, `step` apart: two
// warm-up frames (programs reach the driver's shader cache), then one frame
// per iteration, each with the shell's per-frame reset and baseline, the
// part's update and render and a swap. Reports per-step GL times, the CPU
// time of update, and the allocations inside frames: all of them (the GL
// driver's too) and those of the program's own code. `wrap`, when above
// `beat`, sends the beat back to its start on reaching it.
inline void timeFrames(benchmark::State& state, RendererContext& context, Device& device, DeferredScenePart& part,
                       float beat, float step, float wrap = 0.0f)
{
    const float first = beat;
    double updateSeconds = 0.0;
    Ref<Device> deviceRef(&device);
    auto frame = [&] {
        device.resetState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        const auto t0 = std::chrono::steady_clock::now();
        part.update(beat);
        updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        part.render(deviceRef, beat);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        context.swap();
        glFinish();
        beat += step;
        if (wrap > first && beat >= wrap)
            beat = first;
    };
    const bool timed = GLEW_ARB_timer_query || GLEW_VERSION_3_3;
    StepTimer warmUp;
    if (timed)
        part.setProfiler(&warmUp);
    frame();
    frame();
    if (timed)
        warmUp.collect(); // discarded: totals restart below
    StepTimer measured;
    if (timed)
        part.setProfiler(&measured);
    updateSeconds = 0.0;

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
    state.counters["update_ms"] = updateSeconds / frames * 1.0e3;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["own_allocs_per_frame"] = static_cast<double>(ownAllocations) / frames;
    if (timed)
        for (int s = 1; s <= 16; ++s)
            state.counters[std::string(kStepNames[s]) + "_ms"] = measured.total(s) / frames / 1.0e6;
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) +
                   (timed ? "" : " (no timer queries)"));
    part.setProfiler(nullptr);
}

} // namespace orvo::bench
