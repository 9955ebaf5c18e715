#pragma once

#include "renderer/DeferredScenePart.h"
#include "support/GLTestContext.h"

#include <GL/glew.h>

#include <memory>

namespace orvo::test {

// A GL context for benchmarks (1024 x 768), made once and made current for
// each benchmark that takes one, the previous context given back
// afterwards, so that other benchmarks keep theirs.
class BenchContext {
public:
    BenchContext();
    ~BenchContext();
    BenchContext(const BenchContext&) = delete;
    BenchContext& operator=(const BenchContext&) = delete;
    void swap();

private:
    static inline std::unique_ptr<GLTestContext> window_;
    static inline SDL_GLContext context_ = nullptr;
    SDL_Window* previousWindow_ = nullptr;
    SDL_GLContext previousContext_ = nullptr;
};

// The names of a frame's steps 1 to 16, as counters name them.
extern const char* const kFrameStepNames[17];

// Times every step of a scene part's frame with one GL_TIME_ELAPSED query
// each and adds finished frames up.
class StepTimer : public FrameProfiler {
public:
    StepTimer();
    ~StepTimer() override;
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;

    void beginStep(int32_t step) override;
    void endFrame() override;
    // Adds the finished frame's times (nanoseconds) to the totals.
    void collect();
    double total(int step) const { return totals_[step]; }

    // Whether the driver has timer queries.
    static bool available() { return GLEW_ARB_timer_query || GLEW_VERSION_3_3; }

private:
    GLuint queries_[17] = {};
    double totals_[17] = {};
    int32_t current_ = 0;
};

} // namespace orvo::test
