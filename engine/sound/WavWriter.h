#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {

// Writes 16-bit interleaved stereo PCM as a RIFF WAVE file.
bool writeWav(const std::string& path, const int16_t* samples, size_t frames, int rate, std::string* error = nullptr);

} // namespace corvane
