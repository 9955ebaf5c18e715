// The Flowers' rules on their own: the petals' flash table (which glowing
// part of which flower is lit, and how brightly, at a beat), a worm's
// light fading in and out around its path's window, and a worm that grows
// from its first key and keeps its length after its last.

#include "scene/Envelope.h"
#include "scene/Light.h"
#include "scenes/flowers/Cues.h"
#include "scenes/flowers/FlowersFlashes.h"
#include "scenes/flowers/FlowersWorm.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

using namespace corvane;
using namespace orvo;
using namespace orvo::flowers;
using namespace orvo::test;

namespace {

// A lit glowing part: flower, bin, glow.
struct Lit {
    int flower, bin;
    float glow;
    bool operator<(const Lit& o) const { return std::tie(flower, bin) < std::tie(o.flower, o.bin); }
};

// The garden's flashes with flower d placed at x = d, so that a record
// tells its flower.
FlowerFlashes garden()
{
    FlowerFlashes flashes;
    for (int d = 0; d < 13; ++d)
        flashes.addFlower(d, Matrix4::translation(Vector3(static_cast<float>(d), 0.0f, 0.0f)));
    return flashes;
}

std::set<Lit> litAt(const FlowerFlashes& flashes, float beat)
{
    std::set<Lit> lit;
    for (const FlashRecord& r : flashes.records())
        for (int k = 0; k < kFlashParts; ++k) {
            const float glow = flashGlow(r.start[k], beat);
            if (glow >= 0.0f)
                lit.insert({static_cast<int>(std::lround(r.placement.translation().x)), kFirstGlowBin + k, glow});
        }
    return lit;
}

TEST(FlowersFlashes, RecordsComeInFlowerOrderTwoPerFlowerButNoneForFlowerEight)
{
    const FlowerFlashes flashes = garden();
    std::vector<int> flowers;
    for (const FlashRecord& r : flashes.records())
        flowers.push_back(static_cast<int>(std::lround(r.placement.translation().x)));
    EXPECT_EQ(flowers, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 9, 10, 11, 12}));
}

TEST(FlowersFlashes, TheTableLightsThePartsItNamesAtTheirBeatsAndFadesThemOverABeat)
{
    const struct {
        float beat;
        std::set<std::pair<int, int>> lit; // (flower, bin)
        float glow;                        // of every lit part
    } cases[] = {
        {383.99f, {}, 0.0f},
        {384.0f, {{1, 2}, {2, 2}}, 1.0f},                   // the first flash: bin 2 of flowers 1 and 2
        {384.5f, {{1, 2}, {2, 2}}, 0.5f},
        {385.0f, {}, 0.0f},                                 // dark again a beat later
        {385.5f, {{1, 3}, {2, 3}}, 1.0f},
        {392.0f, {{0, 6}, {1, 6}, {2, 6}}, 1.0f},
        {392.75f, {{0, 6}, {1, 6}, {2, 6}}, 0.25f},
        {400.0f, {{0, 5}, {1, 5}, {2, 5}, {3, 6}}, 1.0f},
        {414.0f, {{3, 3}, {4, 3}, {5, 5}}, 1.0f},           // the extra bell
        {436.5f, {{6, 2}, {7, 3}, {9, 5}, {10, 5}, {11, 5}, {12, 5}}, 1.0f},
        {444.5f, {{7, 2}, {9, 3}, {10, 3}, {11, 3}, {12, 3}}, 1.0f},
        {445.5f, {}, 0.0f},                                 // the last flash is over
    };
    const FlowerFlashes flashes = garden();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "beat " << c.beat);
        std::set<std::pair<int, int>> lit;
        for (const Lit& l : litAt(flashes, c.beat)) {
            lit.insert({l.flower, l.bin});
            EXPECT_NEAR(l.glow, c.glow, 1e-4f) << "flower " << l.flower << " bin " << l.bin;
        }
        EXPECT_EQ(lit, c.lit);
    }
}

TEST(FlowersFlashes, FlowerEightAndTheMinusOneNeverFire)
{
    const FlowerFlashes flashes = garden();
    for (float beat = 380.0f; beat < 452.0f; beat += 0.125f)
        for (const Lit& l : litAt(flashes, beat)) {
            EXPECT_NE(l.flower, 8) << "beat " << beat;
            EXPECT_FALSE(l.flower == 7 && l.bin == 3 && beat > 440.0f) << "beat " << beat;
        }
    for (float beat : {-1.0f, -0.5f, 0.0f})
        EXPECT_LT(flashGlow(-1.0f, beat), 0.0f) << "beat " << beat;
}

