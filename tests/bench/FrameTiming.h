#pragma once

// What the frame benchmarks share: the GL context they draw in and a timer
// of the pipeline's steps.

#include "renderer/DeferredScenePart.h"
#include "support/GLTestContext.h"

#include <GL/glew.h>

#include <cstdlib>
#include <memory>

namespace orvo::test {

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

inline constexpr const auto& kStepNames = kFrameStepNames;

// Times every step of a frame with one GL_TIME_ELAPSED query each.
class StepTimer : public orvo::FrameProfiler {
public:
    StepTimer() { glGenQueries(17, queries_); }
    ~StepTimer() override { glDeleteQueries(17, queries_); }

    // Whether the driver has timer queries.
    static bool available() { return GLEW_ARB_timer_query || GLEW_VERSION_3_3; }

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

// Draws the part's frame as the shell does: the device reset, the buffers
// cleared, the part rendered, the shell's baseline put back.
inline void drawShellFrame(corvane::Ref<corvane::Device>& device, DeferredScenePart& part, float beat)
{
    device->resetState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    part.render(device, beat);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
}

} // namespace orvo::test
