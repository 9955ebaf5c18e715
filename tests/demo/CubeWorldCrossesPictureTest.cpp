// The Cube world's crosses rendered for real from the generated content at
// 320 x 180: absent just before the crash at 32, all of them in at full
// size just after it. Each frame is compared with the same frame without
// the crosses.

#include "scene/Node.h"
#include "scenes/cubeworld/CubeWorld.h"
#include "scenes/cubeworld/Cues.h"
#include "support/SceneCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace orvo;
using orvo::cubeworld::CubeWorld;
using namespace orvo::test;
using corvane::Node;
using corvane::Ref;

class CubeWorldWithoutCrosses : public CubeWorld {
public:
    void update(float beat) override
    {
        CubeWorld::update(beat);
        Node* materials = scene()->root()->firstChild()->firstChild()->firstChild().get();
        materials->nextSibling()->nextSibling()->nextSibling()->setVisible(false);
    }
};

// Share of the frame where the crosses' orange shows in `with` and not in
// `without` (the clouds drift on their own between the two runs, so grey
// and white changes do not count).
double orangeAdded(const Image& with, const Image& without)
{
    int n = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            const uint8_t *p = with.pixel(x, y), *q = without.pixel(x, y);
            const bool orange = p[0] > 90 && p[0] > 2 * p[2] + 30 && p[0] > p[1] + 30;
            n += orange && std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 48 ? 1 : 0;
        }
    return static_cast<double>(n) / (with.width * with.height);
}

TEST(CubeWorldCrosses, AbsentBeforeTheCrashAndAllInJustAfterIt)
{
    // Just before the crash, at the top of the crosses' punch (all fifteen
    // grow over 0.15 beat from the crash) and once it has settled (0.6),
    // before the first kick pulses them.
    const float before = cubeworld::kCrossesIn - 0.1f, step = 0.25f, after = before + 3.0f * step;
    const auto make = [&](std::function<Ref<Part>()> part, const char* keep) {
        return sceneCapture(std::move(part), cubeworld::kStart, cubeworld::kEnd, before, after, step, keep);
    };
    SceneCapture with = make([] { return Ref<Part>(new CubeWorld()); }, "cubeworld_crosses");
    ASSERT_TRUE(with.run()) << with.errors;
    SceneCapture without = make([] { return Ref<Part>(new CubeWorldWithoutCrosses()); }, "cubeworld_crosses_hidden");
    ASSERT_TRUE(without.run()) << without.errors;
    ASSERT_EQ(with.frames.size(), 4u);
    ASSERT_EQ(without.frames.size(), 4u);
    const double early = orangeAdded(with.frames[0], without.frames[0]);
    const double punch = orangeAdded(with.frames[1], without.frames[1]);
    const double settled = orangeAdded(with.frames[3], without.frames[3]);
    std::printf("crosses cover %.2f %% of the frame at %.2f, %.2f %% at %.2f, %.2f %% at %.2f\n", 100.0 * early,
                with.beats[0], 100.0 * punch, with.beats[1], 100.0 * settled, with.beats[3]);
    EXPECT_EQ(early, 0.0);
    EXPECT_GT(settled, 0.01);
    // All of them are in at the punch, at more than their settled size.
    EXPECT_GT(punch, 0.8 * settled);
}

} // namespace
