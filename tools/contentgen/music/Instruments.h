#pragma once

#include "score/Score.h"
#include "synth/Mixer.h"

namespace contentgen::music {

// The mixer channel (instrument, level, sends, ducking) of a score part.
synth::Channel makeChannel(score::Part part);
// Stereo position of an event (index: its position in the score).
float panFor(const score::Event& e, size_t index);
// How much of the score's brightness automation reaches a part's filter.
float brightnessScale(score::Part part);

} // namespace contentgen::music
