#pragma once

// The soundtrack's arc as measured: short-term loudness over beats, its
// median over the opening, the Cube world's groove and every scene, and the
// limiter's gain reduction beside it. The numbers come from the MP3 as the
// demo decodes it, so that they are what a listener hears.

#include "music/Music.h"
#include "synth/Loudness.h"

#include <string>
#include <vector>

namespace contentgen::music {

// One quarter beat between the points of the curves.
constexpr size_t kArcHopFrames = kSamplesPerBeat / 4;

struct ArcRange {
    std::string name;
    double from = 0.0, to = 0.0; // beats
    double medianLufs = 0.0;
};

// The quiet opening (3-32), the Cube world's groove (32-128) and then every
// section of the soundtrack, each with its median short-term loudness.
std::vector<ArcRange> measureArc(const synth::LoudnessCurve& curve);
// The median of one of them by name (kSilentLufs when absent).
double arcMedian(const std::vector<ArcRange>& arc, const std::string& name);

// The curve of decoded soundtrack PCM (interleaved stereo, 44.1 kHz).
synth::LoudnessCurve soundtrackLoudness(const int16_t* interleaved, size_t frames);

// Renders the soundtrack, decodes its MP3 and writes one line per quarter
// beat to tsvPath: beat, short-term loudness (LUFS), limiter gain reduction
// (dB, 0 or below). Prints the medians and the limiter's deepest point.
// Returns a process exit code.
int writeArcReport(const std::string& tsvPath);

} // namespace contentgen::music
