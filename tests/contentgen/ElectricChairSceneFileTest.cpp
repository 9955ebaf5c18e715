// echair.lws as the demo reads it, against the score it was written from:
// the items the Electric chair addresses, and its cues on the music.

#include "formats/LWSLoader.h"
#include "score/Score.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace contentgen::score;
using corvane::Envelope;

namespace {

// Key times in the file are in seconds. At 7/3 beats a second (140 beats a minute), 6 s reads as
// beat 14.
constexpr float kSecondsToBeats = 7.0f / 3.0f;

class ElectricChairSceneFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so a missing file or a short scene stops each
    // test before it indexes items.
    void SetUp() override
    {
        ASSERT_TRUE(scene.load(std::string(ORVO_BIN_DIR) + "/content/scenes/echair.lws")) << scene.error();
        ASSERT_GE(scene.itemCount(), 28);
    }
    const Envelope& channel(int item, int c) const
    {
        const corvane::Ref<Envelope>& e = scene.item(item).channels[c];
        EXPECT_TRUE(e) << "item " << item << " channel " << c;
        return *e;
    }
    // Both helpers convert a key time from seconds to beats; they read the key without checking it
    // exists.
    static float first(const Envelope& e) { return e.firstKey()->time * kSecondsToBeats; }
    static float last(const Envelope& e) { return e.lastKey()->time * kSecondsToBeats; }

    orvo::LWSLoader scene;
};

TEST_F(ElectricChairSceneFile, ItemsAreWhereTheSceneReadsThem)
{
    EXPECT_EQ(scene.item(scene.itemCount() - 1).name, "Camera");
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(scene.item(3 + k).name, "egreets-1.lwo:" + std::to_string(k + 1));
    // Cables: long enough paths for a pipe (2/32 of a beat at least).
    for (int j = 0; j < 8; ++j)
        EXPECT_GE(last(channel(11 + j, 0)) - first(channel(11 + j, 0)), 2.0f / 32.0f) << "cable " << j;
    // The head's path: 22 points, each channel's key i at the same beat.
    for (int c = 0; c < 3; ++c)
        ASSERT_EQ(channel(26, c).keyCount(), 22) << "head channel " << c;
    // The three channels of the head are walked in step through each key's `next` pointer, so key
    // i of every channel is compared at the same step.
    const corvane::EnvelopeKey* keys[3] = {channel(26, 0).firstKey(), channel(26, 1).firstKey(),
                                            channel(26, 2).firstKey()};
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(keys[0]->time, keys[1]->time);
        EXPECT_EQ(keys[0]->time, keys[2]->time);
        for (auto*& k : keys)
            k = k->next;
    }
}

TEST_F(ElectricChairSceneFile, GreetingsBurstOnTheirImpactsAndWormsComeOutOnTheJolts)
{
    const Score& music = soundtrack();
    std::vector<double> impacts;
    // Only impacts tagged 10 to 17 count, taken in the score's order, so the k-th one pairs with
    // greeting item 3 + k.
    for (const Event& e : music.hits(Part::Impact, 256, 336))
        if (e.tag >= 10 && e.tag < 18)
            impacts.push_back(e.beat);
    ASSERT_EQ(impacts.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        const Envelope& pitch = channel(3 + k, 4);
        EXPECT_NEAR(last(pitch), impacts[static_cast<size_t>(k)], 1e-3) << "greeting " << k;
        EXPECT_LT(first(pitch), last(pitch)) << "greeting " << k << " flies in";
        EXPECT_GE(first(pitch), 256.0f);
        // Each greeting must end at least 8 beats before 336.
        EXPECT_LE(last(pitch) + 8.0f, 336.0f) << "greeting " << k << " is gone before the scene ends";
    }
    std::vector<double> jolts;
    // Jolts are accents named "jolt" in [256, 336). Worm items 19 to 25 start on the first seven
    // of them in order; any further jolts are not checked.
    for (const Accent& a : music.accents())
        if (a.what == "jolt" && a.beat >= 256 && a.beat < 336)
            jolts.push_back(a.beat);
    ASSERT_GE(jolts.size(), 7u);
    for (int w = 0; w < 7; ++w)
        EXPECT_NEAR(first(channel(19 + w, 0)), jolts[static_cast<size_t>(w)], 1e-3) << "worm " << w;
}

} // namespace
