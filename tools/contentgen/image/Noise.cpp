/*
 * Deterministic integer hashing and tileable noise built on it. Every noise function scales (u, v)
 * by its cell counts, takes the integer lattice corner with floor, and wraps lattice indices with
 * wrapIndex, so corners on the far edge hash like index 0 and the pattern repeats with period 1.
 * valueNoise blends hashed corner values, gradientNoise blends dot products with hashed unit
 * directions, fbm sums gradientNoise octaves, and worley searches the 3x3 block of cells around
 * the point for jittered feature points.
 */
#include "image/Noise.h"

#include "image/Image.h"

#include <cmath>

namespace contentgen::img {

uint32_t hash(uint32_t a)
{
    // Alternating xor-shifts and multiplies spread every input bit over the whole word, so
    // neighbouring inputs give unrelated outputs.
    a ^= a >> 16;
    a *= 0x7feb352dU;
    a ^= a >> 15;
    a *= 0x846ca68bU;
    a ^= a >> 16;
    return a;
}

uint32_t hash(int x, int y, uint32_t seed)
{
    // The seed is mixed in through y before x joins, so the same (x, y) under another seed gives
    // an unrelated value.
    return hash(static_cast<uint32_t>(x) * 0x9E3779B1U ^ hash(static_cast<uint32_t>(y) + 0x632BE5ABU * seed));
}

float hashFloat(int x, int y, uint32_t seed)
{
    // Keeps the top 24 bits and scales by 2^-24; 24 bits fit a float mantissa exactly, so the
    // largest result is 1 - 2^-24 and never rounds up to 1.
    return (hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

namespace {

// 6t^5 - 15t^4 + 10t^3: 0 at t = 0, 1 at t = 1, 0.5 at t = 0.5, with zero slope and curvature at
// both ends so cell borders show no creases.
inline float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

inline float grad(int x, int y, uint32_t seed, float dx, float dy)
{
    // 16 evenly spread unit directions.
    static const float dirs[16][2] = {
        {1.0f, 0.0f}, {0.9239f, 0.3827f}, {0.7071f, 0.7071f}, {0.3827f, 0.9239f},
        {0.0f, 1.0f}, {-0.3827f, 0.9239f}, {-0.7071f, 0.7071f}, {-0.9239f, 0.3827f},
        {-1.0f, 0.0f}, {-0.9239f, -0.3827f}, {-0.7071f, -0.7071f}, {-0.3827f, -0.9239f},
        {0.0f, -1.0f}, {0.3827f, -0.9239f}, {0.7071f, -0.7071f}, {0.9239f, -0.3827f}};
    // The low four bits of the corner hash pick one of the 16 directions.
    const float* d = dirs[hash(x, y, seed) & 15];
    return d[0] * dx + d[1] * dy;
}

} // namespace

float valueNoise(float u, float v, int cellsX, int cellsY, uint32_t seed)
{
    float x = u * cellsX, y = v * cellsY;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = fade(x - x0), fy = fade(y - y0);
    // Only the lattice indices wrap; the fractions come from the unwrapped position, so in the
    // last cell the right corner reads index 0 and the value flows smoothly into the first cell.
    int ax = wrapIndex(x0, cellsX), bx = wrapIndex(x0 + 1, cellsX);
    int ay = wrapIndex(y0, cellsY), by = wrapIndex(y0 + 1, cellsY);
    float a = hashFloat(ax, ay, seed), b = hashFloat(bx, ay, seed);
    float c = hashFloat(ax, by, seed), d = hashFloat(bx, by, seed);
    return lerp(lerp(a, b, fx), lerp(c, d, fx), fy);
}

float gradientNoise(float u, float v, int cellsX, int cellsY, uint32_t seed)
{
    float x = u * cellsX, y = v * cellsY;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float dx = x - x0, dy = y - y0;
    int ax = wrapIndex(x0, cellsX), bx = wrapIndex(x0 + 1, cellsX);
    int ay = wrapIndex(y0, cellsY), by = wrapIndex(y0 + 1, cellsY);
    // Each corner's direction is dotted with the offset from that corner, so every corner
    // contributes 0 at its own position.
    float a = grad(ax, ay, seed, dx, dy), b = grad(bx, ay, seed, dx - 1.0f, dy);
    float c = grad(ax, by, seed, dx, dy - 1.0f), d = grad(bx, by, seed, dx - 1.0f, dy - 1.0f);
    float fx = fade(dx), fy = fade(dy);
    return 1.41f * lerp(lerp(a, b, fx), lerp(c, d, fx), fy);
}

// Octave o uses seed + 1013 * o, so octaves differ, and the doubled cell counts stay whole so each
// octave still tiles; dividing by the summed amplitudes (1.9375 for the default five octaves at
// gain 0.5) keeps the result in one octave's range.
float fbm(float u, float v, const FbmParams& p, uint32_t seed)
{
    float sum = 0.0f, amp = 1.0f, norm = 0.0f;
    int cx = p.cellsX, cy = p.cellsY;
    for (int o = 0; o < p.octaves; ++o) {
        float n = gradientNoise(u, v, cx, cy, seed + 1013u * o);
        // Ridged octaves peak at 1 where the noise crosses zero, giving sharp crests.
        if (p.ridged)
            n = 1.0f - std::fabs(n);
        sum += amp * n;
        norm += amp;
        amp *= p.gain;
        cx *= 2;
        cy *= 2;
    }
    return sum / norm;
}

Cell worley(float u, float v, int cellsX, int cellsY, uint32_t seed, float jitter)
{
    float x = u * cellsX, y = v * cellsY;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    Cell c;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            int gx = x0 + i, gy = y0 + j;
            // The hash uses the wrapped cell so content repeats across the seam, while the
            // position uses the unwrapped gx so distances stay continuous there.
            int wx = wrapIndex(gx, cellsX), wy = wrapIndex(gy, cellsY);
            uint32_t h = hash(wx, wy, seed);
            // The low 16 bits place the point horizontally and the high 16 bits vertically, each
            // offset within jitter * [-0.5, 0.5] of the cell centre; jitter 0 gives a regular grid
            // of centres.
            float px = gx + 0.5f + jitter * (((h & 0xFFFF) / 65535.0f) - 0.5f);
            float py = gy + 0.5f + jitter * (((h >> 16) / 65535.0f) - 0.5f);
            float ddx = px - x, ddy = py - y;
            float d = std::sqrt(ddx * ddx + ddy * ddy);
            // A new nearest point pushes the old nearest into f2; otherwise the point may still
            // become the second nearest.
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
                c.id = hash(h + seed);
                // Because gx and gy are unwrapped, these coordinates can fall slightly outside [0,
                // 1) for cells across the seam.
                c.cx = px / cellsX;
                c.cy = py / cellsY;
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

} // namespace contentgen::img
