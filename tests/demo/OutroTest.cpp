// The outro: its timing rules, its failure paths on damaged content, and
// its frames rendered for real from the generated content.

#include "loaders/ResourceRegistry.h"
#include "effects/ParticleSystem.h"
#include "scene/Scene.h"
#include "scenes/outro/Cues.h"
#include "scenes/outro/Outro.h"
#include "scenes/outro/OutroSplineMesh.h"
#include "support/ContentFixtures.h"
#include "support/SceneCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

using namespace corvane;
using namespace orvo;
using namespace orvo::outro;
using namespace orvo::test;

namespace {

TEST(OutroSplineMesh, UnfoldsFromItsBeatAndFoldsBackFrom620)
{
    const struct {
        float beat, appear, time;
    } cases[] = {
        {600.5f, 600.5f, 0.0f}, // appears with nothing unfolded
        {619.9f, 600.5f, 9.7f}, // fully unfolded well before the fold
        {620.0f, 600.5f, 2.6f}, // the fold starts from "fully unfolded" at once
        {630.4f, 600.5f, 0.0f}, // and is folded away ten beats later
        {625.0f, 605.0f, 1.35f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(OutroSplineMesh::unfoldTime(c.beat, c.appear), c.time, 1e-3f) << "beat " << c.beat;

    const Vector3 points[3] = {{-1, -2, 3}, {0, 1, 0}, {0, 0, 0}};
    Ref<OutroSplineMesh> shape = makeRef<OutroSplineMesh>(MeshBin{0, 0, 3, 0, 2, 4}, points, 600.5f);
    shape->update(600.49f);
    EXPECT_FALSE(shape->visible());
    shape->update(600.5f);
    EXPECT_TRUE(shape->visible());
}

// A scene file of `items` items whose last is a camera, every item with
// channels 0-8 (one key each) unless `dropChannel` names an item and channel.
std::string sceneFile(int items, bool cameraLast, int dropItem = -1, int dropChannel = -1)
{
    std::ostringstream out;
    out << "LWSC\n3\n\n";
    for (int i = 0; i < items; ++i) {
        const bool camera = cameraLast && i == items - 1;
        out << (camera ? "AddCamera\n" : "LoadObjectLayer 1 Objects/outro-1.lwo\n") << "NumChannels 9\n";
        for (int c = 0; c < 9; ++c) {
            if (i == dropItem && c == dropChannel)
                continue;
            out << "Channel " << c << "\n{ Envelope\n  2\n  Key 0 0 3 0 0 0 0 0 0 0\n  Key 1 20 3 0 0 0 0 0 0 0\n}\n";
        }
    }
    return out.str();
}

TEST(OutroScene, DamagedContentStopsTheBuildWithOneLineNamingWhatIsMissing)
{
    TempDir dir("outro");
    // The mesh is looked up by name only; a mesh with its seven bins will do.
    Ref<Mesh> mesh = makeRef<Mesh>();
    mesh->setBins(std::vector<MeshBin>(7, MeshBin{0, 0, 0, 0, 0, 4}));
    ResourceRegistry::instance(Registry::Meshes).add(Outro::kModel, mesh);

    const struct {
        const char* name;
        std::string text;
        const char* mentions;
    } cases[] = {
        {"missing.lws", "", "missing.lws"},
        {"short.lws", sceneFile(20, true), "20 items"},
        {"nocamera.lws", sceneFile(21, false), "not the camera"},
        {"nopath.lws", sceneFile(21, true, 6, 1), "item 6"},
        {"nolight.lws", sceneFile(21, true, 19, 2), "item 19"},
        {"cameraless.lws", sceneFile(21, true, 20, 4), "item 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.text.empty())
            std::ofstream(dir.file(c.name)) << c.text;
        Outro outro(dir.file(c.name));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(outro.buildScene());
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find(c.mentions), std::string::npos) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }

    ResourceRegistry::destroyInstance(Registry::Meshes);
    std::ofstream(dir.file("good.lws")) << sceneFile(21, true);
    Outro outro(dir.file("good.lws"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(outro.buildScene());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("outro-1.rmsh"), std::string::npos);
    ResourceRegistry::destroyInstance(Registry::Meshes);
}

// Frames of the real outro, one every two beats, with and without its
// spline shapes.
class OutroPictures : public ::testing::Test {
protected:
    // The outro without its particles (whose random draws differ from run
    // to run), and with or without its spline shapes, to see what they add.
    class Steady : public Outro {
    public:
        explicit Steady(bool shapes) : shapes_(shapes) {}
        void update(float beat) override
        {
            Outro::update(beat);
            hide(scene()->root().get());
        }

    private:
        void hide(Node* node) const
        {
            for (; node; node = node->nextSibling().get()) {
                if (dynamic_cast<ParticleSystem*>(node) || (!shapes_ && dynamic_cast<OutroSplineMesh*>(node)))
                    node->setVisible(false);
                hide(node->firstChild().get());
            }
        }
        bool shapes_;
    };

    static SceneCapture capture(std::function<Ref<Part>()> make, const char* keep)
    {
        SceneCapture c;
        c.makePart = std::move(make);
        c.start = outro::kStart;
        c.end = outro::kEnd;
        c.from = 560.0f;
        c.to = 630.0f;
        c.step = 2.0f;
        c.keepAs = keep;
        return c;
    }

    static void SetUpTestSuite()
    {
        full = capture([] { return Ref<Part>(new Outro()); }, "outro");
        ran = full.run();
        steady = capture([] { return Ref<Part>(new Steady(true)); }, "");
        ranSteady = steady.run();
        bare = capture([] { return Ref<Part>(new Steady(false)); }, "");
        ranBare = bare.run();
    }

    void SetUp() override
    {
        ASSERT_TRUE(ran) << full.errors;
        ASSERT_TRUE(ranSteady) << steady.errors;
        ASSERT_TRUE(ranBare) << bare.errors;
    }

    static int frameAt(float beat) { return static_cast<int>((beat - 560.0f) / 2.0f); }

    static inline SceneCapture full, steady, bare;
    static inline bool ran = false, ranSteady = false, ranBare = false;
};

TEST_F(OutroPictures, EveryFrameIsLitAndFreeOfSpecks)
{
    for (size_t k = 0; k < full.frames.size(); ++k) {
        SCOPED_TRACE("beat " + std::to_string(full.beats[k]));
        EXPECT_GT(meanLuminance(full.frames[k]), 6.0);
        EXPECT_LT(meanLuminance(full.frames[k]), 200.0);
        EXPECT_LT(speckleShare(full.frames[k]), 0.002);
    }
}

TEST_F(OutroPictures, TheSplineShapesShowOnlyOnceTheyHaveAppeared)
{
    auto difference = [](const Image& a, const Image& b) {
        double sum = 0.0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(a.pixel(x, y)[c] - b.pixel(x, y)[c]);
        return sum / (a.width * a.height * 3.0);
    };
    // Before 600.5 the shapes add nothing; while they stand they do.
    EXPECT_LT(difference(steady.frames[frameAt(598)], bare.frames[frameAt(598)]), 0.05);
    EXPECT_GT(difference(steady.frames[frameAt(612)], bare.frames[frameAt(612)]), 0.5);
}

} // namespace
