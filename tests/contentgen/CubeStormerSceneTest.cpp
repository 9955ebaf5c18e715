// rubiks.lws as the generator writes it: the items the scene reads, the
// cube's turns on the score's metal hits, and a cube that stays whole.

#include "models/CubeStormerLayout.h"
#include "scenes/Builders.h"
#include "scene/Node.h"
#include "score/Score.h"

#include "SceneFileItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace contentgen;
using scenes::Item;
using scenes::ItemKind;
using test::linearValueAt;
using test::loaderItems;

TEST(CubeStormerScene, HoldsTheItemsTheSceneReads)
{
    const scenes::SceneFile scene = scenes::cubeStormerScene();
    const std::vector<const Item*> items = loaderItems(scene);
    ASSERT_EQ(items.size(), 357u);
    EXPECT_EQ(items.back()->kind(), ItemKind::Camera);
    const int layers[7] = {1, 2, 3, 4, 2, 3, 4};
    for (int i = 27; i <= 54; ++i) {
        EXPECT_EQ(items[static_cast<size_t>(i)]->kind(), ItemKind::Object) << i;
        EXPECT_EQ(items[static_cast<size_t>(i)]->layer(), layers[(i - 27) % 7]) << i;
    }
    for (int i = 57; i <= 66; ++i)
        EXPECT_GE(items[static_cast<size_t>(i)]->channel(0).keys().size(), 2u) << i;
}

// Every turn of a cube starts on a metal hit of the score, and every metal
// hit of the scene's range turns some cube: a cube that rests in its slot
// and moves from the next key on starts a turn.
TEST(CubeStormerScene, TurnsStartOnTheMetalHits)
{
    const scenes::SceneFile scene = scenes::cubeStormerScene();
    const std::vector<const Item*> items = loaderItems(scene);
    std::set<double> starts;
    for (int i = 0; i < 26; ++i)
        for (int c = scenes::kX; c <= scenes::kZ; ++c) {
            const auto& keys = items[static_cast<size_t>(i)]->channel(c).keys();
            for (size_t k = 1; k + 1 < keys.size(); ++k)
                if (std::fabs(keys[k].value - keys[k - 1].value) < 1e-4 &&
                    std::fabs(keys[k + 1].value - keys[k].value) > 1e-3)
                    starts.insert(keys[k].beat);
        }
    std::set<double> hits;
    for (const score::Event& e : score::soundtrack().hits(score::Part::Metal, 448, 560))
        hits.insert(e.beat);
    EXPECT_EQ(starts, hits);
    // The bursts' faces turn with them.
    for (double burst : {499.5, 504.5, 508.5, 512.5})
        EXPECT_EQ(hits.count(burst), 1u) << burst;
}

// After every turn the 26 cubes sit in 26 different places of the 3 x 3 x 3
// lattice, none in the middle.
TEST(CubeStormerScene, TheCubeStaysWhole)
{
    const scenes::SceneFile scene = scenes::cubeStormerScene();
    const std::vector<const Item*> items = loaderItems(scene);
    const double spacing = std::fabs(items[0]->channel(scenes::kX).keys().front().value);
    ASSERT_GT(spacing, 0.1);
    // Just after each turn has ended (a turn takes 0.75 beat; the next
    // starts a beat later at the soonest).
    for (const score::Event& hit : score::soundtrack().hits(score::Part::Metal, 448, 560)) {
        const double beat = hit.beat + 0.8;
        std::set<std::tuple<long, long, long>> places;
        for (int i = 0; i < 26; ++i) {
            const Item& cube = *items[static_cast<size_t>(i)];
            long p[3];
            for (int a = 0; a < 3; ++a) {
                const double v = linearValueAt(cube.channel(a), beat) / spacing;
                p[a] = std::lround(v);
                EXPECT_NEAR(v, static_cast<double>(p[a]), 1e-3) << "cube " << i << " at beat " << beat;
            }
            EXPECT_FALSE(p[0] == 0 && p[1] == 0 && p[2] == 0);
            places.insert({p[0], p[1], p[2]});
        }
        EXPECT_EQ(places.size(), 26u) << "at beat " << beat;
    }
}

// The rotation the demo builds from a cube's channels at a beat.
corvane::Matrix4 cubeRotation(const Item& cube, double beat)
{
    const auto angle = [&](int c) { return -static_cast<float>(linearValueAt(cube.channel(c), beat)); };
    return corvane::NodeTransform::rotationMatrix(
        corvane::Vector3(angle(scenes::kHeading), angle(scenes::kPitch), angle(scenes::kBank)));
}

