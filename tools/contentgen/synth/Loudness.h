#pragma once

// Short-term loudness (EBU R128: K-weighted, 3-second windows, measured with
// libebur128) of a stereo track as a curve sampled at a fixed hop, and the
// median of that curve over a span. Used to check and plot how the
// soundtrack's level rises and falls from scene to scene.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace contentgen::synth {

struct LoudnessCurve {
    int rate = 44100;
    size_t hopFrames = 0;
    // lufs[k]: loudness of the 3-second window centred on frame k * hopFrames
    // (the track counts as silent outside its ends); silent windows read
    // kSilentLufs.
    std::vector<double> lufs;

    // Median of the windows whose centres lie in [fromFrame, toFrame);
    // kSilentLufs when there are none.
    double median(size_t fromFrame, size_t toFrame) const;
};

constexpr double kSilentLufs = -70.0;

// The curve of interleaved 16-bit stereo PCM. hopFrames must be positive.
LoudnessCurve shortTermLoudness(const int16_t* interleaved, size_t frames, int rate, size_t hopFrames);

} // namespace contentgen::synth
