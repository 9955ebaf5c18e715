/*
 * BenchContext shares one GL window and context among all instances through static members,
 * created by the first instance; each instance restores whichever context was current before it.
 * StepTimer owns one GL_TIME_ELAPSED query per frame step and adds their results into totals.
 */
#include "support/FrameTiming.h"

#include <cstdlib>

namespace orvo::test {

BenchContext::BenchContext()
{
    previousWindow_ = SDL_GL_GetCurrentWindow();
    previousContext_ = SDL_GL_GetCurrentContext();
    if (!context_) {
        window_ = std::make_unique<GLTestContext>(1024, 768);
        // Benchmarks cannot run without a context, so a failed creation aborts the process.
        if (!window_->ok())
            std::abort();
        // Read after GLTestContext has made its own context current.
        context_ = SDL_GL_GetCurrentContext();
    }
    SDL_GL_MakeCurrent(window_->window(), context_);
}

BenchContext::~BenchContext()
{
    if (previousContext_)
        SDL_GL_MakeCurrent(previousWindow_, previousContext_);
}

void BenchContext::swap()
{
    window_->swap();
}

const char* const kFrameStepNames[17] = {
    "",           "camera",  "view_volume", "light_vertices", "geometry", "downsample", "shadow_maps",
    "lights",     "light_hook", "shadows",  "glows",          "glow_hook", "streaks",   "mipmaps",
    "occlusion",  "composition", "final_hook",
};

StepTimer::StepTimer()
{
    glGenQueries(17, queries_);
}

StepTimer::~StepTimer()
{
    glDeleteQueries(17, queries_);
}

void StepTimer::beginStep(int32_t step)
{
    // current_ 0 means no query is open. GL allows only one active time-elapsed query, so the
    // previous step's query is ended first.
    if (current_)
        glEndQuery(GL_TIME_ELAPSED);
    glBeginQuery(GL_TIME_ELAPSED, queries_[step]);
    current_ = step;
}

void StepTimer::endFrame()
{
    glEndQuery(GL_TIME_ELAPSED);
    current_ = 0;
}

void StepTimer::collect()
{
    // Slot 0 is unused. GL_QUERY_RESULT waits until each result is available.
    for (int s = 1; s <= 16; ++s) {
        GLuint64 ns = 0;
        glGetQueryObjectui64v(queries_[s], GL_QUERY_RESULT, &ns);
        totals_[s] += static_cast<double>(ns);
    }
}

} // namespace orvo::test
