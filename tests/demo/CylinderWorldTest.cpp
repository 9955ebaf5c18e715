// The Cylinder world's rules, without pictures: which height keys are a
// cube's low points, when flashes, flares, the logo and the glow strip are
// drawn and how strong, what its controllers show and hide, and what
// building does with content that lacks something.

#include "gpu/Mesh.h"
#include "loaders/ResourceRegistry.h"
#include "scene/Node.h"
#include "scenes/cylinderworld/CylinderWorldControllers.h"
#include "scenes/cylinderworld/Cues.h"
#include "scenes/cylinderworld/CylinderWorld.h"
#include "scenes/cylinderworld/GroundFlash.h"
#include "support/ContentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace corvane;
using namespace orvo;
using namespace orvo::cylinderworld;

Ref<Envelope> curve(const std::vector<std::pair<float, float>>& timeValue, KeyShape shape = KeyShape::Linear)
{
    Ref<Envelope> e = makeRef<Envelope>();
    for (auto [t, v] : timeValue)
        e->addKey(v, t, shape);
    return e;
}

TEST(CylinderWorldLowPoints, OnlyKeysBelowBothNeighboursUpToFive)
{
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> keys; // (time, value)
        std::vector<float> lowPoints;
    } cases[] = {
        {"no keys", {}, {}},
        {"two keys", {{0, 1}, {1, 0}}, {}},
        {"one dip", {{0, 1}, {1, 0}, {2, 1}}, {1}},
        {"the first and last keys are lowest", {{0, 0}, {1, 1}, {2, 0}}, {}},
        {"equal to the key before", {{0, 1}, {1, 0.5f}, {2, 0.5f}, {3, 1}}, {}},
        {"equal to the key after", {{0, 0.5f}, {1, 0.5f}, {2, 1}}, {}},
        {"a plateau between two dips", {{0, 2}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, 2}}, {1, 4}},
        {"seven dips give the first five",
         {{0, 1}, {1, 0}, {2, 1}, {3, 0}, {4, 1}, {5, 0}, {6, 1}, {7, 0}, {8, 1}, {9, 0}, {10, 1},
          {11, 0}, {12, 1}, {13, 0}, {14, 1}},
         {1, 3, 5, 7, 9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lowPoints(*curve(c.keys)), c.lowPoints) << c.what;
}

