#pragma once

#include "benchmark/BenchmarkReport.h"
#include "benchmark/StepTimer.h"
#include "core/Ref.h"
#include "gpu/Device.h"
#include "gpu/Framebuffer.h"
#include "gpu/Program.h"
#include "timeline/Timeline.h"
#include "viewer/SceneIndex.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvo {

class RenderProgress;

// What a benchmark run renders and where its figures go.
struct BenchmarkSettings {
    int width = 640, height = 360;
    double fps = 60.0;     // frames per second of music: the beat step is 140 / (60 × fps)
    float fromBeat = 0.0f;
    float toBeat = 0.0f;   // exclusive
    std::string outFile;   // JSON, when not empty
};

// Whether the file can be written (made, or replaced), tried before the run
// so that a wrong path fails at once; false with one line saying why. A file
// made for the trial is removed again.
bool checkWritable(const std::string& path, std::string* error);

// orvo --benchmark: renders the demo's frames at a fixed beat step as fast
// as they come, into an offscreen framebuffer that stands in for the window
// where the driver allows, and measures each frame: its wall time (from one
// frame's start to the next, the swap and a glFinish included), GPU time per
// pipeline step, CPU time of the parts' update and of buffer streaming, the
// processor time of the whole process, and the allocations of our own code. Before the first measured frame it draws
// one untimed frame of every scene in range (the driver compiles its shader
// variants there). Two reference frames at the same size, a clear and a
// swap, and a clear, one full-screen pass writing every G-buffer target and
// a swap, are measured in turn in batches: before the first frame, wherever
// the scene changes and after the last frame; the report gives the median
// of all of them, so that a reference frame sees the machine as the scenes
// did rather than as it was at the start.
//
// The application drives it: start() once after loading, then per frame
// nextFrame() for the beat, the shell's frame with observer() handed to the
// timeline, and the swap; when nextFrame() says the run is over, finish().
class BenchmarkRun : public TimelineObserver {
public:
    // The shell's frame at a beat (device reset, clear, timeline with the
    // observer, baseline), and the swap.
    using DrawFrame = std::function<void(float beat, TimelineObserver* observer)>;
    using Present = std::function<void()>;

    BenchmarkRun(BenchmarkSettings settings, const SceneIndex& scenes, DrawFrame draw, Present present);
    ~BenchmarkRun() override;

    // Makes the offscreen target and the timers; false with the reason.
    bool start(const corvane::Ref<corvane::Device>& device, std::string* error);
    // Ends the frame before (if any) and gives the next frame's beat; false
    // when every frame has been measured.
    bool nextFrame(float* beat);
    TimelineObserver* observer() { return this; }
    // Prints the tables to standard output and writes the JSON file; false
    // with the reason when the file cannot be written.
    bool finish(std::string* error);

    uint64_t plannedFrames() const;
    double beatOfFrame(uint64_t k) const;
    const BenchmarkReport& report() const { return report_; }
    // Whether the frames go to an offscreen framebuffer (rather than the window).
    bool offscreen() const { return static_cast<bool>(standIn_); }

    void beforeUpdate(Part& part) override;
    void afterUpdate(Part& part) override;

private:
    using Clock = std::chrono::steady_clock;

    void warmUp();
    // One batch of both reference frames, taken in turn.
    void measureReferences();
    void drawGBufferPass();
    void beginMeasuredFrame();
    void endMeasuredFrame(Clock::time_point now);
    void attachTimer(StepTimer* timer);

    BenchmarkSettings settings_;
    const SceneIndex& scenes_;
    DrawFrame draw_;
    Present present_;
    corvane::Ref<corvane::Device> device_;
    corvane::Ref<corvane::Framebuffer> standIn_;
    corvane::Ref<corvane::Framebuffer> gBuffer_;
    corvane::Ref<corvane::Program> gBufferFill_;
    std::unique_ptr<StepTimer> timer_;
    std::unique_ptr<RenderProgress> progress_;
    BenchmarkReport report_;

    bool started_ = false;
    uint64_t next_ = 0; // the next frame to render
    int lastScene_ = -2; // of the frame measured last; -2 before the first
    std::vector<double> clearSwapTimes_, gBufferPassTimes_, gBufferPassCpuTimes_;
    bool frameOpen_ = false;
    BenchmarkFrame frame_;
    Clock::time_point frameStart_;
    Clock::time_point updateStart_;
    double streamingAtStart_ = 0.0;
    long allocationsAtStart_ = 0;
    double cpuAtStart_ = 0.0;
};

} // namespace orvo
