// The Flowers rendered for real from the generated content at 320 x 180 and
// checked as pictures against the same frames without an element: in the
// head shots of every phrase the flower fills a good part of the frame and
// a good part of it is lit; a petal's flash fades to nothing over its beat instead of being
// cut off at its end. The frames are kept in <bin>/test_pictures/flowers_*.

#include "scene/Node.h"
#include "scenes/flowers/Cues.h"
#include "scenes/flowers/Flowers.h"
#include "support/SceneCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace orvo;
using namespace orvo::test;
using corvane::Node;
using corvane::Ref;

// The flowers hidden, each with the six lights it carries.
class FlowersWithoutFlowers : public flowers::Flowers {
public:
    void update(float beat) override
    {
        Flowers::update(beat);
        Node* material = scene()->root()->firstChild()->firstChild()->firstChild().get();
        // The ground first, then the thirteen flowers.
        for (Node* n = material->firstChild()->nextSibling().get(); n; n = n->nextSibling().get())
            n->setVisible(false);
    }
};

// The petals never flash.
class FlowersWithoutFlashes : public flowers::Flowers {
public:
    void drawIntoLightBuffer(corvane::Device&, const corvane::Matrix4&, float) override {}
};

SceneCapture capture(std::function<Ref<Part>()> make, float from, float to, float step, const std::string& keep)
{
    return sceneCapture(std::move(make), flowers::kSceneStart, flowers::kSceneEnd, from, to, step, keep);
}

bool differs(const Image& a, const Image& b, int x, int y, int threshold)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(a.pixel(x, y)[c] - b.pixel(x, y)[c]) > threshold)
            return true;
    return false;
}

// Sum over the frame of what `with` adds to `without` in any channel.
double addedLight(const Image& with, const Image& without)
{
    double sum = 0.0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::max(0, with.pixel(x, y)[c] - without.pixel(x, y)[c]);
    return sum;
}

// Of the pixels where `with` differs from `without` (the flower): their
// share of the frame, their mean luminance, and the share of the frame
// where they are lit (luminance above kLit).
struct FlowerInFrame {
    double coverage = 0.0, luminance = 0.0, lit = 0.0;
};
constexpr double kLit = 96.0;

FlowerInFrame flowerIn(const Image& with, const Image& without, int threshold)
{
    FlowerInFrame f;
    int n = 0, lit = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x)
            if (differs(with, without, x, y, threshold)) {
                const double l = meanLuminance(with, x, y, x + 1, y + 1);
                f.luminance += l;
                lit += l > kLit ? 1 : 0;
                ++n;
            }
    const double frame = static_cast<double>(with.width * with.height);
    f.coverage = n / frame;
    f.luminance = n ? f.luminance / n : 0.0;
    f.lit = lit / frame;
    return f;
}

TEST(FlowersPictures, EachHeadShotIsFilledByItsLitFlower)
{
    // Two beats into each eight-beat phrase, while its bells ring and the
    // camera is at the flower's head (the last phrase pulls back from the
    // cluster of the last flowers).
    constexpr float kFirst = 386.0f, kLast = 442.0f, kPhrase = 8.0f;
    SceneCapture with = capture([] { return Ref<Part>(new flowers::Flowers()); }, kFirst, kLast, kPhrase, "flowers_heads");
    ASSERT_TRUE(with.run()) << with.errors;
    SceneCapture without =
        capture([] { return Ref<Part>(new FlowersWithoutFlowers()); }, kFirst, kLast, kPhrase, "flowers_heads_hidden");
    ASSERT_TRUE(without.run()) << without.errors;
    ASSERT_EQ(with.frames.size(), 8u);
    ASSERT_EQ(without.frames.size(), 8u);
    double coverage = 0.0, lit = 0.0;
    for (size_t k = 0; k < with.frames.size(); ++k) {
        SCOPED_TRACE("beat " + std::to_string(with.beats[k]));
        const FlowerInFrame f = flowerIn(with.frames[k], without.frames[k], 12);
        std::printf("head shot at beat %.0f: the flower covers %.1f %% of the frame (mean luminance %.1f), lit over "
                    "%.1f %%\n",
                    with.beats[k], 100.0 * f.coverage, f.luminance, 100.0 * f.lit);
        coverage += f.coverage / 8.0;
        lit += f.lit / 8.0;
        EXPECT_GT(f.coverage, 0.25);
        EXPECT_GT(f.lit, 0.06);
    }
    // Over the phrases, the lit flower fills more than a tenth of the frame.
    EXPECT_GT(lit, 0.11);
    RecordProperty("mean_coverage", std::to_string(coverage));
    RecordProperty("mean_lit", std::to_string(lit));
}

TEST(FlowersPictures, AFlashFadesToNothingOverItsBeat)
{
    // Flower 0's first petal and flowers 1 and 2's flash at 393.5 while the
    // camera looks up at flower 0; nothing else flashes until 395.
    const float start = flowers::kFlashTable[0].start[0];
    ASSERT_EQ(start, 393.5f);
    const float early = start + 0.05f, late = start + 0.97f * flowers::kFlashBeats;
    SceneCapture with = capture([] { return Ref<Part>(new flowers::Flowers()); }, early, late, late - early, "flowers_flash");
    ASSERT_TRUE(with.run()) << with.errors;
    SceneCapture without = capture([] { return Ref<Part>(new FlowersWithoutFlashes()); }, early, late, late - early,
                                   "flowers_flash_hidden");
    ASSERT_TRUE(without.run()) << without.errors;
    ASSERT_EQ(with.frames.size(), 2u);
    ASSERT_EQ(without.frames.size(), 2u);
    // The light the flash adds: the sum of the differences over the frame.
    const double atStart = addedLight(with.frames[0], without.frames[0]);
    const double nearEnd = addedLight(with.frames[1], without.frames[1]);
    std::printf("flash adds %.0f levels over the frame at %.2f, %.0f at %.2f\n", atStart, early, nearEnd, late);
    EXPECT_GT(changedShare(with.frames[0], without.frames[0], 24), 0.01) << "the flash does not show";
    // A linear fade leaves 3 percent at 0.97 of the beat (the start
    // saturates in places, so the share comes out a little larger).
    EXPECT_LT(nearEnd, 0.15 * atStart) << "the flash is still lit at the end of its beat";
}

} // namespace
