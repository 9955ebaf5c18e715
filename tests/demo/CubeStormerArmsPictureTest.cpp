// The cube stormer's four arms, rendered for real from the generated
// content at 320 x 180 in the close shots: each frame against the same
// frame without the arms drawn. Where the arms are (the pixels they
// change), they must be lit well enough for their form to read.

#include "scene/Node.h"
#include "scenes/cubestormer/CubeStormer.h"
#include "scenes/cubestormer/Cues.h"
#include "support/SceneCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace orvo;
using namespace orvo::test;
using corvane::Node;
using corvane::Ref;

// The arms hang under the machine model's first material: root, program
// node, machine model, brushed metal.
class CubeStormerWithoutArms : public cubestormer::CubeStormer {
public:
    void update(float beat) override
    {
        cubestormer::CubeStormer::update(beat);
        scene()->root()->firstChild()->firstChild()->firstChild()->setVisible(false);
    }
};

struct Coverage {
    double share = 0.0;         // of the frame
    double meanLuminance = 0.0; // over those pixels, 0-255
    double litShare = 0.0;      // of the frame: arm pixels brighter by 24 levels than what they hide
};

// The pixels where `with` differs from `without` by more than 8 levels in
// some channel, their mean luminance in `with`, and the share of the frame
// where the arms stand out lit against what lies behind them.
Coverage coverage(const Image& with, const Image& without)
{
    Coverage c;
    long count = 0, lit = 0;
    const auto luminanceOf = [](const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; };
    double sum = 0.0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            const uint8_t *p = with.pixel(x, y), *q = without.pixel(x, y);
            if (std::abs(p[0] - q[0]) > 8 || std::abs(p[1] - q[1]) > 8 || std::abs(p[2] - q[2]) > 8) {
                const double luminance = luminanceOf(p);
                ++count;
                sum += luminance;
                lit += luminance > luminanceOf(q) + 24.0 ? 1 : 0;
            }
        }
    c.share = static_cast<double>(count) / (with.width * with.height);
    c.meanLuminance = count > 0 ? sum / static_cast<double>(count) : 0.0;
    c.litShare = static_cast<double>(lit) / (with.width * with.height);
    return c;
}

TEST(CubeStormerArms, AreLitInTheCloseShots)
{
    // The opening close shot, the low shot and the close shot after 520.
    const float from = cubestormer::kSceneStart + 4.0f, step = 38.0f;
    const auto make = [&](std::function<Ref<Part>()> part, const char* keep) {
        return sceneCapture(std::move(part), cubestormer::kSceneStart, cubestormer::kSceneEnd, from, from + 2.0f * step,
                            step, keep);
    };
    SceneCapture with = make([] { return Ref<Part>(new cubestormer::CubeStormer()); }, "cubestormer_arms");
    ASSERT_TRUE(with.run()) << with.errors;
    SceneCapture without = make([] { return Ref<Part>(new CubeStormerWithoutArms()); }, "cubestormer_no_arms");
    ASSERT_TRUE(without.run()) << without.errors;
    ASSERT_EQ(with.frames.size(), 3u);
    ASSERT_EQ(without.frames.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const Coverage arms = coverage(with.frames[k], without.frames[k]);
        std::printf("arms at beat %.0f: %.1f %% of the frame, mean luminance %.1f, lit against the back %.1f %%\n", with.beats[k],
                    100.0 * arms.share, arms.meanLuminance, 100.0 * arms.litShare);
        EXPECT_GT(arms.share, 0.05) << "beat " << with.beats[k];
        EXPECT_GT(arms.litShare, 0.045) << "beat " << with.beats[k];
    }
}

} // namespace
