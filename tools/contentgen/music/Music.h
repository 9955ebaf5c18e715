#pragma once

// The music module of the content generator: plays the scores through the
// synthesiser, masters and encodes them as "Orvo_final.mp3" and
// "LoadingBar.mp3".

#include "common/Context.h"
#include "score/Score.h"
#include "synth/Master.h"

#include <string>
#include <vector>

namespace contentgen::music {

constexpr int kSamplesPerBeat = 18900; // 44100 * 60 / 140, exactly

struct SectionLevel {
    std::string scene;
    double start = 0.0, end = 0.0;
    double rmsDb = 0.0;
};

struct Rendered {
    std::vector<unsigned char> mp3;
    double musicSeconds = 0.0;  // length of the audio
    // Processor time spent (one core; the generator runs no threads).
    double synthSeconds = 0.0;  // mixer
    double renderSeconds = 0.0; // mixer and mastering
    double encodeSeconds = 0.0;
    double ratio() const { return musicSeconds / (renderSeconds + encodeSeconds); }
    synth::MasterReport master;
    std::vector<SectionLevel> levels; // RMS of every section after mastering
    std::string error;                // set when encoding failed
};

// Renders, masters and encodes. With showProgress a progress line is drawn
// on standard error.
Rendered makeSoundtrack(bool showProgress);
Rendered makeLoadingTune(bool showProgress);

// Module entry point: writes content/Orvo_final.mp3 and content/LoadingBar.mp3.
// With CONTENTGEN_MUSIC_METERS set in the environment it also prints every
// part's level per scene and the seconds with the highest peaks (for mixing).
int run(const Context& context);

} // namespace contentgen::music
