#include "noise/Perlin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using corvane::Perlin;

namespace {

// One private instance for the whole suite: 230 KB of tables.
const Perlin& noise()
{
    static std::unique_ptr<Perlin> p = [] {
        auto n = std::make_unique<Perlin>();
        n->init();
        return n;
    }();
    return *p;
}

TEST(Perlin, Noise1IsZeroAtIntegers)
{
    for (int x = -300; x <= 300; ++x)
        EXPECT_EQ(noise().noise1(static_cast<float>(x)), 0.0f) << "x = " << x;
}

TEST(Perlin, Noise2IsZeroOnTheLattice)
{
    for (int x = -20; x <= 20; x += 3)
        for (int y = -20; y <= 20; y += 5)
            EXPECT_EQ(noise().noise2(static_cast<float>(x), static_cast<float>(y)), 0.0f);
}

TEST(Perlin, RepeatsEvery256Units)
{
    // Dyadic fractions keep x + 4096 exact, so both sides see the same
    // fraction.
    bool varies = false;
    for (int i = -1024; i < 1024; ++i) {
        float x = static_cast<float>(i) / 16.0f + 1.0f / 64.0f;
        EXPECT_EQ(noise().noise1(x), noise().noise1(x + 256.0f)) << "x = " << x;
        EXPECT_EQ(noise().noise2(x, 0.75f * x), noise().noise2(x + 256.0f, 0.75f * x));
        EXPECT_EQ(noise().noise2(x, 0.75f * x), noise().noise2(x, 0.75f * x - 256.0f));
        varies = varies || noise().noise1(x) != noise().noise1(x + 1.0f);
    }
    EXPECT_TRUE(varies) << "the noise must not repeat every unit";
}

TEST(Perlin, IsSmoothAndBounded)
{
    float previous = noise().noise1(0.0f);
    float largest = 0.0f;
    for (int i = 1; i <= 256 * 64; ++i) {
        float x = static_cast<float>(i) / 64.0f;
        float v = noise().noise1(x);
        ASSERT_LE(std::fabs(v), 1.0f) << "x = " << x;
        // Gradients are at most 1 in size: the slope is bounded too.
        EXPECT_LT(std::fabs(v - previous), 0.05f) << "x = " << x;
        largest = std::max(largest, std::fabs(v));
        previous = v;

        float w = noise().noise2(x, 0.3f * x + 0.1f);
        ASSERT_LE(std::fabs(w), 1.0f);
    }
    EXPECT_GT(largest, 0.2f) << "the noise must not be flat";
}

TEST(Perlin, TablesHoldTheGradientsAndPermutation)
{
    const Perlin& n = noise();
    const int32_t* p = n.permutation();
    // p[0..4095] is a permutation of 0..4095, repeated at 4096 + i.
    std::unique_ptr<bool[]> seen(new bool[Perlin::kSize]());
    for (int i = 0; i < Perlin::kSize; ++i) {
        ASSERT_GE(p[i], 0);
        ASSERT_LT(p[i], Perlin::kSize);
        EXPECT_FALSE(seen[p[i]]) << p[i] << " twice";
        seen[p[i]] = true;
    }
    for (int i = 0; i < Perlin::kSize + 2; ++i) {
        EXPECT_EQ(p[Perlin::kSize + i], p[i]);
        EXPECT_EQ(n.gradients1()[Perlin::kSize + i], n.gradients1()[i]);
        EXPECT_EQ(n.gradients2()[Perlin::kSize + i][0], n.gradients2()[i][0]);
        EXPECT_EQ(n.gradients3()[Perlin::kSize + i][2], n.gradients3()[i][2]);
    }
    // 2-D and 3-D gradients are unit length (or exactly 0); 1-D ones lie in
    // [-1, 1) on a 1/4096 grid.
    for (int i = 0; i < Perlin::kSize; ++i) {
        const float* g2 = n.gradients2()[i];
        const float* g3 = n.gradients3()[i];
        float l2 = g2[0] * g2[0] + g2[1] * g2[1];
        float l3 = g3[0] * g3[0] + g3[1] * g3[1] + g3[2] * g3[2];
        EXPECT_TRUE(l2 == 0.0f || std::fabs(l2 - 1.0f) < 1e-5f) << i;
        EXPECT_TRUE(l3 == 0.0f || std::fabs(l3 - 1.0f) < 1e-5f) << i;
        float g1 = n.gradients1()[i];
        EXPECT_GE(g1, -1.0f);
        EXPECT_LT(g1, 1.0f);
        EXPECT_EQ(g1 * 4096.0f, std::floor(g1 * 4096.0f));
    }
}

TEST(Perlin, TwoInitsBuildIdenticalTables)
{
    auto a = std::make_unique<Perlin>();
    auto b = std::make_unique<Perlin>();
    a->init();
    b->init();
    b->init(); // a second init rebuilds the same tables
    EXPECT_EQ(std::memcmp(a->permutation(), b->permutation(), sizeof(int32_t) * Perlin::kTableLength), 0);
    EXPECT_EQ(std::memcmp(a->gradients1(), b->gradients1(), sizeof(float) * Perlin::kTableLength), 0);
    EXPECT_EQ(std::memcmp(a->gradients2(), b->gradients2(), sizeof(float) * 2 * Perlin::kTableLength), 0);
    EXPECT_EQ(std::memcmp(a->gradients3(), b->gradients3(), sizeof(float) * 3 * Perlin::kTableLength), 0);
    for (float x = -10.0f; x < 10.0f; x += 0.37f)
        EXPECT_EQ(a->noise2(x, 2.0f * x), b->noise2(x, 2.0f * x));
}

TEST(Perlin, TablesAreTheSameOnEveryPlatform)
{
    // The generator is our own, so these values are fixed for good: they
    // change only if the generator or the order of draws changes, which
    // would change every scene's motion.
    const Perlin& n = noise();
    const int32_t* p = n.permutation();
    int64_t weighted = 0;
    for (int i = 0; i < Perlin::kSize; ++i)
        weighted += static_cast<int64_t>(p[i]) * (i + 1);
    double g1Sum = 0.0;
    for (int i = 0; i < Perlin::kSize; ++i)
        g1Sum += n.gradients1()[i];
    // Recorded from the first build; see the comment above.
    EXPECT_EQ(p[0], 1740);
    EXPECT_EQ(weighted, 17443983674LL);
    EXPECT_EQ(g1Sum * 4096.0, -169752.0);
    EXPECT_FLOAT_EQ(n.noise1(0.5f), 0.126831055f);
    EXPECT_FLOAT_EQ(n.noise2(0.3f, 0.7f), -0.175623536f);
}

TEST(Perlin, SharedInstanceIsCreatedOnFirstUseAndDestroyed)
{
    Perlin::destroy();
    EXPECT_FALSE(Perlin::exists());
    const Perlin& shared = Perlin::instance();
    EXPECT_TRUE(Perlin::exists());
    EXPECT_EQ(&Perlin::instance(), &shared);
    EXPECT_EQ(shared.noise1(0.3f), noise().noise1(0.3f)) << "the shared instance is initialised";
    Perlin::destroy();
    EXPECT_FALSE(Perlin::exists());
}

} // namespace
