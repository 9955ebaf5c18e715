#pragma once

#include "image/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen::img {

// Colour layouts of the PNG writer (PNG colour types gray, gray+alpha, RGB, RGBA).
enum class PngLayout { Gray = 1, GrayAlpha = 2, Rgb = 3, Rgba = 4 };

// Encodes im as an 8-bit PNG; returns an empty vector on failure.
std::vector<uint8_t> encodePng(const Image& im, PngLayout layout);
// Encodes im as a baseline JPEG (RGB or grayscale) of the given quality.
std::vector<uint8_t> encodeJpeg(const Image& im, bool gray, int quality = 90);

enum class Dxt { Dxt1, Dxt3, Dxt5 };

// A DDS file of S3TC blocks with the full mipmap chain down to 1x1:
// one face is a 2-D texture, six faces (+X, -X, +Y, -Y, +Z, -Z, each top
// row first) a cube map. Faces must be square powers of two of one size
// for cube maps; 2-D sizes must be powers of two.
std::vector<uint8_t> encodeDds(const std::vector<Image>& faces, Dxt format);

// The mipmap chain used by encodeDds: level 0 is im, each next level half
// the size (2x2 average), down to 1x1.
std::vector<Image> mipChain(const Image& im);

// 8-bit value of a channel (rounded, clamped).
inline uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

} // namespace contentgen::img
