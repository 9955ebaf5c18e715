#pragma once

#include "renderer/FrameSteps.h"

#include <string>
#include <vector>

namespace orvo {

// A scene of the timeline as the report names it.
struct BenchmarkScene {
    std::string name;
    float start = 0.0f, end = 0.0f;
};

// One measured frame of a benchmark run.
struct BenchmarkFrame {
    float beat = 0.0f;
    int scene = -1;          // index into BenchmarkReport::scenes; -1 outside every scene
    double frameMs = 0.0;    // wall time from this frame's start to the next one's
    // Processor time the whole process (the driver's threads included)
    // spent over the same span: on a machine shared with other work it
    // grows far less than the wall time does.
    double cpuMs = 0.0;
    double updateMs = 0.0;   // CPU: the parts' update
    double streamingMs = 0.0; // CPU: inside buffer mappings
    long allocations = 0;    // of our own code, when counted
    double stepMs[kFrameStepCount + 1] = {}; // GPU time per pipeline step, when timed
};

// What a scene's frames add up to.
struct BenchmarkSceneSummary {
    BenchmarkScene scene;
    int frames = 0;
    double medianMs = 0.0, p95Ms = 0.0, worstMs = 0.0, meanMs = 0.0;
    double medianCpuMs = 0.0;
    // The median as a multiple of each reference frame (0 when unknown).
    double timesClearSwap = 0.0, timesGBufferPass = 0.0;
    // The median processor time as a multiple of the G-buffer pass frame's.
    double cpuTimesGBufferPass = 0.0;
    // Means per frame.
    double updateMs = 0.0, streamingMs = 0.0, allocations = 0.0;
    double stepMs[kFrameStepCount + 1] = {};
};

// The figures of one benchmark run, and their table and JSON forms.
struct BenchmarkReport {
    int width = 0, height = 0;
    double fps = 0.0;
    float fromBeat = 0.0f, toBeat = 0.0f;
    std::string renderer; // GL_RENDERER and GL_VERSION
    std::string machine;  // processor and system
    std::string loadAverage; // /proc/loadavg's first three figures, before and after
    bool offscreen = false;
    bool gpuTimed = false;
    bool allocationsCounted = false;
    // Medians of the reference frames: a clear and a swap, and a frame that
    // adds one full-screen pass writing every G-buffer target. They are
    // measured in batches spread over the run (before the first scene,
    // between scenes and after the last), so that they see the machine the
    // scenes saw; each batch's own median is kept too, to show how far the
    // reference drifted during the run.
    double clearSwapMs = 0.0, gBufferPassMs = 0.0;
    // The processor time of the G-buffer pass frame, its median likewise.
    double gBufferPassCpuMs = 0.0;
    int referenceFrames = 0; // of each kind, all batches together
    std::vector<double> gBufferPassBatchMs;
    std::vector<BenchmarkScene> scenes;
    std::vector<BenchmarkFrame> frames;

    // One summary per scene that has frames, in the order of scenes.
    std::vector<BenchmarkSceneSummary> summarise() const;
    // The tables printed at the end of a run.
    std::string table() const;
    std::string json() const;
};

// The median of the values (the mean of the middle two for an even count);
// 0 for none.
double median(std::vector<double> values);
// The nearest-rank percentile (0 < p ≤ 100): the smallest value with at
// least p percent of the values at or below it; 0 for none.
double percentile(std::vector<double> values, double p);

} // namespace orvo
