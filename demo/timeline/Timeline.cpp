/*
 * Keeps the demo's parts as a list of beat ranges inside a process-wide instance created lazily.
 * Parts are added, then initialised once through initAll. Each frame, render updates and draws
 * every part whose half-open range holds the beat, and lastEnd gives the demo's length.
 */
#include "timeline/Timeline.h"

#include "gpu/GLErrorLog.h"

namespace orvo {

namespace {
Timeline* g_timeline = nullptr;
}

Timeline& Timeline::instance()
{
    // Created on first call; after destroy the next call makes a fresh, empty timeline.
    if (!g_timeline)
        g_timeline = new Timeline();
    return *g_timeline;
}

void Timeline::destroy()
{
    delete g_timeline;
    g_timeline = nullptr;
}

bool Timeline::exists() { return g_timeline != nullptr; }

void Timeline::add(const corvane::Ref<Part>& part, float start, float end)
{
    auto it = entries_.begin();
    // Example: with entries starting at 0, 8 and 16 and a new entry ending at 12, the walk passes
    // 0 and 8 (neither starts after 12) and inserts before 16.
    while (it != entries_.end() && !(static_cast<double>(it->start) > static_cast<double>(end)))
        ++it;
    if (part)
        part->setFirstBeat(start);
    entries_.insert(it, TimelineEntry{start, end, part});
}

bool Timeline::initAll()
{
    for (TimelineEntry& e : entries_)
        if (!e.part->init())
            return false;
    return true;
}

bool Timeline::render(corvane::Ref<corvane::Device>& device, float beat, TimelineObserver* observer)
{
    int active = 0;
    for (TimelineEntry& e : entries_) {
        if (!e.activeAt(beat))
            continue;
        corvane::GLErrorLog::setPass("part update");
        if (observer)
            observer->beforeUpdate(*e.part);
        e.part->update(beat);
        if (observer)
            observer->afterUpdate(*e.part);
        corvane::GLErrorLog::setPass("part render");
        e.part->render(device, beat);
        ++active;
    }
    return active > 0;
}

float Timeline::lastEnd() const
{
    float end = 0.0f;
    for (const TimelineEntry& e : entries_)
        if (e.end > end)
            end = e.end;
    return end;
}

} // namespace orvo
