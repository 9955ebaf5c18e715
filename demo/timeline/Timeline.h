#pragma once

#include "core/Ref.h"
#include "timeline/Part.h"

#include <list>

namespace orvo {

struct TimelineEntry {
    float start;
    float end;
    corvane::Ref<Part> part;

    // Half-open: start ≤ beat < end.
    bool activeAt(float beat) const { return start <= beat && beat < end; }
};

// Told around each active part's update and render, for measuring them.
class TimelineObserver {
public:
    virtual ~TimelineObserver() = default;
    virtual void beforeUpdate(Part& part) = 0;
    virtual void afterUpdate(Part& part) = 0;
};

// Which parts are drawn at which beat. A process-wide singleton, created on
// first use and destroyed explicitly at unload.
class Timeline {
public:
    static Timeline& instance();
    static void destroy();
    static bool exists();

    // Inserts before the first entry whose start lies strictly after the new
    // entry's end (compared in double precision), or at the back. Tells the
    // part its first beat.
    void add(const corvane::Ref<Part>& part, float start, float end);
    // init of every part in list order; false at the first failure.
    bool initAll();
    // update then render of every active part in list order; true when at
    // least one part was active. An observer, when given, is told around
    // each update.
    bool render(corvane::Ref<corvane::Device>& device, float beat, TimelineObserver* observer = nullptr);

    const std::list<TimelineEntry>& entries() const { return entries_; }
    // The largest end of all entries (0 when empty).
    float lastEnd() const;

private:
    Timeline() = default;
    std::list<TimelineEntry> entries_;
};

} // namespace orvo
