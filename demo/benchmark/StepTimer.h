#pragma once

#include "renderer/DeferredScenePart.h"

#include <GL/glew.h>

#include <cstdint>

namespace orvo {

// Times every step of a deferred frame on the GPU with one GL_TIME_ELAPSED
// query each. Hand it to a part with setProfiler, render the frame, then
// call collect(), which waits for the frame's results and adds them to the
// totals. Needs a current GL context with timer queries (available()) for
// its whole life.
class StepTimer : public FrameProfiler {
public:
    StepTimer();
    ~StepTimer() override;
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;

    // Whether the driver has timer queries.
    static bool available();

    void beginStep(int32_t step) override;
    void endFrame() override;

    // Reads the last frame's times (steps the frame did not run count 0) and
    // adds them to the totals. Does nothing when no frame has run since the
    // last call.
    void collect();
    // Nanoseconds of a step (1 to kFrameStepCount) in the last collected
    // frame, and summed over all collected frames.
    double last(int step) const { return last_[step]; }
    double total(int step) const { return totals_[step]; }

private:
    GLuint queries_[kFrameStepCount + 1] = {};
    double last_[kFrameStepCount + 1] = {};
    double totals_[kFrameStepCount + 1] = {};
    uint32_t begun_ = 0; // bit s: step s has a result waiting
    int32_t current_ = 0;
};

} // namespace orvo
