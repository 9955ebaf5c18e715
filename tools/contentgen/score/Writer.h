#pragma once

// Helpers that write the arrangement into a Score: step patterns, chord
// progressions and the parts that follow them (pad, arpeggio, bass), melodies.

#include "score/Score.h"

#include <initializer_list>
#include <vector>

namespace contentgen::score {

// Chords of the key (D minor) by name.
namespace chords {
const Chord Dm{0, 4, 2, true};
const Chord Gm{0, 4, 7, true};
const Chord Bb{0, 4, 10, false};
const Chord F{0, 4, 5, false};
const Chord C{0, 4, 0, false};
const Chord A{0, 4, 9, false};
} // namespace chords

struct MelodyNote {
    double beat;   // from the start of the phrase
    double length;
    int note;      // MIDI
};

class Writer {
public:
    explicit Writer(Score& score) : s_(score) {}

    void hit(Part part, double beat, float velocity, float note = 60.0f, double length = 0.25, int tag = -1);

    // Steps of `stepBeats` each, repeated over [from, to): '-' is a rest,
    // '1'..'9' a hit at that many ninths of `velocity`, 'X' a full hit.
    void pattern(Part part, double from, double to, const char* steps, float velocity, float note = 60.0f,
                 double stepBeats = 0.25, double length = 0.2);

    // Chords one after another from `from`, each `beatsPerChord` long,
    // cycling through the list until `to`.
    void progression(double from, double to, std::initializer_list<Chord> list, double beatsPerChord = 4.0);

    // Sustained chords of the progression.
    void pad(Part part, double from, double to, float velocity, int lowest = 57, bool withBass = true);
    // Sixteenth (or `step`) arpeggio over the current chord.
    void arp(Part part, double from, double to, float velocity, double step = 0.25, int lowest = 62,
             double length = 0.2);
    // Bass on the chord roots in a step pattern (same syntax as pattern()).
    void bass(Part part, double from, double to, const char* steps, float velocity, int octaveShift = 0,
              double stepBeats = 0.25, double length = 0.22);
    void melody(Part part, double at, const std::vector<MelodyNote>& notes, float velocity, int transpose = 0);
    // Repeated hits from v0 to v1 in velocity.
    void roll(Part part, double from, double to, double step, float v0, float v1, float note = 60.0f);
    void riser(double from, double to, float velocity);

    Score& score() { return s_; }

private:
    Score& s_;
};

} // namespace contentgen::score
