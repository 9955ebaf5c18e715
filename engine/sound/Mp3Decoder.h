#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// 16-bit interleaved stereo PCM.
struct PcmBuffer {
    int rate = 44100;
    std::vector<int16_t> samples; // left, right, left, right, ...
    // True when the file's info tag gave the encoder's delay and padding,
    // so that frame 0 is the encoder's first sample; without it the
    // samples start a little late (by the encoder's delay).
    bool gapless = false;

    size_t frames() const { return samples.size() / 2; }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};

// Decodes a whole MP3 file with mpg123, gapless: the encoder's delay and
// padding recorded in the info tag are removed, so that frame 0 of the
// result is the first sample the encoder was given. Mono files come out as
// stereo. Returns false with a one-line reason in *error.
bool decodeMp3File(const std::string& path, PcmBuffer& out, std::string* error = nullptr);
bool decodeMp3Memory(const void* data, size_t size, PcmBuffer& out, std::string* error = nullptr);

} // namespace corvane
