// flowers-1.rmsh and flowers.lws as the generator writes them: the petals'
// flashes on the score's bells, the items the scene reads, flowers and
// worms on the ground, and glowing parts in the flower's frame where its
// petal lights hang.

#include "models/Builders.h"
#include "models/FlowersLayout.h"
#include "scenes/Builders.h"
#include "scenes/flowers/Cues.h"
#include "score/Score.h"

#include "SceneFileItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

using namespace contentgen;
using scenes::Item;
using scenes::ItemKind;
using test::loaderItems;

// Each non-negative start in every row of the flash table must be a bell. Negative starts are
// skipped. Conversely, every bell in [384, 448) must start some flash.
TEST(FlowersScore, EveryFlashStartsOnABellAndEveryBellStartsAFlash)
{
    const std::vector<double> bells = score::soundtrack().hitBeats(score::Part::Bell, 384.0, 448.0);
    const std::set<double> bellSet(bells.begin(), bells.end());
    std::set<double> flashes;
    for (const orvo::flowers::FlashStarts& row : orvo::flowers::kFlashTable)
        for (float start : row.start)
            if (start >= 0.0f) {
                // The float start is widened to double and must match a bell exactly, with no
                // tolerance.
                EXPECT_TRUE(bellSet.count(start)) << "flash at " << start << " has no bell";
                flashes.insert(start);
            }
    for (double b : bells)
        EXPECT_TRUE(flashes.count(b)) << "bell at " << b << " flashes nothing";
}

TEST(FlowersSceneFile, HoldsTheFlowersTheWormsAndTheCameraLast)
{
    const scenes::SceneFile scene = scenes::flowersScene();
    const std::vector<const Item*> items = loaderItems(scene);
    // Item 0 is counted but its kind is not checked: items 1 to 41 must be objects and item 42 is
    // the camera.
    ASSERT_EQ(items.size(), 43u);
    EXPECT_EQ(items.back()->kind(), ItemKind::Camera);
    for (int i = 1; i <= 41; ++i)
        EXPECT_EQ(items[static_cast<size_t>(i)]->kind(), ItemKind::Object) << i;
    // The flowers stand on the ground, at time 0.
    for (int d = 0; d < flowers::kFlowerCount; ++d) {
        // Flower d is item d + 1. Its first key must sit at beat 0 and within 0.05 of the ground
        // height under its x and z.
        const Item& f = *items[static_cast<size_t>(d + 1)];
        const float x = static_cast<float>(f.channel(scenes::kX).keys().front().value);
        const float y = static_cast<float>(f.channel(scenes::kY).keys().front().value);
        const float z = static_cast<float>(f.channel(scenes::kZ).keys().front().value);
        EXPECT_EQ(f.channel(scenes::kX).keys().front().beat, 0.0) << "flower " << d;
        EXPECT_NEAR(y, flowers::groundHeight(x, z), 0.05f) << "flower " << d;
    }
}

TEST(FlowersSceneFile, WormsComeOutOnBellsAndCrawlOnTheGroundInsideTheScene)
{
    const scenes::SceneFile scene = scenes::flowersScene();
    const std::vector<const Item*> items = loaderItems(scene);
    const std::vector<double> bells = score::soundtrack().hitBeats(score::Part::Bell, 384.0, 448.0);
    // Items 14 to 41 are the worms, 28 of them.
    for (int i = 14; i <= 41; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        const Item& worm = *items[static_cast<size_t>(i)];
        const auto& xs = worm.channel(scenes::kX).keys();
        const auto& ys = worm.channel(scenes::kY).keys();
        const auto& zs = worm.channel(scenes::kZ).keys();
        ASSERT_GE(xs.size(), 6u);
        EXPECT_NE(std::find(bells.begin(), bells.end(), xs.front().beat), bells.end()) << "starts off the bells";
        EXPECT_LE(xs.back().beat, 447.0);
        // Each worm starts on a bell, ends by beat 447 and crawls for at least 6 beats.
        EXPECT_GE(xs.back().beat - xs.front().beat, 6.0);
        EXPECT_EQ(worm.channel(scenes::kX).pre(), scenes::Behaviour::Linear) << "the tail must not fold";
        // Key 0 is left out of the ground and step checks; every later key must lie between 0.02
        // and 0.12 above the ground. It must also move less than 0.2 in x and z from the key
        // before.
        for (size_t k = 1; k < xs.size(); ++k) {
            const float x = static_cast<float>(xs[k].value), z = static_cast<float>(zs[k].value);
            const float above = static_cast<float>(ys[k].value) - flowers::groundHeight(x, z);
            EXPECT_GE(above, 0.02f) << "key " << k << " under the ground";
            EXPECT_LE(above, 0.12f) << "key " << k << " off the ground";
            const float step = std::hypot(x - static_cast<float>(xs[k - 1].value), z - static_cast<float>(zs[k - 1].value));
            EXPECT_LT(step, 0.2f) << "key " << k << ": too fast for the scales";
        }
    }
}

