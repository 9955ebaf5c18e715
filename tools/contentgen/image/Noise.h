#pragma once

#include <cstdint>

// Tileable noise. Every function takes texture coordinates (u, v) in
// [0, 1) (any value works: the pattern repeats with period 1) and a whole
// number of cells across the texture, so that the result is seamless
// when the texture is tiled.
namespace contentgen::img {

uint32_t hash(uint32_t a);
uint32_t hash(int x, int y, uint32_t seed);
// Uniform in [0, 1).
float hashFloat(int x, int y, uint32_t seed);

// A small deterministic random sequence (xorshift).
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(hash(seed) | 1u) {}
    uint32_t nextU32()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Uniform in [0, 1).
    float next() { return (nextU32() >> 8) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }

private:
    uint32_t s_;
};

// Value noise in [0, 1].
float valueNoise(float u, float v, int cellsX, int cellsY, uint32_t seed);
// Gradient (Perlin-style) noise, roughly in [-1, 1].
float gradientNoise(float u, float v, int cellsX, int cellsY, uint32_t seed);

struct FbmParams {
    int cellsX = 4, cellsY = 4; // cells of the first octave
    int octaves = 5;
    float gain = 0.5f;          // amplitude factor per octave
    bool ridged = false;        // 1 - |n| per octave (sharp crests)
};
// Sum of gradient-noise octaves (each doubling the cell count), scaled to
// roughly [-1, 1] (ridged: [0, 1]).
float fbm(float u, float v, const FbmParams& p, uint32_t seed);

struct Cell {
    float f1 = 1e9f, f2 = 1e9f; // distances (in cells) to the nearest and second nearest point
    uint32_t id = 0;            // hash of the nearest cell, stable per cell
    float cx = 0, cy = 0;       // nearest feature point, in texture coordinates
};
// Cellular (Worley) noise with one jittered point per cell.
Cell worley(float u, float v, int cellsX, int cellsY, uint32_t seed, float jitter = 1.0f);

} // namespace contentgen::img
