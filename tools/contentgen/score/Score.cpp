/*
 * Answers the Score's queries and finishes its build: part names, chord tones, the section, chord
 * and bar starts at a beat, one part's events in a range, and piecewise-linear automation.
 * Builders append sections, events, chords and points in any order. finish() then sorts events,
 * accents, risers, chords and every automation lane by beat, and automation() depends on that
 * order.
 */
#include "score/Score.h"

#include <algorithm>
#include <cmath>

namespace contentgen::score {

const char* partName(Part part)
{
    static const char* const kNames[kPartCount] = {
        "kick", "snare", "clap", "closed hat", "open hat", "tom",  "crash", "metal", "impact", "riser", "chuff",
        "zap",  "tick",  "bass", "pad",        "arp",      "lead", "stab",  "choir", "bell",   "buzz"};
    int i = static_cast<int>(part);
    // A value outside the enum gives "?".
    return i >= 0 && i < kPartCount ? kNames[i] : "?";
}

std::vector<int> Chord::tones() const
{
    // The third is 3 semitones above the root when minor, 4 when major, and the fifth is 7, each
    // wrapped mod 12; root 10 minor gives {10, 1, 5}.
    return {root, (root + (minor ? 3 : 4)) % 12, (root + 7) % 12};
}

const Section* Score::sectionAt(double beat) const
{
    // The first section in stored order whose half-open range holds the beat wins; a beat in a gap
    // gives nullptr.
    for (const Section& s : sections_)
        if (beat >= s.start && beat < s.end)
            return &s;
    return nullptr;
}

std::vector<double> Score::bars(double from, double to) const
{
    std::vector<double> out;
    // Rounds up to a bar start: from 5 gives 8, 12, 16 and on, stopping at to or the score length,
    // whichever comes first.
    double first = std::ceil(from / kBeatsPerBar) * kBeatsPerBar;
    for (double b = first; b < to && b < lengthBeats_; b += kBeatsPerBar)
        out.push_back(b);
    return out;
}

std::vector<Event> Score::hits(Part part, double from, double to) const
{
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.part == part && e.beat >= from && e.beat < to)
            out.push_back(e);
    return out;
}

std::vector<double> Score::hitBeats(Part part, double from, double to) const
{
    std::vector<double> out;
    for (const Event& e : hits(part, from, to))
        out.push_back(e.beat);
    return out;
}

const Chord* Score::chordAt(double beat) const
{
    const Chord* found = nullptr;
    for (const Chord& c : chords_)
        if (c.beat <= beat + 1e-9 && beat < c.beat + c.length)
            found = &c;
    return found;
}

void Score::addPoint(Lane lane, double beat, float value)
{
    lanes_[static_cast<int>(lane)].push_back({beat, value});
}

float Score::automation(Lane lane, double beat) const
{
    const auto& points = lanes_[static_cast<int>(lane)];
    // A lane with no points uses a fixed default.
    if (points.empty()) {
        switch (lane) {
        case Lane::HallDecay:
            return 3.5f;
        case Lane::DelayFeedback:
            return 0.35f;
        default:
            return 0.0f;
        }
    }
    if (beat <= points.front().first)
        return points.front().second;
    for (size_t i = 1; i < points.size(); ++i) {
        if (beat < points[i].first) {
            const auto& a = points[i - 1];
            const auto& b = points[i];
            // Points (0, -2.6) and (32, -1.6) at beat 16 give t = 0.5 and -2.1; past the last
            // point its value holds.
            double t = (beat - a.first) / (b.first - a.first);
            return static_cast<float>(a.second + (b.second - a.second) * t);
        }
    }
    return points.back().second;
}

void Score::finish()
{
    // Stable, so events with the same beat and part keep the order they were added in.
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
        if (a.beat != b.beat)
            return a.beat < b.beat;
        return a.part < b.part;
    });
    std::sort(accents_.begin(), accents_.end(), [](const Accent& a, const Accent& b) { return a.beat < b.beat; });
    std::sort(risers_.begin(), risers_.end(), [](const RiserSpan& a, const RiserSpan& b) { return a.start < b.start; });
    std::stable_sort(chords_.begin(), chords_.end(), [](const Chord& a, const Chord& b) { return a.beat < b.beat; });
    for (auto& lane : lanes_)
        std::stable_sort(lane.begin(), lane.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

} // namespace contentgen::score
