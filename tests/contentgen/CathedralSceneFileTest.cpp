// katedral.lws and katedral-1.rmsh / chains-1.rmsh as the demo reads them,
// against the score and the plan they were made from: the chains hang
// where the scene reads them, the paths run inside the scene and leave it
// out of sight, the camera stays inside the nave, and the releases and the
// swarms' entries sit on events of the music.

#include "formats/LWSLoader.h"
#include "models/Builders.h"
#include "models/KatedralLayout.h"
#include "scenes/cathedral/Cues.h"
#include "score/Score.h"
#include "textures/Generators.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

using namespace contentgen::score;
using corvane::Envelope;
namespace k = contentgen::katedral;

namespace {

constexpr float kSecondsToBeats = 7.0f / 3.0f;
constexpr int kCamera = 102;

class CathedralSceneFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.load(std::string(ORVO_BIN_DIR) + "/content/scenes/katedral.lws")) << scene.error();
        ASSERT_EQ(scene.itemCount(), 103);
    }
    const Envelope& channel(int item, int c) const { return *scene.item(item).channels[c]; }
    float at(int item, int c, float beat) const { return channel(item, c).evaluate(beat / kSecondsToBeats); }
    glm::vec3 position(int item, float beat) const
    {
        return {at(item, 0, beat), at(item, 1, beat), at(item, 2, beat)};
    }
    float first(int item) const { return channel(item, 0).firstKey()->time * kSecondsToBeats; }
    float last(int item) const { return channel(item, 0).lastKey()->time * kSecondsToBeats; }

    orvo::LWSLoader scene;
};

TEST_F(CathedralSceneFile, ChainsHangFiveApartFromWallToWall)
{
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE("chain " + std::to_string(c));
        // Links carry no rotation, so each one's offset adds up in world
        // space: the masses the demo hangs.
        glm::vec3 p(0.0f);
        std::vector<glm::vec3> masses;
        for (int l = 0; l < 14; ++l) {
            const int item = 18 + 14 * c + l;
            for (int ch = 3; ch < 6; ++ch)
                EXPECT_EQ(at(item, ch, 0.0f), 0.0f) << "link " << l;
            p += position(item, 0.0f);
            masses.push_back(p);
        }
        const glm::vec3 south = k::chainAnchor(c, -1.0f), north = k::chainAnchor(c, 1.0f);
        EXPECT_LT(glm::distance(masses.front(), south), 1e-3f);
        EXPECT_LT(glm::distance(masses.back(), north), 1e-3f);
        for (size_t i = 1; i < masses.size(); ++i) {
            const float d = glm::distance(masses[i], masses[i - 1]);
            EXPECT_GT(d, 4.0f) << "link " << i;
            EXPECT_LE(d, 5.0f + 1e-3f) << "link " << i;
            EXPECT_GT(masses[i].y, 5.0f) << "the chain hangs above the floor";
            EXPECT_LT(std::fabs(masses[i].z), k::kNaveInner) << "across the nave";
        }
    }
}

TEST_F(CathedralSceneFile, ReleasesSwarmsAndFocusJumpsLandOnTheMusic)
{
    const Score& music = soundtrack();
    const std::vector<double> metal = music.hitBeats(Part::Metal, 336, 384);
    for (float release : orvo::cathedral::kChainRelease)
        EXPECT_NE(std::find(metal.begin(), metal.end(), static_cast<double>(release)), metal.end())
            << "no Metal hit at release " << release;
    const struct {
        float beat;
        Part part;
    } cues[] = {
        {orvo::cathedral::kSwarmsIn, Part::Tom},   {orvo::cathedral::kSwarmsBack, Part::Crash},
        {orvo::cathedral::kFocusNear, Part::Metal}, {orvo::cathedral::kFocusMid, Part::Metal},
        {orvo::cathedral::kFocusClose, Part::Riser},
    };
    for (const auto& cue : cues) {
        const std::vector<double> hits = music.hitBeats(cue.part, cue.beat - 1e-3, cue.beat + 1e-3);
        EXPECT_EQ(hits.size(), 1u) << partName(cue.part) << " at " << cue.beat;
    }
}

TEST_F(CathedralSceneFile, PathsRunInsideTheSceneAndEndOutOfSight)
{
    for (int item = 4; item <= 15; ++item) {
        SCOPED_TRACE("path item " + std::to_string(item));
        for (int c = 1; c < 3; ++c)
            EXPECT_EQ(channel(item, c).lastKey()->time, channel(item, 0).lastKey()->time);
        EXPECT_GE(first(item), 336.0f);
        EXPECT_LT(first(item), 376.0f);
        if (item < 12) {
            // A floor worm: out of the ground, back under it, and on until
            // its 8-beat body is under the floor too.
            EXPECT_LT(position(item, first(item)).y, -0.25f);
            EXPECT_LT(position(item, last(item)).y, -1.0f);
            EXPECT_LT(position(item, last(item) - 8.0f).y, 0.0f);
        } else {
            // A flight: in through the west wall before the swarms come
            // out, and on past the scene's end.
            EXPECT_LT(first(item), orvo::cathedral::kSwarmsIn);
            EXPECT_LT(position(item, first(item)).x, k::kWestX);
            EXPECT_GE(last(item), 384.0f);
        }
    }
}

