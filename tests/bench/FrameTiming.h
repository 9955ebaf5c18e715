#pragma once

// What the frame benchmarks share: the GL context they draw in, the timer
// of the pipeline's steps (the one orvo --benchmark uses) and the shell's
// frame.

#include "benchmark/StepTimer.h"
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

using orvo::StepTimer;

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