// Each cube keeps the orientation its turns have given it, so that the
// pattern on its faces turns with it and then stays put: the rotation
// built from its channels carries it from its first slot to where it is
// (during a turn as well), it is a quarter-turn pose whenever the cube
// rests, and it never jumps from one frame to the next.
TEST(CubeStormerScene, EachCubeKeepsTheOrientationItHasTurnedTo)
{
    const scenes::SceneFile scene = scenes::cubeStormerScene();
    const std::vector<const Item*> items = loaderItems(scene);
    const std::vector<score::Event> turns = score::soundtrack().hits(score::Part::Metal, 448, 560);
    constexpr double kStep = 1.0 / 32.0;
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE("cube " + std::to_string(i));
        const Item& cube = *items[static_cast<size_t>(i)];
        const auto position = [&](double beat) {
            return corvane::Vector3(static_cast<float>(linearValueAt(cube.channel(scenes::kX), beat)),
                                    static_cast<float>(linearValueAt(cube.channel(scenes::kY), beat)),
                                    static_cast<float>(linearValueAt(cube.channel(scenes::kZ), beat)));
        };
        const corvane::Vector3 first = position(440.0);
        double worstPlace = 0.0, worstStep = 0.0, worstPlaceBeat = 0.0, worstStepBeat = 0.0;
        corvane::Matrix4 before = cubeRotation(cube, 448.0);
        for (double beat = 448.0; beat < 560.0; beat += kStep) {
            const corvane::Matrix4 r = cubeRotation(cube, beat);
            const double place = (r.transformVector(first) - position(beat)).length();
            if (place > worstPlace) {
                worstPlace = place;
                worstPlaceBeat = beat;
            }
            // The angle turned since the last sample: trace = 1 + 2 cos.
            double trace = 0.0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    trace += static_cast<double>(before(b, a)) * static_cast<double>(r(b, a));
            const double turned = std::acos(std::clamp(0.5 * (trace - 1.0), -1.0, 1.0));
            if (turned > worstStep) {
                worstStep = turned;
                worstStepBeat = beat;
            }
            before = r;
        }
        // A sub-key every sixteenth of a turn: chords of the arc.
        EXPECT_LT(worstPlace, 0.06) << "off its slot at beat " << worstPlaceBeat;
        // The fastest part of a turn (eased out over 0.75 beat) sweeps
        // about 0.2 radians in a sample.
        EXPECT_LT(worstStep, 0.3) << "a jump at beat " << worstStepBeat;
        for (const score::Event& turn : turns) {
            const corvane::Matrix4 rest = cubeRotation(cube, turn.beat + 0.8);
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    EXPECT_NEAR(rest(a, b), std::round(rest(a, b)), 1e-3) << "at rest after " << turn.beat;
        }
    }
}

// Every lamp the scene hangs (rows 1 to 3, placed as the scene places
// them) stands over the platform, which is there from the first beat, but
// for the ring of 72 on the hall's floor (items 236-307; the scene keeps
// them dark until the hall appears): none glows in empty air.
TEST(CubeStormerScene, EveryLampStandsOverThePlatformOrOnTheHallsFloor)
{
    const scenes::SceneFile scene = scenes::cubeStormerScene();
    const std::vector<const Item*> items = loaderItems(scene);
    for (int i = 68; i <= 355; ++i) {
        const Item& light = *items[static_cast<size_t>(i)];
        ASSERT_EQ(light.kind(), ItemKind::Light) << i;
        const double x = light.channel(scenes::kX).keys().front().value;
        const double y = light.channel(scenes::kY).keys().front().value;
        double z = light.channel(scenes::kZ).keys().front().value;
        z = i >= 164 && i <= 307 ? 1.1 * z : i >= 308 ? std::fabs(z) + 1.6 : z;
        if (i >= 236 && i <= 307) {
            EXPECT_GT(std::hypot(x, z), cubestormer::kPlatformRadius) << "hall light item " << i;
            EXPECT_NEAR(y, cubestormer::kHallFloorY + 0.5, 0.01) << "hall light item " << i;
            continue;
        }
        EXPECT_LE(std::hypot(x, z), cubestormer::kPlatformRadius) << "light item " << i;
        EXPECT_GE(y, cubestormer::kFloorY) << "light item " << i;
    }
}

} // namespace
