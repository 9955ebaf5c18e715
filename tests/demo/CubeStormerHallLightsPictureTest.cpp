// The ring of lights on the cube stormer's hall floor, rendered for real
// from the generated content at 320 x 180: each frame against the same
// frame with the ring kept dark. Nothing of it shows before the hall
// appears at 544 (the ring would glow in empty air round the platform);
// after, it lights the hall's floor.

#include "scene/Light.h"
#include "scenes/cubestormer/CubeStormer.h"
#include "scenes/cubestormer/Cues.h"
#include "support/SceneCapture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace orvo;
using namespace orvo::cubestormer;
using namespace orvo::test;
using corvane::Node;
using corvane::Ref;

// The top-level chain: root, camera, ambient light, then the pulsing
// lights of items 68 on; the hall's ring is the 72 from kFirstHallLight.
class CubeStormerWithoutHallLights : public CubeStormer {
public:
    void update(float beat) override
    {
        CubeStormer::update(beat);
        Node* light = scene()->root()->nextSibling()->nextSibling()->nextSibling().get();
        for (int item = 68; item < cubestormer::kFirstHallLight; ++item)
            light = light->nextSibling().get();
        for (int k = 0; k < 72; ++k, light = light->nextSibling().get())
            static_cast<corvane::Light*>(light)->setIntensity(0.0f);
    }
};

TEST(CubeStormerHallLights, DarkBeforeTheHallAppearsAndLightingItsFloorAfter)
{
    // The opening close shot, the wide shot before the hall and the wide
    // shot after it.
    const float from = cubestormer::kSceneStart + 2.0f, step = 48.0f;
    const auto make = [&](std::function<Ref<Part>()> part, const char* keep) {
        return sceneCapture(std::move(part), cubestormer::kSceneStart, cubestormer::kSceneEnd, from, from + 2.0f * step,
                            step, keep);
    };
    SceneCapture with = make([] { return Ref<Part>(new CubeStormer()); }, "cubestormer_hall_lights");
    ASSERT_TRUE(with.run()) << with.errors;
    SceneCapture without = make([] { return Ref<Part>(new CubeStormerWithoutHallLights()); }, "cubestormer_hall_dark");
    ASSERT_TRUE(without.run()) << without.errors;
    ASSERT_EQ(with.frames.size(), 3u);
    ASSERT_EQ(without.frames.size(), 3u);
    double shown[3];
    for (int k = 0; k < 3; ++k) {
        shown[k] = changedShare(with.frames[static_cast<size_t>(k)], without.frames[static_cast<size_t>(k)], 8);
        std::printf("hall lights at beat %.0f: %.2f %% of the frame\n", with.beats[static_cast<size_t>(k)], 100.0 * shown[k]);
    }
    EXPECT_EQ(shown[0], 0.0);
    EXPECT_EQ(shown[1], 0.0);
    EXPECT_GT(shown[2], 0.01);
}

} // namespace
