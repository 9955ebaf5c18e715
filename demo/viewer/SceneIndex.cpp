/*
 * Builds a list of named scenes from a timeline's entries and answers lookups on it by name, by
 * number or by beat. The constructor drops every entry whose range takes in some other entry's
 * whole range, and every entry without a part. It names each remaining entry after its part's
 * demangled, unqualified class name, then sorts the list by start. find, at, previousStart and
 * nextStart all scan that sorted vector, so their answers depend on that order.
 */
#include "viewer/SceneIndex.h"

#include "timeline/Timeline.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace orvo {

namespace {

// Each byte goes through unsigned char so that bytes above 127 never reach tolower as negative
// values; multibyte characters are folded byte by byte.
std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string formatBeat(float beat)
{
    char text[32];
    // %g prints the shortest form: 16.0 gives "16" and 2.5 gives "2.5".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(beat));
    return text;
}

} // namespace

SceneIndex::SceneIndex(const Timeline& timeline)
{
    const auto& entries = timeline.entries();
    for (const TimelineEntry& e : entries) {
        // With entries [0,64) and [0,128), the second takes in the first and becomes a layer. Two
        // entries with identical ranges take in each other, so both are dropped.
        bool layer = std::any_of(entries.begin(), entries.end(), [&](const TimelineEntry& other) {
            return &other != &e && e.start <= other.start && other.end <= e.end;
        });
        if (!layer && e.part) {
            const Part& part = *e.part;
            scenes_.push_back(Scene{className(typeid(part).name()), e.start, e.end});
        }
    }
    // A stable sort keeps timeline order among equal starts, so scene numbers do not shuffle
    // between runs.
    std::stable_sort(scenes_.begin(), scenes_.end(), [](const Scene& a, const Scene& b) { return a.start < b.start; });
}

SceneIndex::SceneIndex(std::vector<Scene> scenes) : scenes_(std::move(scenes)) {}

std::string SceneIndex::className(const char* mangledName)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence free as the deleter; on a non-zero status
    // the raw name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangledName;
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

const SceneIndex::Scene* SceneIndex::find(const std::string& nameOrNumber, std::string* error) const
{
    std::string wanted = lower(nameOrNumber);
    for (const Scene& s : scenes_)
        if (lower(s.name) == wanted)
            return &s;
    // Only plain digits reach strtoul, so "-1" or " 2" are rejected. Because names are tried
    // first, a scene whose name is "2" wins over scene number 2.
    if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        errno = 0;
        unsigned long n = std::strtoul(wanted.c_str(), nullptr, 10);
        // errno catches overflow. Numbers count from 1: "3" with five scenes returns scenes_[2].
        if (errno == 0 && n >= 1 && n <= scenes_.size())
            return &scenes_[n - 1];
    }
    if (error) {
        *error = "no scene '" + nameOrNumber + "'; the scenes are:";
        for (size_t i = 0; i < scenes_.size(); ++i)
            *error += "\n  " + std::to_string(i + 1) + "  " + scenes_[i].name + " (beats " +
                      formatBeat(scenes_[i].start) + " to " + formatBeat(scenes_[i].end) + ")";
        if (scenes_.empty())
            *error += " (none)";
    }
    return nullptr;
}

const SceneIndex::Scene* SceneIndex::at(float beat) const
{
    // Ranges are half-open, so a beat equal to a scene's end belongs to the next scene; where
    // scenes overlap, the earliest start wins.
    for (const Scene& s : scenes_)
        if (s.start <= beat && beat < s.end)
            return &s;
    return nullptr;
}

float SceneIndex::previousStart(float beat) const
{
    // The last scene that starts before the one playing now.
    float result = scenes_.empty() ? 0.0f : scenes_.front().start;
    const Scene* current = at(beat);
    float limit = current ? current->start : beat;
    for (const Scene& s : scenes_)
        if (s.start < limit)
            result = s.start;
    return result;
}

float SceneIndex::nextStart(float beat) const
{
    // The first start strictly after the beat; this relies on the sort done in the constructor.
    for (const Scene& s : scenes_)
        if (s.start > beat)
            return s.start;
    return -1.0f;
}

} // namespace orvo
