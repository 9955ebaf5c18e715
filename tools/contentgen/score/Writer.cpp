/*
 * Turns musical figures into timed events on a Score. hit() fills one Event and adds it, and every
 * other method is a loop over beats that calls hit(). progression() stores chords in the score,
 * and pad(), arp() and bass() read them back through chords() and chordAt(), so a range needs its
 * progression written before those parts are written over it. Each loop stops at `to - 1e-9` so
 * that a beat which floating-point stepping leaves just short of `to` does not add one step too
 * many.
 */
#include "score/Writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace contentgen::score {

namespace {

// Lowest note of pitch class pc at or above `lowest`.
int placeAbove(int pc, int lowest)
{
    // The double modulo keeps a negative difference in 0..11. For pc 2 and lowest 57, (2 - 57) %
    // 12 is -7, which becomes 5, giving 62.
    int n = lowest + ((pc - lowest) % 12 + 12) % 12;
    return n;
}

// 'X' gives 1 and a digit d gives d/9, so '5' is about 0.56. Any other character, such as '-',
// gives 0, which the callers treat as a rest.
float stepVelocity(char c)
{
    if (c == 'X')
        return 1.0f;
    if (c >= '1' && c <= '9')
        return (c - '0') / 9.0f;
    return 0.0f;
}

} // namespace

void Writer::hit(Part part, double beat, float velocity, float note, double length, int tag)
{
    Event e;
    e.beat = beat;
    e.length = length;
    e.part = part;
    e.note = note;
    e.velocity = velocity;
    e.tag = tag;
    s_.add(e);
}

void Writer::pattern(Part part, double from, double to, const char* steps, float velocity, float note,
                     double stepBeats, double length)
{
    const size_t count = std::strlen(steps);
    // An empty string would make the modulo below divide by zero.
    if (count == 0)
        return;
    size_t i = 0;
    // The step index wraps on its own, so the string repeats however long the range is: "X---"
    // with quarter-beat steps over [0, 4) hits at beats 0, 1, 2 and 3.
    for (double b = from; b < to - 1e-9; b += stepBeats, i = (i + 1) % count) {
        float v = stepVelocity(steps[i]);
        if (v > 0.0f)
            hit(part, b, velocity * v, note, length);
    }
}

void Writer::progression(double from, double to, std::initializer_list<Chord> list, double beatsPerChord)
{
    auto it = list.begin();
    for (double b = from; b < to - 1e-9; b += beatsPerChord) {
        Chord c = *it;
        c.beat = b;
        // The last chord is cut at `to`: from 0 to 10 with 4 beats per chord gives chords at 0, 4
        // and 8, the last one 2 beats long.
        c.length = std::min(beatsPerChord, to - b);
        s_.addChord(c);
        if (++it == list.end())
            it = list.begin();
    }
}

void Writer::pad(Part part, double from, double to, float velocity, int lowest, bool withBass)
{
    for (const Chord& c : s_.chords()) {
        if (c.beat < from - 1e-9 || c.beat >= to)
            continue;
        double length = std::min(c.length, to - c.beat);
        for (int pc : c.tones())
            hit(part, c.beat, velocity, static_cast<float>(placeAbove(pc, lowest)), length);
        if (withBass)
            hit(part, c.beat, velocity * 0.8f, static_cast<float>(placeAbove(c.root, lowest - 12)), length);
    }
}

void Writer::arp(Part part, double from, double to, float velocity, double step, int lowest, double length)
{
    // kOrder picks among the six notes built below (three chord tones, then the same three an
    // octave up) and repeats every 16 steps. kAccent weights the velocity in a cycle of four
    // steps.
    static const int kOrder[16] = {0, 2, 4, 1, 3, 5, 4, 2, 0, 2, 4, 1, 5, 3, 4, 2};
    static const float kAccent[4] = {1.0f, 0.7f, 0.85f, 0.7f};
    int i = 0;
    // i advances on every step, even where no chord sounds, so the order and accents stay tied to
    // the step position counted from `from`.
    for (double b = from; b < to - 1e-9; b += step, ++i) {
        const Chord* c = s_.chordAt(b);
        if (!c)
            continue;
        std::vector<int> t = c->tones();
        int root = placeAbove(c->root, lowest);
        int notes[6] = {root, placeAbove(t[1], root), placeAbove(t[2], root), 0, 0, 0};
        for (int k = 0; k < 3; ++k)
            notes[k + 3] = notes[k] + 12;
        hit(part, b, velocity * kAccent[i % 4], static_cast<float>(notes[kOrder[i % 16]]), length);
    }
}

void Writer::bass(Part part, double from, double to, const char* steps, float velocity, int octaveShift,
                  double stepBeats, double length)
{
    const size_t count = std::strlen(steps);
    size_t i = 0;
    for (double b = from; b < to - 1e-9; b += stepBeats, i = (i + 1) % count) {
        float v = stepVelocity(steps[i]);
        const Chord* c = s_.chordAt(b);
        if (v <= 0.0f || !c)
            continue;
        // For a root of 0..11 the note lands in 33..44: root 10 gives 46, which drops to 34.
        // octaveShift then moves it by whole octaves.
        int note = 36 + c->root;
        if (note > 44)
            note -= 12;
        hit(part, b, velocity * v, static_cast<float>(note + 12 * octaveShift), length);
    }
}

void Writer::melody(Part part, double at, const std::vector<MelodyNote>& notes, float velocity, int transpose)
{
    for (const MelodyNote& n : notes)
        hit(part, at + n.beat, velocity, static_cast<float>(n.note + transpose), n.length);
}

void Writer::roll(Part part, double from, double to, double step, float v0, float v1, float note)
{
    double span = to - from;
    for (double b = from; b < to - 1e-9; b += step) {
        // x runs from 0 up to but not including 1, so the last hit stays below v1: from 0 to 1 in
        // steps of 0.25 gives x = 0, 0.25, 0.5 and 0.75.
        double x = (b - from) / span;
        hit(part, b, static_cast<float>(v0 + (v1 - v0) * x), note, step * 0.8);
    }
}

void Writer::riser(double from, double to, float velocity)
{
    hit(Part::Riser, from, velocity, 48.0f, to - from);
    s_.addRiser(from, to);
}

} // namespace contentgen::score