// A path along +x at half a unit a beat from `first` to `last`.
EnvelopePath straightPath(float first, float last)
{
    EnvelopePath path{makeRef<Envelope>(), makeRef<Envelope>(), makeRef<Envelope>()};
    path.x->addKey(0.0f, first, KeyShape::Linear);
    path.x->addKey(0.5f * (last - first), last, KeyShape::Linear);
    path.y->addKey(0.03f, first, KeyShape::Linear);
    path.z->addKey(0.0f, first, KeyShape::Linear);
    return path;
}

TEST(FlowersWormLight, DarkBeforeItsPathFullTwoBeatsInFadingOverTheLastTwoDarkAfter)
{
    const struct {
        float beat, level;
    } cases[] = {
        {399.0f, 0.0f}, {400.0f, 0.0f}, {401.0f, 0.5f}, {402.0f, 1.0f}, {410.0f, 1.0f},
        {418.0f, 1.0f}, {419.0f, 0.5f}, {420.0f, 0.0f}, {421.0f, 0.0f}, {447.0f, 0.0f},
    };
    FlowersPointLightController controller(straightPath(400.0f, 420.0f), 400.0f, 420.0f);
    PointLight light(Vector3(1.0f, 0.8f, 0.6f), 5.0f, 0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "beat " << c.beat);
        EXPECT_NEAR(controller.level(c.beat), c.level, 1e-5f);
        controller.update(light, c.beat);
        EXPECT_NEAR(light.intensity(), 3.0f * c.level, 1e-5f);
    }
    // An eighth of a beat ahead of the head.
    controller.update(light, 410.0f);
    EXPECT_NEAR(light.transform().position.x, 0.5f * 10.125f, 1e-4f);
}

class FlowersWormTest : public GLTest {};

TEST_F(FlowersWormTest, AWormIsHiddenBeforeItsPathGrowsAlongItAndKeepsItsLengthAfter)
{
    Ref<PathWorm> worm = makeRef<PathWorm>(straightPath(400.0f, 420.0f), wormStyle());
    EXPECT_FLOAT_EQ(worm->span(), 20.0f);
    EXPECT_NEAR(worm->worm()->vScale, 4.0f, 1e-6f);
    auto drawn = [&] { return worm->worm()->currentMesh()->bin(0).count; };

    worm->update(399.0f);
    EXPECT_FALSE(worm->visible());
    worm->update(400.0f);
    EXPECT_TRUE(worm->visible());
    EXPECT_EQ(drawn(), 0u) << "a tenth of a beat long: shorter than two rings";
    worm->update(401.0f);
    const uint32_t atOne = drawn();
    worm->update(410.0f);
    const uint32_t atTen = drawn();
    worm->update(420.0f);
    const uint32_t atEnd = drawn();
    EXPECT_GT(atOne, 0u);
    EXPECT_GT(atTen, atOne);
    EXPECT_GT(atEnd, atTen);
    const int mesh = worm->worm()->current();
    for (float beat : {421.0f, 430.0f, 447.9f}) {
        worm->update(beat);
        EXPECT_TRUE(worm->visible()) << "beat " << beat;
        EXPECT_EQ(drawn(), atEnd) << "beat " << beat;
        EXPECT_EQ(worm->worm()->current(), mesh) << "beat " << beat << ": not rebuilt";
    }
}

TEST_F(FlowersWormTest, AWormFirstSeenAfterItsPathEndedShowsItsWholeLength)
{
    Ref<PathWorm> grown = makeRef<PathWorm>(straightPath(400.0f, 420.0f), wormStyle());
    grown->update(420.0f);
    Ref<PathWorm> late = makeRef<PathWorm>(straightPath(400.0f, 420.0f), wormStyle());
    late->update(430.0f);
    EXPECT_TRUE(late->visible());
    EXPECT_EQ(late->worm()->currentMesh()->bin(0).count, grown->worm()->currentMesh()->bin(0).count);
}

} // namespace
