#include "noise/Perlin.h"

#include <cmath>
#include <memory>

namespace corvane {

namespace {

std::unique_ptr<Perlin>& sharedInstance()
{
    static std::unique_ptr<Perlin> instance;
    return instance;
}

// The generator the tables are drawn from: a 64-bit linear congruential
// sequence with a fixed seed, returning its top 31 bits (a non-negative
// int). Only the high bits of such a sequence are well mixed, which is why
// the low 33 are dropped.
class TableRandom {
public:
    int32_t next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int32_t>(state_ >> 33);
    }

private:
    uint64_t state_ = 0x4f72766f; // fixed: every run draws the same sequence
};

// A draw mapped to [-1, 1) in steps of 1/4096.
float gradientComponent(TableRandom& random)
{
    return static_cast<float>((random.next() % (Perlin::kSize + Perlin::kSize)) - Perlin::kSize) /
           Perlin::kSize;
}

// (int)t for the lattice look-up. Values beyond the int range (and NaN)
// have no defined conversion; they are mapped to 0, which keeps every index
// inside the tables.
int32_t truncate(float t)
{
    if (t > -2147483648.0f && t < 2147483648.0f)
        return static_cast<int32_t>(t);
    return 0;
}

float sCurve(float t) { return t * t * (3.0f - 2.0f * t); }
float lerp(float s, float a, float b) { return a + s * (b - a); }

struct Lattice {
    int32_t b0, b1;
    float r0, r1;
};

Lattice setup(float x)
{
    float t = x + static_cast<float>(Perlin::kOffset);
    int32_t it = truncate(t);
    Lattice l;
    l.b0 = it & Perlin::kMask;
    l.b1 = (l.b0 + 1) & Perlin::kMask;
    l.r0 = t - static_cast<float>(it);
    l.r1 = l.r0 - 1.0f;
    return l;
}

} // namespace

Perlin& Perlin::instance() { return create(); }

bool Perlin::exists() { return sharedInstance() != nullptr; }

Perlin& Perlin::create()
{
    std::unique_ptr<Perlin>& shared = sharedInstance();
    if (!shared) {
        shared = std::make_unique<Perlin>();
        shared->init();
    }
    return *shared;
}

void Perlin::destroy() { sharedInstance().reset(); }

void Perlin::init()
{
    TableRandom random;
    for (int32_t i = 0; i < kSize; ++i) {
        p_[i] = i;
        g1_[i] = gradientComponent(random);

        for (int k = 0; k < 2; ++k)
            g2_[i][k] = gradientComponent(random);
        float s2 = g2_[i][0] * g2_[i][0] + g2_[i][1] * g2_[i][1];
        if (s2 != 0.0f) {
            float len = std::sqrt(s2);
            g2_[i][0] /= len;
            g2_[i][1] /= len;
        }

        for (int k = 0; k < 3; ++k)
            g3_[i][k] = gradientComponent(random);
        float s3 = g3_[i][0] * g3_[i][0] + g3_[i][1] * g3_[i][1] + g3_[i][2] * g3_[i][2];
        if (s3 != 0.0f) {
            float len = std::sqrt(s3);
            for (int k = 0; k < 3; ++k)
                g3_[i][k] /= len;
        }
    }

    for (int32_t i = kSize - 1; i > 0; --i) {
        int32_t j = random.next() % kSize;
        int32_t k = p_[i];
        p_[i] = p_[j];
        p_[j] = k;
    }

    for (int32_t i = 0; i < kSize + 2; ++i) {
        p_[kSize + i] = p_[i];
        g1_[kSize + i] = g1_[i];
        for (int k = 0; k < 2; ++k)
            g2_[kSize + i][k] = g2_[i][k];
        for (int k = 0; k < 3; ++k)
            g3_[kSize + i][k] = g3_[i][k];
    }
}

float Perlin::noise1(float x) const
{
    Lattice l = setup(x);
    float s = sCurve(l.r0);
    float u = l.r0 * g1_[p_[l.b0]];
    float v = l.r1 * g1_[p_[l.b1]];
    return lerp(s, u, v);
}

float Perlin::noise2(float x, float y) const
{
    Lattice lx = setup(x);
    Lattice ly = setup(y);
    int32_t i = p_[lx.b0];
    int32_t j = p_[lx.b1];
    int32_t b00 = p_[i + ly.b0];
    int32_t b10 = p_[j + ly.b0];
    int32_t b01 = p_[i + ly.b1];
    int32_t b11 = p_[j + ly.b1];
    float sx = sCurve(lx.r0);
    float sy = sCurve(ly.r0);

    float u = lx.r0 * g2_[b00][0] + ly.r0 * g2_[b00][1];
    float v = lx.r1 * g2_[b10][0] + ly.r0 * g2_[b10][1];
    float a = lerp(sx, u, v);
    u = lx.r0 * g2_[b01][0] + ly.r1 * g2_[b01][1];
    v = lx.r1 * g2_[b11][0] + ly.r1 * g2_[b11][1];
    float b = lerp(sx, u, v);
    return lerp(sy, a, b);
}

} // namespace corvane
