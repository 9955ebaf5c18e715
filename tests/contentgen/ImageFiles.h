#pragma once

// Independent readers for the files contentgen writes: PNG (libpng), JPEG
// (libjpeg) and DDS (the header as the demo reads it, DXT1/3/5 decoded
// here). Tests check the generated content through these.

#include <cstdint>
#include <string>
#include <vector>

namespace orvo::test {

// 8-bit pixels, top row first, `channels` bytes per pixel.
struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> pixels;

    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
    // Luminance (or the single channel) in [0, 255].
    float luminance(int x, int y) const;
};

struct PngFile {
    bool ok = false;
    int colorType = -1; // PNG colour type from the header
    int bitDepth = 0;
    Picture picture;    // gray, gray+alpha, RGB or RGBA as stored
};
PngFile readPng(const std::string& path);
PngFile readPng(const std::vector<uint8_t>& bytes);

struct JpegFile {
    bool ok = false;
    bool gray = false;
    Picture picture; // 1 or 3 channels
};
JpegFile readJpeg(const std::string& path);

struct DdsFile {
    bool ok = false;
    std::string error;
    uint32_t width = 0, height = 0, mipCount = 0, linearSize = 0, caps2 = 0;
    std::string fourCC;
    size_t fileSize = 0;
    // faces[f][level]: RGBA pictures decoded from the blocks; one face for
    // a 2-D texture, six (+X, -X, +Y, -Y, +Z, -Z) for a cube map.
    std::vector<std::vector<Picture>> faces;
};
DdsFile readDds(const std::string& path);
DdsFile readDds(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> readBytes(const std::string& path);

} // namespace orvo::test
