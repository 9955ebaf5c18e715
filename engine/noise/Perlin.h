#pragma once

#include <cstdint>

namespace corvane {

// Classic gradient noise in one and two dimensions, shared by every user
// through instance(). The tables hold 4096 gradients and permutation
// entries (plus 4098 repeated ones), while the lattice mask stays 255, so
// the noise repeats every 256 units along each axis.
//
// The tables are filled by init() from a generator of our own with a fixed
// seed, so every run on every platform builds exactly the same noise.
class Perlin {
public:
    static constexpr int32_t kSize = 0x1000;    // B: table entries
    static constexpr int32_t kMask = 0xff;      // BM: lattice mask
    static constexpr int32_t kOffset = 0x1000;  // N: shifts inputs into the positive range
    static constexpr int32_t kTableLength = kSize + kSize + 2;

    // The shared instance; created and initialised on first request when
    // loading has not done so.
    static Perlin& instance();
    // Whether the shared instance exists.
    static bool exists();
    // Creates and initialises the shared instance if there is none.
    static Perlin& create();
    // Destroys the shared instance (at shutdown); instance() would make a
    // new one.
    static void destroy();

    Perlin() = default;
    Perlin(const Perlin&) = delete;
    Perlin& operator=(const Perlin&) = delete;

    // Fills the tables. Every call builds the same tables.
    void init();

    // One-dimensional noise in about [-1, 1]; 0 at every integer.
    float noise1(float x) const;
    // Two-dimensional noise.
    float noise2(float x, float y) const;

    const int32_t* permutation() const { return p_; }
    const float* gradients1() const { return g1_; }
    const float (*gradients2() const)[2] { return g2_; }
    const float (*gradients3() const)[3] { return g3_; }

private:
    int32_t p_[kTableLength] = {};
    float g3_[kTableLength][3] = {};
    float g2_[kTableLength][2] = {};
    float g1_[kTableLength] = {};
};

} // namespace corvane
