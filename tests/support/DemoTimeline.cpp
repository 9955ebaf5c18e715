/*
 * Lists the demo's timeline by calling its buildTimeline through a subclass, records each part's
 * RTTI class name and beat range, then destroys the timeline singleton.
 */
#include "support/DemoTimeline.h"

#include "app/ApplicationTest.h"
#include "timeline/Timeline.h"
#include "viewer/SceneIndex.h"

#include <typeinfo>

namespace orvo::test {

namespace {

// Reaches the demo's own buildTimeline.
class TimelineOnly : public ApplicationTest {
public:
    bool build() { return buildTimeline(); }
};

} // namespace

std::vector<DemoTimelineEntry> demoTimeline()
{
    std::vector<DemoTimelineEntry> entries;
    {
        TimelineOnly app;
        if (app.build())
            for (const TimelineEntry& e : Timeline::instance().entries()) {
                const Part& part = *e.part;
                entries.push_back({SceneIndex::className(typeid(part).name()), e.start, e.end});
            }
    }
    // Runs whether or not building succeeded, so the singleton is always cleared.
    Timeline::destroy();
    return entries;
}

} // namespace orvo::test
