// The synthesiser's parts: voices that start without clicks and end, a
// band-limited oscillator, the true-peak limiter and the stutter.

#include "synth/Master.h"
#include "synth/Mixer.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace contentgen::synth;

namespace {

// Renders one voice until it ends (or `maxFrames`), mono sum.
std::vector<float> renderVoice(const Instrument& instrument, const NoteOn& note, size_t maxFrames, bool* ended)
{
    std::unique_ptr<Voice> v = instrument.start(note);
    std::vector<float> out;
    float l[64], r[64];
    *ended = false;
    while (out.size() < maxFrames) {
        std::fill(l, l + 64, 0.0f);
        std::fill(r, r + 64, 0.0f);
        bool alive = v->render(l, r, 64);
        for (int i = 0; i < 64; ++i)
            out.push_back(0.5f * (l[i] + r[i]));
        if (!alive) {
            *ended = true;
            break;
        }
    }
    return out;
}

// Magnitude of the component at `hz` (single-bin DFT).
double magnitudeAt(const std::vector<float>& x, double hz)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        double p = 2.0 * M_PI * hz * i / kSampleRate;
        re += x[i] * std::cos(p);
        im += x[i] * std::sin(p);
    }
    return 2.0 * std::sqrt(re * re + im * im) / x.size();
}

} // namespace

