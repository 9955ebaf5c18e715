#pragma once

#include <string>
#include <vector>

namespace orvo::test {

// One entry of the timeline the demo builds: the part's class name without
// its namespaces ("Cathedral", "Overlay") and its beat range.
struct DemoTimelineEntry {
    std::string part;
    float start = 0.0f;
    float end = 0.0f;
};

// The entries of the timeline exactly as orvo builds it (its own
// buildTimeline), in timeline order. The parts are constructed but not
// initialised: no window, GL context or content is needed. The timeline
// singleton is empty again on return.
std::vector<DemoTimelineEntry> demoTimeline();

} // namespace orvo::test
