/*
 * Keeps one GL_TIME_ELAPSED query per step at indices 1 to kFrameStepCount, with index 0 unused.
 * Only one elapsed query can be active at a time, so each beginStep() ends the running one, and a
 * bit per step in begun_ tells collect() which queries to wait on.
 */
#include "benchmark/StepTimer.h"

namespace orvo {

StepTimer::StepTimer() { glGenQueries(kFrameStepCount + 1, queries_); }

StepTimer::~StepTimer()
{
    if (current_)
        glEndQuery(GL_TIME_ELAPSED);
    glDeleteQueries(kFrameStepCount + 1, queries_);
}

bool StepTimer::available() { return GLEW_ARB_timer_query || GLEW_VERSION_3_3; }

void StepTimer::beginStep(int32_t step)
{
    if (step < 1 || step > kFrameStepCount)
        return;
    if (current_)
        glEndQuery(GL_TIME_ELAPSED);
    // A step that runs twice in a frame (it should not) keeps its last run.
    glBeginQuery(GL_TIME_ELAPSED, queries_[step]);
    begun_ |= 1u << step;
    current_ = step;
}

void StepTimer::endFrame()
{
    if (current_)
        glEndQuery(GL_TIME_ELAPSED);
    current_ = 0;
}

void StepTimer::collect()
{
    if (current_)
        endFrame(); // a frame cut short
    if (!begun_)
        return;
    for (int s = 1; s <= kFrameStepCount; ++s) {
        GLuint64 ns = 0;
        // A step that was not begun stays at 0 rather than reading a query with no result.
        if (begun_ & (1u << s))
            glGetQueryObjectui64v(queries_[s], GL_QUERY_RESULT, &ns);
        last_[s] = static_cast<double>(ns);
        totals_[s] += last_[s];
    }
    begun_ = 0;
}

} // namespace orvo
