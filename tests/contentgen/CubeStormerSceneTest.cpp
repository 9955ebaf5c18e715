// rubiks.lws as the generator writes it: the items the scene reads, the
// cube's turns on the score's metal hits, and a cube that stays whole.

#include "scenes/Builders.h"
#include "score/Score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace contentgen;
using scenes::Item;
using scenes::ItemKind;

// The items the demo's loader records (null objects are not items).
std::vector<const Item*> loaderItems(const scenes::SceneFile& scene)
{
    std::vector<const Item*> items;
    for (const auto& item : scene.items())
        if (item->kind() != ItemKind::Null)
            items.push_back(item.get());
    return items;
}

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
// hit of the scene's range turns some cube.
TEST(CubeStormerScene, TurnsStartOnTheMetalHits)
{
    const scenes::SceneFile scene = scenes::cubeStormerScene();
    const std::vector<const Item*> items = loaderItems(scene);
    std::set<double> starts;
    for (int i = 0; i < 26; ++i)
        for (int c = scenes::kHeading; c <= scenes::kBank; ++c) {
            const auto& keys = items[static_cast<size_t>(i)]->channel(c).keys();
            for (size_t k = 0; k + 1 < keys.size(); ++k)
                if (keys[k].value == 0.0 && keys[k + 1].value != 0.0)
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
    // The value of a channel of linear keys at a beat.
    auto at = [](const scenes::Envelope& e, double beat) {
        const auto& keys = e.keys();
        if (beat <= keys.front().beat)
            return keys.front().value;
        for (size_t k = 1; k < keys.size(); ++k)
            if (beat <= keys[k].beat) {
                const double u = (beat - keys[k - 1].beat) / (keys[k].beat - keys[k - 1].beat);
                return keys[k - 1].value + u * (keys[k].value - keys[k - 1].value);
            }
        return keys.back().value;
    };
    // Just after each turn has ended (a turn takes 0.75 beat; the next
    // starts a beat later at the soonest).
    for (const score::Event& hit : score::soundtrack().hits(score::Part::Metal, 448, 560)) {
        const double beat = hit.beat + 0.8;
        std::set<std::tuple<long, long, long>> places;
        for (int i = 0; i < 26; ++i) {
            const Item& cube = *items[static_cast<size_t>(i)];
            long p[3];
            for (int a = 0; a < 3; ++a) {
                const double v = at(cube.channel(a), beat) / spacing;
                p[a] = std::lround(v);
                EXPECT_NEAR(v, static_cast<double>(p[a]), 1e-3) << "cube " << i << " at beat " << beat;
            }
            EXPECT_FALSE(p[0] == 0 && p[1] == 0 && p[2] == 0);
            places.insert({p[0], p[1], p[2]});
        }
        EXPECT_EQ(places.size(), 26u) << "at beat " << beat;
    }
}

} // namespace
