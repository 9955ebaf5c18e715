#pragma once

// The frame loop of the scene benchmarks: the shell's per-frame reset and
// baseline around a part's update and render, timed per pipeline step, with
// the CPU time of update and the allocations inside frames.

#include "app/ContentCatalogue.h"
#include "bench/FrameTiming.h"
#include "gpu/Device.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "loaders/ResourceRegistry.h"
#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace orvo::bench {

using namespace corvane;
using test::RendererContext;
using test::StepTimer;
using test::kStepNames;

// Drops every registry's objects.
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

// A scene of the demo on the generated content tree: the renderer's
// resources at the benchmark's size (state.range(0) x state.range(1)), the
// texture and model catalogues and the part built from its scene file,
// its simulations starting at firstBeat (the first beat of its range on the
// demo's timeline), for body(context, device, part); the benchmark is
// skipped with the reason when something does not load.
template <class Scene, class Body>
void withScene(benchmark::State& state, const char* name, float firstBeat, Body body)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    RendererContext context;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(ORVO_BIN_DIR);
    std::string error;
    Perlin::create();
    bool ready = createRendererResources(width, height) && loadTextureCatalogue(&error) && loadModelCatalogue(&error);
    Ref<Device> device = makeRef<Device>();
    Ref<Scene> part = makeRef<Scene>();
    part->setFirstBeat(firstBeat);
    ready = ready && part->init();
    std::filesystem::current_path(previous);
    if (ready)
        body(context, *device, *part);
    else
        state.SkipWithError((std::string(name) + " could not be loaded: " + error).c_str());
    part.reset();
    device.reset();
    destroyRegistries();
}

// The part's frames over [beat, wrap), timed by timeFrames.
template <class Scene>
void timeScene(benchmark::State& state, const char* name, float firstBeat, float beat, float step, float wrap)
{
    withScene<Scene>(state, name, firstBeat, [&](RendererContext& context, Device& device, DeferredScenePart& part) {
        timeFrames(state, context, device, part, beat, step, wrap);
    });
}

} // namespace orvo::bench
