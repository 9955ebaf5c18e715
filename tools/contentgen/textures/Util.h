#pragma once

// Internal helpers shared by the texture generators.

#include "image/Image.h"
#include "image/Noise.h"
#include "image/Ops.h"

namespace contentgen::textures {

// Material size: seamless 512 x 512.
constexpr int kMaterialSize = 512;

// Calls f(u, v, x, y) for every pixel, u, v at pixel centres in [0, 1).
template <class F>
void forEachPixel(int w, int h, F&& f)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f((x + 0.5f) / w, (y + 0.5f) / h, x, y);
}

// A field or picture with every pixel from f(u, v, x, y).
template <class F>
img::Field makeField(int w, int h, F&& f)
{
    img::Field out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.at(x, y) = f((x + 0.5f) / w, (y + 0.5f) / h, x, y);
    return out;
}

template <class F>
img::Image makeImage(int w, int h, F&& f)
{
    img::Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.at(x, y) = f((x + 0.5f) / w, (y + 0.5f) / h, x, y);
    return out;
}

// Light baked from the upper left over a wrapping height field: about 1,
// brighter on slopes facing the light.
inline float relief(const img::Field& h, int x, int y, float strength)
{
    float d = h.atWrap(x - 1, y - 1) - h.atWrap(x + 1, y + 1);
    return 1.0f + strength * d;
}

// The specular map as a gray picture.
inline img::Image grayImage(const img::Field& f)
{
    img::Image out(f.width(), f.height());
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            out.at(x, y) = img::Color::gray(img::clamp01(f.at(x, y)));
    return out;
}

// Short names for the noise calls the materials use.
inline float fbmAt(float u, float v, int cells, int octaves, uint32_t seed, float gain = 0.5f)
{
    img::FbmParams p;
    p.cellsX = p.cellsY = cells;
    p.octaves = octaves;
    p.gain = gain;
    return img::fbm(u, v, p, seed);
}

inline float ridgedAt(float u, float v, int cells, int octaves, uint32_t seed, float gain = 0.5f)
{
    img::FbmParams p;
    p.cellsX = p.cellsY = cells;
    p.octaves = octaves;
    p.gain = gain;
    p.ridged = true;
    return img::fbm(u, v, p, seed);
}

// Per-pixel grain in [0, 1): repeats with the picture.
inline float grain(int x, int y, uint32_t seed) { return img::hashFloat(x, y, seed); }

} // namespace contentgen::textures