TEST_F(CathedralSceneFile, TheCameraStaysInsideTheNaveClearOfPiersAndLamps)
{
    for (float beat = 336.0f; beat <= 384.0f; beat += 0.125f) {
        const glm::vec3 eye = position(kCamera, beat);
        SCOPED_TRACE("beat " + std::to_string(beat));
        EXPECT_GE(eye.y, 0.95f) << "above the grass, clear of the floor";
        EXPECT_LT(eye.y, k::kVaultSpringY);
        EXPECT_LT(std::fabs(eye.z), k::kNaveInner - 1.5f);
        EXPECT_GT(eye.x, k::kWestX + 1.0f);
        EXPECT_LT(eye.x, 118.0f);
        for (int i = 0; i < k::kPiers; ++i)
            for (float side : {-1.0f, 1.0f})
                EXPECT_GT(glm::length(glm::vec2(eye.x - k::pierX(i), eye.z - side * k::kArcadeZ)), 3.5f);
        // The middle row of lamps hangs at z = 0 on rods from the vault.
        for (int v = 0; v <= 12; ++v)
            EXPECT_GT(glm::length(glm::vec2(eye.x - k::kBay * v, eye.z)), 1.0f);
    }
}

TEST(CathedralModels, ChainLinksReachFromMassToMassAlongX)
{
    const contentgen::meshes::Model chains = contentgen::models::chainsModel();
    ASSERT_EQ(chains.binCount(), 2);
    for (int b = 0; b < 2; ++b) {
        const contentgen::meshes::Bounds box = chains.bin(b).bounds();
        EXPECT_NEAR(box.min.x, -0.9f, 0.05f) << "bin " << b;
        EXPECT_NEAR(box.max.x, 5.9f, 0.05f) << "bin " << b;
    }
    // Bin 0 lies in the xy plane, bin 1 in the xz plane.
    EXPECT_GT(chains.bin(0).bounds().size().y, 2.0f);
    EXPECT_LT(chains.bin(0).bounds().size().z, 1.0f);
    EXPECT_GT(chains.bin(1).bounds().size().z, 2.0f);
    EXPECT_LT(chains.bin(1).bounds().size().y, 1.0f);
}

TEST(CathedralModels, GrassCardsRiseFromTheirRootsAtVZero)
{
    const contentgen::meshes::Model cathedral = contentgen::models::katedralModel();
    ASSERT_EQ(cathedral.binCount(), 13);
    for (int b = 0; b < 13; ++b)
        EXPECT_FALSE(cathedral.bin(b).empty()) << "bin " << b;
    const contentgen::meshes::Mesh& grass = cathedral.bin(8);
    // Each card: roots (v = 0) on the ground, tips (high v) above them.
    for (size_t i = 0; i + 3 < grass.vertices.size(); i += 4) {
        const auto& root = grass.vertices[i];
        const auto& tip = grass.vertices[i + 3];
        ASSERT_EQ(root.uv.y, 0.0f);
        ASSERT_GT(tip.uv.y, 0.8f);
        ASSERT_GT(tip.position.y, root.position.y + 0.3f);
        ASSERT_LT(root.position.y, 0.5f);
    }
}

TEST(CathedralModels, GrassCardsShowEveryBladeOfTheirTexture)
{
    // The cards leave out the clear margin of "grass_strands.png". Every
    // texel with any cover must lie inside the window of texture the cards
    // show, a texel away from its edges so that filtering does not reach
    // past them.
    const contentgen::meshes::Model cathedral = contentgen::models::katedralModel();
    const contentgen::meshes::Mesh& grass = cathedral.bin(8);
    ASSERT_FALSE(grass.vertices.empty());
    float u0 = 1.0f, u1 = 0.0f, v0 = 1.0f, v1 = 0.0f;
    for (const auto& v : grass.vertices) {
        u0 = std::min(u0, v.uv.x);
        u1 = std::max(u1, v.uv.x);
        v0 = std::min(v0, v.uv.y);
        v1 = std::max(v1, v.uv.y);
    }
    EXPECT_EQ(v0, 0.0f) << "the roots stand on the texture's bottom edge";
    const contentgen::img::Image strands = contentgen::textures::grassStrands();
    const float w = static_cast<float>(strands.width()), h = static_cast<float>(strands.height());
    size_t covered = 0, outside = 0;
    for (int y = 0; y < strands.height(); ++y)
        for (int x = 0; x < strands.width(); ++x) {
            if (strands.at(x, y).a <= 0.0f)
                continue;
            ++covered;
            // The image's top row is the texture's top (v = 1).
            const float left = x / w, right = (x + 1) / w, top = 1.0f - y / h;
            outside += left - 1.0f / w < u0 || right + 1.0f / w > u1 || top + 1.0f / h > v1;
        }
    EXPECT_GT(covered, static_cast<size_t>(w * h) / 4);
    EXPECT_EQ(outside, 0u) << "texels of blades the cards cut off";
    EXPECT_LT((u1 - u0) * v1, 0.85f) << "the cards still take in the clear margin";
}

} // namespace
