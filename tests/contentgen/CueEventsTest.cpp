// Cues of the scene files against the score they are authored from: each
// lands on the event it belongs to, not beside it. The crosses of the Cube
// world grow in on the crash at 32 all at once; the hand of Maskiner fills
// on the fifth hammer's last strike by the beat of its full key; every
// floor worm of the Cathedral breaks the floor on an event; every worm of
// the Flowers comes out on a bell of its own.

#include "scenes/Builders.h"
#include "scenes/maskiner/Cues.h"
#include "score/Score.h"

#include "SceneFileItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using namespace contentgen;
using scenes::Item;
using scenes::ItemKind;
using score::Part;
using test::linearValueAt;
using test::loaderItems;

bool scoreHasEventAt(double beat)
{
    for (const score::Event& e : score::soundtrack().events())
        if (e.beat == beat)
            return true;
    return false;
}

TEST(CueEvents, TheCrossesGrowInTogetherOnTheCrashAt32)
{
    const std::vector<double> crashes = score::soundtrack().hitBeats(Part::Crash, 31.0, 33.0);
    ASSERT_EQ(crashes, std::vector<double>{32.0});
    const scenes::SceneFile scene = scenes::cubeWorld();
    const std::vector<const Item*> items = loaderItems(scene);
    for (int i = 76; i <= 90; ++i) {
        SCOPED_TRACE("cross item " + std::to_string(i));
        const scenes::Envelope& scale = items[static_cast<size_t>(i)]->channel(scenes::kScaleX);
        // Tiny up to the crash, growing from it, at full size by 32.6.
        double growFrom = -1.0;
        for (size_t k = 0; k + 1 < scale.keys().size(); ++k)
            if (scale.keys()[k].value < 0.05 && scale.keys()[k + 1].value >= 0.05) {
                growFrom = scale.keys()[k].beat;
                break;
            }
        EXPECT_EQ(growFrom, crashes.front());
        EXPECT_LT(linearValueAt(scale, 31.99), 0.05);
        EXPECT_NEAR(linearValueAt(scale, 32.6), 1.0, 1e-6);
    }
}

TEST(CueEvents, TheFifthHammersLastStrikeFillsTheHandByItsFullKey)
{
    // The hand climbs one step over the beat after each of the fifth
    // hammer's strikes; the last step must end on the full key.
    std::vector<double> strikes;
    for (const score::Event& e : score::soundtrack().hits(Part::Metal, 192.0, 256.0))
        if (e.tag == 4)
            strikes.push_back(e.beat);
    ASSERT_FALSE(strikes.empty());
    EXPECT_EQ(strikes.back() + 1.0, static_cast<double>(orvo::maskiner::kHandFull));
    // The others strike together on the full key.
    std::set<int> together;
    for (const score::Event& e : score::soundtrack().hits(Part::Metal, 252.0, 252.5))
        together.insert(e.tag);
    EXPECT_EQ(together, (std::set<int>{0, 1, 2, 3}));
}

TEST(CueEvents, EveryCathedralFloorWormBreaksTheFloorOnAnEvent)
{
    const scenes::SceneFile scene = scenes::katedralScene();
    const std::vector<const Item*> items = loaderItems(scene);
    std::set<double> starts;
    for (int i = 4; i <= 11; ++i) {
        const double start = items[static_cast<size_t>(i)]->channel(scenes::kX).keys().front().beat;
        EXPECT_TRUE(scoreHasEventAt(start)) << "floor worm " << i << " at " << start;
        starts.insert(start);
    }
    EXPECT_EQ(starts.size(), 8u) << "two floor worms come out together";
}

TEST(CueEvents, EveryFlowersWormComesOutOnABellOfItsOwn)
{
    const std::vector<double> bells = score::soundtrack().hitBeats(Part::Bell, 384.0, 448.0);
    const scenes::SceneFile scene = scenes::flowersScene();
    const std::vector<const Item*> items = loaderItems(scene);
    std::set<double> starts;
    for (int i = 14; i <= 41; ++i) {
        const double start = items[static_cast<size_t>(i)]->channel(scenes::kX).keys().front().beat;
        EXPECT_NE(std::find(bells.begin(), bells.end(), start), bells.end()) << "worm item " << i << " at " << start;
        EXPECT_TRUE(starts.insert(start).second) << "worm item " << i << " shares the bell at " << start;
    }
}

} // namespace
