/*
 * Keeps a file-level nesting count and start time so overlapping mappings are timed once, adding
 * each outermost map-to-unmap span to a running total.
 */
#include "gpu/StreamClock.h"

#include <chrono>

namespace corvane {

namespace {
using Clock = std::chrono::steady_clock;
int32_t open = 0;
Clock::time_point openedAt;
double total = 0.0;
} // namespace

void StreamClock::setEnabled(bool enabled)
{
    enabled_ = enabled;
    open = 0;
}

double StreamClock::seconds() { return total; }

void StreamClock::mapping()
{
    if (!enabled_)
        return;
    if (open++ == 0)
        openedAt = Clock::now();
}

void StreamClock::unmapped()
{
    // An unmatched unmap, e.g. after setEnabled cleared the count, is ignored.
    if (!enabled_ || open == 0)
        return;
    if (--open == 0)
        total += std::chrono::duration<double>(Clock::now() - openedAt).count();
}

} // namespace corvane
