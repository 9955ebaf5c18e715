// The Cathedral's stained glass rendered for real from the generated
// content at 320 x 180: from the nave, the lamps' panes and the clerestory
// windows show. Each frame is compared with the same frame without the
// glass bin drawn as geometry.

#include "scene/Node.h"
#include "scenes/cathedral/Cathedral.h"
#include "scenes/cathedral/Cues.h"
#include "support/SceneCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace orvo;
using namespace orvo::test;
using corvane::Node;
using corvane::Ref;

// The cathedral model's seventh material holds the glass.
class CathedralWithoutGlass : public cathedral::Cathedral {
public:
    void update(float beat) override
    {
        Cathedral::update(beat);
        Node* material = scene()->root()->firstChild()->firstChild()->nextSibling()->firstChild().get();
        for (int i = 0; i < 6; ++i)
            material = material->nextSibling().get();
        material->setVisible(false);
    }
};

TEST(CathedralGlass, ShowsFromTheNave)
{
    // Under the chains at the start, and looking down the nave at the far
    // chains after the crash at 360.
    const float first = cathedral::kSceneStart + 2.0f, last = cathedral::kSwarmsBack + 2.0f;
    const auto make = [&](std::function<Ref<Part>()> part, const char* keep) {
        return sceneCapture(std::move(part), cathedral::kSceneStart, cathedral::kSceneEnd, first, last, last - first, keep);
    };
    SceneCapture with = make([] { return Ref<Part>(new cathedral::Cathedral()); }, "cathedral_glass");
    ASSERT_TRUE(with.run()) << with.errors;
    SceneCapture without = make([] { return Ref<Part>(new CathedralWithoutGlass()); }, "cathedral_glass_hidden");
    ASSERT_TRUE(without.run()) << without.errors;
    ASSERT_EQ(with.frames.size(), 2u);
    ASSERT_EQ(without.frames.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const double shown = changedShare(with.frames[k], without.frames[k], 16);
        std::printf("stained glass at beat %.0f: %.2f %% of the frame\n", with.beats[k], 100.0 * shown);
        EXPECT_GT(shown, 0.005) << "beat " << with.beats[k];
    }
}

} // namespace
