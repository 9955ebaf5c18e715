#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvo::test {

// An 8-bit image, top row first.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> pixels;

    const uint8_t* pixel(int x, int y) const
    {
        return pixels.data() + (static_cast<size_t>(y) * width + x) * channels;
    }
};

// Reads a PNG as 8-bit RGB or RGBA (grey and palette images are expanded).
bool readPng(const std::string& path, Image& out);

} // namespace orvo::test