TEST(FlowersModel, GlowingPartsCoverTheirPetalsInTheFlowersFrameAboveTheirLights)
{
    const meshes::Model model = models::flowersModel();
    // Bin 0 is the flower, bin 1 the ground and bins 2 to 6 the glowing parts, one per petal.
    ASSERT_EQ(model.binCount(), 7);
    for (int b = 0; b < model.binCount(); ++b)
        for (const meshes::Vertex& v : model.bin(b).vertices)
            ASSERT_TRUE(std::isfinite(v.position.x + v.position.y + v.position.z + v.normal.x + v.normal.y + v.normal.z))
                << "bin " << b << ": a vertex that is not a number";
    const meshes::Bounds flower = model.bin(0).bounds();
    EXPECT_NEAR(flower.min.y, -0.08f, 0.02f) << "the foot sinks into the ground a little";
    EXPECT_LT(flower.max.y, 0.9f);
    EXPECT_LT(std::max(std::abs(flower.min.x), std::abs(flower.max.x)), 1.0f);
    // Petal k reaches out to (x, z) = reach[k]. Its light is taken at 0.9 of that, so the glow's
    // centre must lie within 0.15 of, for example, (0, 0.756) for petal 0.
    const float reach[5][2] = {{0.0f, 0.84f}, {0.79f, 0.26f}, {0.5f, -0.69f}, {-0.5f, -0.69f}, {-0.79f, 0.26f}};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE("petal " + std::to_string(k));
        const meshes::Mesh& glow = model.bin(2 + k);
        ASSERT_FALSE(glow.empty());
        glm::vec3 centre(0.0f);
        for (const meshes::Vertex& v : glow.vertices)
            centre += v.position;
        centre /= static_cast<float>(glow.vertices.size());
        // Towards the petal's light, which hangs under it.
        const glm::vec2 light(0.9f * reach[k][0], 0.9f * reach[k][1]);
        EXPECT_LT(glm::length(glm::vec2(centre.x, centre.z) - light), 0.15f);
        const meshes::Bounds b = glow.bounds();
        EXPECT_GT(b.max.y, flowers::kLampHeight + 0.05f);
        // The glowing shells stand 0.045 off the flower's surfaces.
        for (int a = 0; a < 3; ++a) {
            // On each axis the glow may extend at most 0.06 beyond the flower's bounds.
            EXPECT_GE(b.min[a], flower.min[a] - 0.06f);
            EXPECT_LE(b.max[a], flower.max[a] + 0.06f);
        }
    }
    const meshes::Bounds ground = model.bin(1).bounds();
    // Every flower spot must keep at least 3 from either x edge of the ground, 1 from its low z
    // edge and 3 from its high z edge.
    for (const flowers::FlowerSpot& f : flowers::kFlowers) {
        EXPECT_GT(f.x, ground.min.x + 3.0f);
        EXPECT_LT(f.x, ground.max.x - 3.0f);
        EXPECT_GT(f.z, ground.min.z + 1.0f);
        EXPECT_LT(f.z, ground.max.z - 3.0f);
    }
}

} // namespace