TEST(SynthVoices, EveryDrumSoundsFiniteAndEnds)
{
    for (int k = 0; k <= static_cast<int>(DrumKind::Tick); ++k) {
        DrumInstrument drum(DrumPatch{static_cast<DrumKind>(k), 0.5f, 0.5f, 0.8f});
        NoteOn note;
        note.note = 45.0f;
        note.gateSamples = kSampleRate / 2;
        bool ended = false;
        std::vector<float> x = renderVoice(drum, note, 10 * kSampleRate, &ended);
        EXPECT_TRUE(ended) << "drum kind " << k;
        float peak = 0.0f;
        for (float v : x) {
            ASSERT_TRUE(std::isfinite(v)) << "drum kind " << k;
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_GT(peak, 0.01f) << "drum kind " << k << " is silent";
        EXPECT_LT(peak, 2.0f) << "drum kind " << k;
    }
}

TEST(SynthVoices, NotesStartAndStopWithoutClicks)
{
    SubtractivePatch p;
    p.osc[0] = {Wave::Saw, 0.0f, 0.0f, 1.0f, 0.0f};
    p.cutoffHz = 8000.0f;
    p.aAttack = 0.0f; // the envelope still ramps over a millisecond
    p.aRelease = 0.0f;
    p.level = 1.0f;
    SubtractiveInstrument synth(p);
    NoteOn note;
    note.note = 57.0f;
    note.gateSamples = 4410;
    bool ended = false;
    std::vector<float> x = renderVoice(synth, note, kSampleRate, &ended);
    ASSERT_TRUE(ended);
    // No jump larger than the waveform's own steps at the start or the end.
    EXPECT_LT(std::fabs(x[0]), 0.05f);
    EXPECT_LT(std::fabs(x.back()), 0.01f);
    float maxStepEdges = 0.0f;
    for (size_t i = 1; i < 40; ++i)
        maxStepEdges = std::max(maxStepEdges, std::fabs(x[i] - x[i - 1]));
    for (size_t i = 4410; i + 1 < x.size(); ++i)
        maxStepEdges = std::max(maxStepEdges, std::fabs(x[i + 1] - x[i]));
    EXPECT_LT(maxStepEdges, 0.1f);
}

TEST(SynthVoices, SawtoothIsBandLimited)
{
    // A high saw (D7, 2349 Hz, above the highest note of the music): its
    // harmonics above Nyquist must not fold back as loud tones between the
    // harmonics.
    SubtractivePatch p;
    p.osc[0] = {Wave::Saw, 0.0f, 0.0f, 1.0f, 0.0f};
    p.cutoffHz = 20000.0f;
    p.keyTrack = 0.0f;
    p.aAttack = 0.001f;
    p.level = 1.0f;
    SubtractiveInstrument synth(p);
    NoteOn note;
    note.note = 98.0f;
    note.gateSamples = kSampleRate;
    bool ended = false;
    std::vector<float> x = renderVoice(synth, note, kSampleRate / 2, &ended);
    x.erase(x.begin(), x.begin() + 2048);
    x.resize(16384);
    const double f0 = midiToHz(98.0f);
    double fundamental = magnitudeAt(x, f0);
    // The strongest foldover products of a naive saw land here (44100 - k*3520).
    double worst = 0.0;
    for (int k = 10; k <= 18; ++k) {
        double alias = std::fabs(44100.0 - k * f0);
        worst = std::max(worst, magnitudeAt(x, alias));
    }
    EXPECT_LT(20.0 * std::log10(worst / fundamental), -30.0);
}

TEST(SynthMaster, LimiterHoldsTheTruePeakAndHitsTheLoudness)
{
    // A loud, peaky signal: a 1 kHz tone with bursts far above it.
    StereoTrack t;
    const size_t n = 20 * kSampleRate;
    t.left.resize(n);
    t.right.resize(n);
    for (size_t i = 0; i < n; ++i) {
        float burst = (i % 22050) < 800 ? 4.0f : 1.0f;
        float v = 0.3f * burst * std::sin(2.0f * kPi * 997.0f * i / kSampleRate);
        t.left[i] = v;
        t.right[i] = 0.8f * v;
    }
    MasterReport r = masterTrack(t, -14.0, -2.0);
    EXPECT_NEAR(r.outputLufs, -14.0, 0.2);
    ebur128_state* st = ebur128_init(2, kSampleRate, EBUR128_MODE_TRUE_PEAK);
    std::vector<float> inter(2 * n);
    for (size_t i = 0; i < n; ++i) {
        inter[2 * i] = t.left[i];
        inter[2 * i + 1] = t.right[i];
    }
    ebur128_add_frames_float(st, inter.data(), n);
    double peak = 0.0;
    ebur128_true_peak(st, 0, &peak);
    ebur128_destroy(&st);
    EXPECT_LE(20.0 * std::log10(peak), -1.9);
}

TEST(SynthMixer, StutterRepeatsSlicesOfTheRhythmBus)
{
    // A steady rising ramp of clicks through a rhythm channel; inside the
    // stutter span the output repeats its first slice.
    Mixer::Settings settings;
    Mixer mixer(settings);
    Channel c;
    c.instrument = std::make_unique<DrumInstrument>(DrumPatch{DrumKind::Tick, 0.01f, 0.5f, 0.5f});
    c.rhythm = true;
    int ch = mixer.addChannel(std::move(c));
    for (int k = 0; k < 40; ++k) {
        NoteOn note;
        note.note = 100.0f;
        note.velocity = 0.2f + 0.02f * k;
        mixer.addNote(ch, k * 1000, note);
    }
    Stutter st;
    st.start = 20000;
    st.end = 30000;
    st.period = 10000;
    st.slice = 2500;
    mixer.addStutter(st);
    StereoTrack t = mixer.render(40000);
    // Away from the slice edges the second, third and fourth slices equal the
    // first (up to the master's DC blocker); without the stutter they would
    // hold clicks at other places.
    for (int k = 1; k < 4; ++k)
        for (int i = 100; i < 2400; ++i)
            ASSERT_NEAR(t.left[20000 + k * 2500 + i], t.left[20000 + i], 5e-4f) << "slice " << k << " sample " << i;
    // Outside the span nothing repeats: the click at 30000 is louder than the one at 20000.
    float before = 0.0f, after = 0.0f;
    for (int i = 0; i < 500; ++i) {
        before = std::max(before, std::fabs(t.left[20000 + 100 + i]));
        after = std::max(after, std::fabs(t.left[30000 + i]));
    }
    EXPECT_GT(after, before);
}
