// "scene2.lws" as the generator writes it: the items the Cylinder world
// reads, each cue on its score event, nothing standing on the logo.

#include "scenes/Builders.h"
#include "score/Score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace contentgen;
using namespace contentgen::scenes;

namespace {

// True when any of the given parts has a hit within 1e-6 beats of `beat`. The query window is that
// narrow, and each hit is checked again by distance, so a cue slightly off its event fails.
bool onEvent(double beat, std::initializer_list<score::Part> parts)
{
    for (score::Part part : parts)
        for (double hit : score::soundtrack().hitBeats(part, beat - 1e-6, beat + 1e-6))
            if (std::fabs(hit - beat) < 1e-6)
                return true;
    return false;
}

// Same tolerance as onEvent, but it scans every accent of the score rather than the hits of
// particular parts.
bool onAccent(double beat)
{
    for (const score::Accent& a : score::soundtrack().accents())
        if (std::fabs(a.beat - beat) < 1e-6)
            return true;
    return false;
}

// SetUp drops Null items, so every index in these tests counts only the non-null items, in the
// order the scene holds them.
class CylinderWorldScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& item : scene.items())
            if (item->kind() != ItemKind::Null)
                items.push_back(item.get());
    }
    SceneFile scene = cylinderWorld();
    std::vector<const Item*> items;
};

TEST_F(CylinderWorldScene, ItemsInTheOrderTheSceneReadsThem)
{
    ASSERT_EQ(items.size(), 98u);
    EXPECT_EQ(items.back()->kind(), ItemKind::Camera);
    struct Range {
        int first, end, layer; // layer = bin + 1 of the model
        const char* file;
    } ranges[] = {{0, 39, 1, "cylinders-1.lwo"},  {39, 54, 3, "cylinders-1.lwo"}, {54, 71, 2, "cylinders-1.lwo"},
                  {71, 85, 4, "cylinders-1.lwo"}, {85, 88, 1, "cubelight-1.lwo"}, {88, 89, 5, "cylinders-1.lwo"},
                  {89, 90, 6, "cylinders-1.lwo"}, {90, 91, 7, "cylinders-1.lwo"}, {91, 97, 8, "cylinders-1.lwo"}};
    for (const Range& r : ranges)
        for (int i = r.first; i < r.end; ++i) {
            EXPECT_EQ(items[i]->kind(), ItemKind::Object) << i;
            EXPECT_EQ(items[i]->file(), r.file) << i;
            EXPECT_EQ(items[i]->layer(), r.layer) << i;
        }
}

TEST_F(CylinderWorldScene, CylindersRiseOnCrashesAndImpactsAndWallsOnTheBass)
{
    for (int i = 0; i < 85; ++i) {
        // Items 39 to 53 are walls and move by their Y position. Every other item below 85 is a
        // cylinder and rises by its Y scale.
        const bool wall = i >= 39 && i < 54;
        const std::vector<Key>& keys = items[i]->channel(wall ? kY : kScaleY).keys();
        ASSERT_GE(keys.size(), 2u) << i;
        if (wall) {
            EXPECT_TRUE(onEvent(keys.front().beat, {score::Part::Bass})) << "wall " << i << " at " << keys.front().beat;
        } else {
            EXPECT_TRUE(onEvent(keys.front().beat, {score::Part::Crash, score::Part::Impact}))
                << "cylinder " << i << " at " << keys.front().beat;
            EXPECT_EQ(keys.front().value, 0.0) << "cylinder " << i << " starts hidden";
            EXPECT_GT(keys.back().value, 0.0) << "cylinder " << i << " stays up";
        }
    }
}

TEST_F(CylinderWorldScene, CubesLandOnAccentsAtMostFiveTimes)
{
    for (int i = 91; i < 97; ++i) {
        const std::vector<Key>& keys = items[i]->channel(kY).keys();
        std::vector<double> lows;
        // A low is a key strictly below both of its neighbours, so the first and last keys never
        // count and a flat bottom counts nothing: values 5, 1, 5 give one low, at the middle key.
        for (size_t k = 1; k + 1 < keys.size(); ++k)
            if (keys[k - 1].value > keys[k].value && keys[k + 1].value > keys[k].value)
                lows.push_back(keys[k].beat);
        EXPECT_GE(lows.size(), 1u) << "cube " << i;
        EXPECT_LE(lows.size(), 5u) << "cube " << i;
        for (double beat : lows)
            EXPECT_TRUE(onAccent(beat)) << "cube " << i << " lands at " << beat;
    }
}

TEST_F(CylinderWorldScene, NothingStandsOnTheLogo)
{
    for (int i = 0; i < 85; ++i) {
        const Key& x = items[i]->channel(kX).keys().front();
        const Key& z = items[i]->channel(kZ).keys().front();
        // Only the first key of X and Z is checked, against the box |x| < 5, |z| < 2.5.
        EXPECT_FALSE(std::fabs(x.value) < 5.0 && std::fabs(z.value) < 2.5) << "item " << i;
    }
}

} // namespace
