#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace corvane {

// Writes 16-bit interleaved stereo PCM as a RIFF WAVE file.
bool writeWav(const std::string& path, const int16_t* samples, size_t frames, int rate, std::string* error = nullptr);

// The bytes of the same file, handed to put piece by piece in order; put
// returns false when it cannot take them, which ends the writing. False
// also when the samples are too many for a WAVE file (the reason is then
// in *error; put's failure is put's to report).
bool streamWav(const std::function<bool(const void* data, size_t size)>& put, const int16_t* samples, size_t frames,
               int rate, std::string* error = nullptr);

} // namespace corvane