TEST(CylinderWorldFlashes, DrawnFromStartToEndInclusive)
{
    const GroundFlash cylinder = GroundFlash::at({3.0f, 0.4f, -2.0f}, 136.0f, kCylinderFlashBeats);
    struct Case {
        float beat;
        bool drawn;
    } cases[] = {{135.99f, false}, {136.0f, true}, {138.0f, true}, {140.0f, true}, {140.01f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(cylinder.activeAt(c.beat), c.drawn) << c.beat;
    EXPECT_FLOAT_EQ(cylinder.phase(136.0f), 0.0f);
    EXPECT_FLOAT_EQ(cylinder.phase(140.0f), 1.0f);

    // Flat on the ground at the point's x and z, turned by its x.
    const Matrix4& m = cylinder.placement;
    EXPECT_FLOAT_EQ(m(0, 3), 3.0f);
    EXPECT_FLOAT_EQ(m(1, 3), 0.01f);
    EXPECT_FLOAT_EQ(m(2, 3), -2.0f);
    const Vector3 up = m.transformVector({0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);
    const Vector3 x = m.transformVector({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(std::atan2(x.z, x.x), 3.0f, 1e-5f) << "heading 3 turns x from +x towards +z";
}

TEST(CylinderWorldFlashes, StrengthsOverTheirTime)
{
    // A wall flash swells from nothing to full and back: sin(phase × π).
    struct Swell {
        float phase, alpha;
    } swells[] = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}};
    for (const Swell& s : swells)
        EXPECT_NEAR(flashSwell(s.phase), s.alpha, 1e-6f) << s.phase;

    // The logo: not at 148 or 152, in over half a beat, full to 150, out by 152.
    struct Logo {
        float beat;
        bool shown;
        float alpha;
    } logos[] = {{147.9f, false, 0}, {148.0f, false, 0}, {148.25f, true, 0.5f}, {148.5f, true, 1.0f},
                 {149.2f, true, 1.0f}, {150.0f, true, 1.0f}, {151.0f, true, 0.5f}, {152.0f, false, 0}};
    for (const Logo& l : logos) {
        EXPECT_EQ(logoShown(l.beat), l.shown) << l.beat;
        if (l.shown) {
            EXPECT_NEAR(logoAlpha(l.beat), l.alpha, 1e-5f) << l.beat;
        }
    }

    // The glow strip's frame, four steps a beat, each light offset by its x.
    struct Glow {
        float x, beat, frame;
    } glows[] = {{-5.2f, 128.3f, 63.875f}, {0.0f, 128.3f, 64.125f}, {0.0f, 128.5f, 64.25f}};
    for (const Glow& g : glows)
        EXPECT_FLOAT_EQ(cubeGlowFrame(g.x, g.beat), g.frame) << g.x << " at " << g.beat;
}

// Scene-file curves are in seconds; the controllers take them in beats.
float seconds(float beat) { return beat * 3.0f / 7.0f; }

TEST(CylinderWorldControllers, CylindersShowWhileGrowingAndTurnToRest)
{
    Ref<Envelope> grow =
        curve({{seconds(136.0f), 0.0f}, {seconds(137.0f), 1.2f}, {seconds(140.0f), 1.0f}, {seconds(150.0f), 0.0f}});
    Ref<ConcreteCylinderController> controller = makeRef<ConcreteCylinderController>(grow);
    EXPECT_NEAR(controller->start(), 136.0f, 1e-4f);
    Node node(NodeKind::Drawable);
    struct Case {
        float beat;
        bool visible;
    } cases[] = {{130.0f, false}, {136.0f, false}, {136.5f, true}, {145.0f, true}, {150.0f, false}, {160.0f, false}};
    for (const Case& c : cases) {
        controller->update(node, c.beat);
        EXPECT_EQ(node.visible(), c.visible) << c.beat;
        EXPECT_FLOAT_EQ(node.transform().scale.y, grow->evaluate(c.beat)) << c.beat;
    }
    // A whole turn at the first key, at rest a beat after the last.
    EXPECT_NEAR(controller->spin().evaluate(136.0f), 6.2831855f, 1e-5f);
    EXPECT_NEAR(controller->spin().evaluate(151.0f), 0.0f, 1e-5f);

    // A wall shows from its first height key on, whatever its height.
    Ref<Envelope> height = curve({{seconds(130.0f), -2.0f}, {seconds(131.0f), 0.0f}});
    Ref<Wall2CylinderController> wall = makeRef<Wall2CylinderController>(height);
    for (auto [beat, visible] : {std::pair{129.9f, false}, std::pair{130.0f, true}, std::pair{180.0f, true}}) {
        wall->update(node, beat);
        EXPECT_EQ(node.visible(), visible) << beat;
    }
    EXPECT_NEAR(wall->spin().evaluate(130.0f), -6.2831855f, 1e-5f);
    EXPECT_NEAR(wall->spin().evaluate(132.0f), 0.0f, 1e-5f);
}

// Building from damaged content: a scene file written into a scratch
// content tree, the meshes registered by hand.
class CylinderWorldContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream in(std::string(ORVO_BIN_DIR) + "/content/scenes/scene2.lws");
        ASSERT_TRUE(in) << "the generated scene file";
        std::stringstream text;
        text << in.rdbuf();
        scene = text.str();
        fs::create_directories(dir.path() / "content" / "scenes");
        previous = fs::current_path();
        fs::current_path(dir.path());
    }
    void TearDown() override
    {
        fs::current_path(previous);
        ResourceRegistry::destroyInstance(Registry::Meshes);
    }

    void registerMeshes(int32_t cylinderBins)
    {
        ResourceRegistry::destroyInstance(Registry::Meshes);
        for (auto [name, bins] : {std::pair{CylinderWorld::kMeshName, cylinderBins},
                                  std::pair{CylinderWorld::kCubeLightMeshName, 1}}) {
            Ref<Mesh> mesh = makeRef<Mesh>();
            mesh->setBins(std::vector<MeshBin>(static_cast<size_t>(bins), MeshBin{0, 0, 3, 0, 2, 4}));
            ResourceRegistry::instance(Registry::Meshes).add(name, mesh);
        }
    }

    // Builds from `text`; the one line printed (empty when it built).
    std::string build(const std::string& text)
    {
        std::ofstream(CylinderWorld::kScenePath) << text;
        Ref<CylinderWorld> part = makeRef<CylinderWorld>();
        testing::internal::CaptureStderr();
        Ref<Scene> built = part->buildScene();
        std::string error = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(built);
        return error;
    }

    // The text of the file without the item at `index` (its
    // LoadObjectLayer line up to the next item).
    std::string withoutItem(int index) const
    {
        size_t at = 0;
        for (int i = 0; i <= index; ++i)
            at = scene.find("LoadObjectLayer", at + 1);
        size_t next = scene.find("LoadObjectLayer", at + 1);
        if (next == std::string::npos)
            next = scene.find("AddCamera", at);
        return scene.substr(0, at) + scene.substr(next);
    }
    // The text of the file with channel `channel` of item `index` renamed
    // out of the way.
    std::string withoutChannel(int index, int channel) const
    {
        size_t at = 0;
        for (int i = 0; i <= index; ++i)
            at = scene.find("LoadObjectLayer", at + 1);
        const std::string name = "Channel " + std::to_string(channel) + "\n";
        size_t c = scene.find(name, at);
        std::string out = scene;
        out.replace(c, name.size(), "Channel 12\n");
        return out;
    }

    orvo::test::TempDir dir{"orvo_cylinderworld"};
    fs::path previous;
    std::string scene;
};

TEST_F(CylinderWorldContentTest, MissingContentStopsTheBuildWithOneLine)
{
    struct Case {
        const char* what;
        int32_t bins;
        std::string text;
        std::string says;
    } cases[] = {
        {"no scene file", 13, "", "content/scenes/scene2.lws"},
        {"an item short", 13, withoutItem(40), "items, the scene needs at least 98"},
        {"a cylinder without its growth", 13, withoutChannel(5, 7), "item 5 (cylinders-1.lwo:1) has no channel 7"},
        {"a wall without its height", 13, withoutChannel(44, 1), "item 44 (cylinders-1.lwo:3) has no channel 1"},
        {"a cube without its pitch", 13, withoutChannel(93, 4), "item 93 (cylinders-1.lwo:8) has no channel 4"},
        {"a mesh a bin short", 12, scene, "cylinders-1.rmsh: 12 bins, the scene needs 13"},
    };
    for (const Case& c : cases) {
        registerMeshes(c.bins);
        if (c.text.empty())
            fs::remove(CylinderWorld::kScenePath);
        const std::string error = c.text.empty() ? [&] {
            Ref<CylinderWorld> part = makeRef<CylinderWorld>();
            testing::internal::CaptureStderr();
            EXPECT_FALSE(part->buildScene());
            return testing::internal::GetCapturedStderr();
        }() : build(c.text);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << c.what << ": " << error;
    }
}

} // namespace
