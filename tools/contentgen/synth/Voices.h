#pragma once

// Sound sources: one Voice per sounding note or drum hit. A voice adds its
// output into a stereo block and says when it has fallen silent. Instruments
// turn a NoteOn into a voice with their own patch settings.

#include "synth/Dsp.h"

#include <array>
#include <memory>

namespace contentgen::synth {

struct NoteOn {
    float note = 60.0f;       // MIDI note number (fractions allowed)
    float velocity = 1.0f;    // 0..1
    int gateSamples = 4410;   // how long the key is held
    float pan = 0.0f;         // -1 left .. 1 right
    float brightness = 0.0f;  // filter offset in octaves (automation)
    uint32_t seed = 1;        // per-note random seed
};

class Voice {
public:
    virtual ~Voice() = default;
    // Adds n frames into left/right. Returns false once the voice is silent
    // for good (it is then dropped).
    virtual bool render(float* left, float* right, int n) = 0;
};

class Instrument {
public:
    virtual ~Instrument() = default;
    virtual std::unique_ptr<Voice> start(const NoteOn& note) const = 0;
};

// --- Subtractive synthesiser -------------------------------------------------

enum class FilterMode : uint8_t { LowPass, BandPass, HighPass };

struct OscSpec {
    Wave wave = Wave::Saw;
    float semitones = 0.0f;  // offset from the note
    float detuneCents = 0.0f;
    float level = 0.0f;      // 0 disables the oscillator
    float pan = 0.0f;        // stereo placement relative to the note's pan
};

struct SubtractivePatch {
    std::array<OscSpec, 4> osc{};
    float noise = 0.0f;             // white noise level
    FilterMode filter = FilterMode::LowPass;
    float cutoffHz = 2000.0f;
    float resonance = 0.2f;
    float keyTrack = 0.5f;          // 1 = cutoff follows pitch fully
    float filterEnvOctaves = 0.0f;  // filter envelope depth
    float fAttack = 0.001f, fDecay = 0.3f, fSustain = 0.0f, fRelease = 0.3f;
    float aAttack = 0.002f, aDecay = 0.3f, aSustain = 1.0f, aRelease = 0.2f;
    float drive = 0.0f;             // pre-filter saturation (0 = clean)
    float vibratoHz = 0.0f, vibratoCents = 0.0f, vibratoDelay = 0.3f;
    float glideFromSemis = 0.0f;    // start this far off and slide to the note
    float glideTime = 0.05f;
    float level = 0.3f;
    float velocityToCutoff = 1.0f;  // octaves of cutoff per unit velocity below 1
};

class SubtractiveInstrument : public Instrument {
public:
    explicit SubtractiveInstrument(const SubtractivePatch& patch) : patch_(patch) {}
    std::unique_ptr<Voice> start(const NoteOn& note) const override;
    const SubtractivePatch& patch() const { return patch_; }

private:
    SubtractivePatch patch_;
};

// --- Two-operator FM (bells, plucks, metallic and electric tones) -----------

struct FmPatch {
    float ratio = 1.0f;          // modulator frequency / carrier frequency
    float fixedModHz = 0.0f;     // when > 0, the modulator ignores the note
    float index = 2.0f;          // peak modulation index
    float indexDecay = 0.5f;     // seconds for the index to fall by 60 dB
    float indexSustain = 0.0f;   // fraction of the index kept
    float feedback = 0.0f;       // modulator self-feedback
    float attack = 0.001f, decay = 1.0f, sustain = 0.0f, release = 0.3f;
    float second = 0.0f;         // level of a second carrier an octave up
    float detuneCents = 0.0f;    // stereo detune between the two channels
    float level = 0.3f;
};

class FmInstrument : public Instrument {
public:
    explicit FmInstrument(const FmPatch& patch) : patch_(patch) {}
    std::unique_ptr<Voice> start(const NoteOn& note) const override;

private:
    FmPatch patch_;
};

// --- Drums and effects sounds ------------------------------------------------

// The drum kinds all take their tuning from NoteOn::note where that makes
// sense and their strength from NoteOn::velocity.
enum class DrumKind : uint8_t {
    Kick,
    Snare,
    Clap,
    ClosedHat,
    OpenHat,
    Tom,
    Crash,
    Metal,   // anvil-like struck metal (inharmonic modes)
    Impact,  // low boom with a noise burst, for section hits
    Riser,   // noise sweep rising over the gate
    Chuff,   // short pneumatic burst (pistons)
    Zap,     // electric crackle
    Tick,    // tiny mechanical click
};

struct DrumPatch {
    DrumKind kind = DrumKind::Kick;
    float decay = 0.4f;   // main decay time in seconds
    float tone = 0.5f;    // kind-specific brightness
    float level = 0.5f;
};

class DrumInstrument : public Instrument {
public:
    explicit DrumInstrument(const DrumPatch& patch) : patch_(patch) {}
    std::unique_ptr<Voice> start(const NoteOn& note) const override;

private:
    DrumPatch patch_;
};

// --- Choir: sawtooth and breath through vowel formants ----------------------

struct ChoirPatch {
    float attack = 0.6f, release = 1.5f;
    float vowelF1 = 700.0f, vowelF2 = 1150.0f, vowelF3 = 2800.0f;
    float breath = 0.08f;
    float level = 0.3f;
};

class ChoirInstrument : public Instrument {
public:
    explicit ChoirInstrument(const ChoirPatch& patch) : patch_(patch) {}
    std::unique_ptr<Voice> start(const NoteOn& note) const override;

private:
    ChoirPatch patch_;
};

} // namespace contentgen::synth
