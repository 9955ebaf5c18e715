// The Cathedral's nave behind the depth of field, rendered for real from
// the generated content at 320 x 180: what the lit features drawn into the
// light buffer (the lamps' glass, the clerestory and east windows, the
// pools under the lamps) add to each frame, against the same frame
// without them. Behind the focused subject the nave is blurred to a few
// soft shapes; these are what must still stand out of it.

#include "scenes/cathedral/Cathedral.h"
#include "scenes/cathedral/Cues.h"
#include "support/SceneCapture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace orvo;
using namespace orvo::test;
using corvane::Ref;

class CathedralWithoutLitFeatures : public cathedral::Cathedral {
public:
    void drawIntoLightBuffer(corvane::Device&, const corvane::Matrix4&, float) override {}
};

TEST(CathedralNave, LitFeaturesStandOutBehindTheFocus)
{
    // Under the falling first chain as the swarms come (346), the pier's
    // foot (355), the far chains after the crash (364) and the third
    // chain's fall (373).
    const float from = cathedral::kSwarmsIn + 1.5f, step = 9.0f, to = from + 3.0f * step;
    const auto make = [&](std::function<Ref<Part>()> part, const char* keep) {
        return sceneCapture(std::move(part), cathedral::kSceneStart, cathedral::kSceneEnd, from, to, step, keep);
    };
    SceneCapture with = make([] { return Ref<Part>(new cathedral::Cathedral()); }, "cathedral_nave");
    ASSERT_TRUE(with.run()) << with.errors;
    SceneCapture without = make([] { return Ref<Part>(new CathedralWithoutLitFeatures()); }, "cathedral_nave_unlit");
    ASSERT_TRUE(without.run()) << without.errors;
    ASSERT_EQ(with.frames.size(), 4u);
    ASSERT_EQ(without.frames.size(), 4u);
    double total = 0.0;
    for (size_t k = 0; k < 4; ++k) {
        const double shown = changedShare(with.frames[k], without.frames[k], 24);
        std::printf("lit features at beat %.0f: %.2f %% of the frame, mean luminance %.1f (%.1f without)\n",
                    with.beats[k], 100.0 * shown, meanLuminance(with.frames[k]), meanLuminance(without.frames[k]));
        EXPECT_GT(shown, 0.02) << "beat " << with.beats[k];
        total += shown;
    }
    EXPECT_GT(total / 4.0, 0.05);
}

} // namespace
