#pragma once

// The score of Orvo's soundtrack: sections, chords, and every note and hit,
// in beats (140 per minute, 4 per bar). The music renderer plays it; the
// scene writers read the same events to time motion (a hammer key on every
// hammer hit, a cylinder on a crash, a cut on a section change), so that
// picture and sound agree by construction.

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen::score {

constexpr double kBeatsPerMinute = 140.0;
constexpr int kBeatsPerBar = 4;
constexpr double kSecondsPerBeat = 60.0 / kBeatsPerMinute; // 3/7
constexpr double kSongBeats = 632.0;

// Scene files store seconds: seconds = beat * 3 / 7.
inline double beatToSeconds(double beat) { return beat * kSecondsPerBeat; }
inline double secondsToBeat(double seconds) { return seconds / kSecondsPerBeat; }

// One lane per instrument of the arrangement.
enum class Part : uint8_t {
    Kick,
    Snare,
    Clap,
    ClosedHat,
    OpenHat,
    Tom,
    Crash,
    Metal,   // struck metal: hammer strikes, chain releases
    Impact,  // section hits
    Riser,   // noise sweeps leading into a downbeat (length = sweep)
    Chuff,   // pistons, relays
    Zap,     // electric crackle
    Tick,    // mechanical clicks
    Bass,
    Pad,
    Arp,
    Lead,
    Stab,
    Choir,
    Bell,
    Buzz,    // electric bass and the rising steps of the electric chair
    Count
};
constexpr int kPartCount = static_cast<int>(Part::Count);
const char* partName(Part part);

struct Event {
    double beat = 0.0;
    double length = 0.25;  // beats the note is held (the sound may ring on)
    Part part = Part::Kick;
    float note = 60.0f;    // MIDI note
    float velocity = 1.0f; // 0..1
    int tag = -1;          // which object the hit belongs to (hammer, burst, step...), or -1
};

struct Section {
    std::string scene;     // "Cube world", "Cylinder world", ...
    double start = 0.0, end = 0.0;
};

struct Accent {
    double beat = 0.0;
    float strength = 1.0f; // 0..1
    std::string what;
};

struct RiserSpan {
    double start = 0.0, end = 0.0; // the sweep peaks at end
};

struct Chord {
    double beat = 0.0, length = 4.0;
    int root = 2;                   // pitch class, 0 = C
    bool minor = true;
    std::vector<int> tones() const; // pitch classes: root, third, fifth
};

// Within [start, end) the rhythm section replays slices of `slice` beats
// taken from the start of each beat (the picture's stutter).
struct StutterSpan {
    double start = 0.0, end = 0.0, slice = 0.25;
};

enum class Lane : uint8_t {
    Brightness,    // filter opening of pads and arpeggios, in octaves
    HallDecay,     // long reverb decay, seconds
    DelayFeedback, // echo feedback, 0..1
    Count
};

class Score {
public:
    // Beats of music; the renderer lets the sound decay for tailSeconds after.
    double lengthBeats() const { return lengthBeats_; }
    double tailSeconds() const { return tailSeconds_; }

    const std::vector<Section>& sections() const { return sections_; }
    const Section* sectionAt(double beat) const;
    // Bar starts in [from, to).
    std::vector<double> bars(double from = 0.0, double to = kSongBeats) const;

    // All events, sorted by beat (then by part).
    const std::vector<Event>& events() const { return events_; }
    // Events of one part with from <= beat < to.
    std::vector<Event> hits(Part part, double from = 0.0, double to = 1e9) const;
    std::vector<double> hitBeats(Part part, double from = 0.0, double to = 1e9) const;

    const std::vector<Accent>& accents() const { return accents_; }
    const std::vector<RiserSpan>& risers() const { return risers_; }
    const std::vector<Chord>& chords() const { return chords_; }
    const Chord* chordAt(double beat) const;
    const std::vector<StutterSpan>& stutters() const { return stutters_; }
    // Piecewise-linear automation value at a beat.
    float automation(Lane lane, double beat) const;

    // --- building ---
    void setLength(double beats, double tailSeconds)
    {
        lengthBeats_ = beats;
        tailSeconds_ = tailSeconds;
    }
    void addSection(const std::string& scene, double start, double end) { sections_.push_back({scene, start, end}); }
    void add(const Event& e) { events_.push_back(e); }
    void addAccent(double beat, float strength, const std::string& what) { accents_.push_back({beat, strength, what}); }
    void addRiser(double start, double end) { risers_.push_back({start, end}); }
    void addChord(const Chord& c) { chords_.push_back(c); }
    void addStutter(const StutterSpan& s) { stutters_.push_back(s); }
    void addPoint(Lane lane, double beat, float value);
    // Sorts the events; call once after building.
    void finish();

private:
    double lengthBeats_ = kSongBeats;
    double tailSeconds_ = 5.0;
    std::vector<Section> sections_;
    std::vector<Event> events_;
    std::vector<Accent> accents_;
    std::vector<RiserSpan> risers_;
    std::vector<Chord> chords_;
    std::vector<StutterSpan> stutters_;
    std::vector<std::pair<double, float>> lanes_[static_cast<int>(Lane::Count)];
};

// The soundtrack ("Orvo_final.mp3"), built once.
const Score& soundtrack();
// The loading tune ("LoadingBar.mp3"): one loop of calm music in the same
// key; it is meant to repeat seamlessly.
const Score& loadingTune();

} // namespace contentgen::score
