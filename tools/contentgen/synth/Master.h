#pragma once

// Mastering of a rendered track: loudness normalisation (EBU R128, measured
// with libebur128), a look-ahead limiter on the estimated true peak, and
// conversion to dithered 16-bit PCM. Also the MP3 encoder (LAME, VBR with
// the info tag that carries encoder delay and padding).

#include "synth/Mixer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace contentgen::synth {

// Integrated loudness in LUFS of a stereo track (-HUGE_VAL for silence).
double integratedLoudness(const float* left, const float* right, size_t frames);

struct MasterReport {
    double inputLufs = 0.0;    // before any gain
    double gainDb = 0.0;       // gain applied before the limiter
    double outputLufs = 0.0;   // after gain and limiter
    double limitedDb = 0.0;    // deepest gain reduction of the limiter
    size_t limitedAt = 0;      // frame where it is deepest
    // The limiter's deepest gain reduction (dB, 0 or below) in each block of
    // reductionHop frames, when masterTrack was given a hop.
    size_t reductionHop = 0;
    std::vector<float> reductionDb;
};

// Scales the track to targetLufs and limits it so that its 4x-oversampled
// peak stays at or below ceilingDb (dBTP). Works in place. With a
// reductionHop the report carries the limiter's gain reduction block by block.
MasterReport masterTrack(StereoTrack& track, double targetLufs, double ceilingDb, size_t reductionHop = 0);

// Interleaved 16-bit PCM with triangular dither (deterministic).
std::vector<int16_t> toPcm16(const StereoTrack& track, uint32_t seed = 0x5eed1234u);

// Encodes interleaved 16-bit stereo PCM as MP3 (VBR quality vbrQuality,
// 0 best .. 9 smallest) with the info tag. Returns the file bytes, empty on
// failure (with the reason in *error).
std::vector<unsigned char> encodeMp3(const int16_t* interleaved, size_t frames, int rate, int vbrQuality,
                                     const std::function<void(double)>& progress = {},
                                     std::string* error = nullptr);

} // namespace contentgen::synth
