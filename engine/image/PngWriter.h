#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// Writes 8-bit pixels (1 = grey, 2 = grey+alpha, 3 = RGB, 4 = RGBA
// channels) as a PNG file. bottomUp: the first row in memory is the bottom
// of the picture, as glReadPixels returns it. compression: zlib level 0-9.
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              bool bottomUp = false, int compression = 6, std::string* error = nullptr);

// Encodes the same PNG file into *out (its contents are replaced, its
// capacity kept, so that one buffer serves frame after frame).
bool encodePng(std::vector<uint8_t>* out, int width, int height, int channels, const uint8_t* pixels,
               bool bottomUp = false, int compression = 6, std::string* error = nullptr);

} // namespace corvane
