// The Flowers with their real content on llvmpipe: the tree the scene file
// and the mesh give, a petal bright at its flash and dark a beat and a half
// later in the drawn picture, the worms' lights in the picture only while
// their paths run, no allocation per frame, and content that lacks what the
// scene reads refused with one line.

#include "app/ContentCatalogue.h"
#include "gpu/Device.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Light.h"
#include "scenes/flowers/Flowers.h"
#include "scenes/flowers/FlowersNodes.h"
#include "scenes/flowers/FlowersWorm.h"
#include "support/GLTestContext.h"
#include "support/HeapCount.h"
#include "support/SceneText.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace corvane;
using namespace orvo;
using namespace orvo::flowers;
using namespace orvo::test;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 256, kHeight = 144; // inside the test window
// The height of the petals' dishes along their midlines, in the flower's
// frame (0.47 to 0.59 from their roots to their tips).
constexpr float kPetalY = 0.52f;

const std::vector<std::string> kSceneTextures = {
    "mossy_rock.jpg", "mossy_rock_specular.jpg", "reptile.jpg",    "reptile_specular.jpg",      "reptile_dot3.jpg",
    "blue.png",       "white.png",               "pointlight.png", "perlin_noise_seamless.jpg",
};

std::vector<Node*> children(const Node* node)
{
    std::vector<Node*> out;
    for (Node* c = node->firstChild().get(); c; c = c->nextSibling().get())
        out.push_back(c);
    return out;
}

class FlowersSceneTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(createRendererResources(kWidth, kHeight));
        Perlin::create();
        std::string error;
        ASSERT_TRUE(loadTextureCatalogue(kTextureDirectory, kSceneTextures, &error)) << error;
        ASSERT_TRUE(loadModelCatalogue(kModelDirectory, {kFlowersMesh}, &error)) << error;
        device = makeRef<Device>();
        glBlendFunc(GL_ONE, GL_ONE); // the shell's baseline
    }
    void TearDown() override
    {
        if (part)
            part->release();
        part.reset();
        device.reset();
        for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
        GLTest::TearDown();
    }

    void start()
    {
        part = makeRef<Flowers>();
        ASSERT_TRUE(part->init());
    }

    // One frame as the shell draws it.
    void frame(float beat)
    {
        device->resetState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        part->update(beat);
        part->render(device, beat);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }

    // The frame's pixels, bottom row first.
    std::vector<uint8_t> picture() const
    {
        std::vector<uint8_t> p(static_cast<size_t>(kWidth * kHeight * 3));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    // Mean of one colour channel (0 red, 2 blue; 3 for the mean of all)
    // in a window of the picture.
    static double mean(const std::vector<uint8_t>& p, int channel, int x0, int y0, int x1, int y1)
    {
        double sum = 0.0;
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) {
                const uint8_t* c = &p[static_cast<size_t>((y * kWidth + x) * 3)];
                sum += channel == 3 ? (c[0] + c[1] + c[2]) / 3.0 : c[channel];
                ++n;
            }
        return n ? sum / n : 0.0;
    }

    // Where a world point is in the frame just drawn (pixels, bottom left
    // origin); false when outside it.
    bool project(const Vector3& w, float& x, float& y) const
    {
        auto* camera = dynamic_cast<Camera*>(part->scene()->root()->nextSibling().get());
        camera->computeMatrices(static_cast<float>(kWidth) / kHeight);
        const Matrix4 m = camera->projection() * camera->view();
        const float cx = m(0, 0) * w.x + m(0, 1) * w.y + m(0, 2) * w.z + m(0, 3);
        const float cy = m(1, 0) * w.x + m(1, 1) * w.y + m(1, 2) * w.z + m(1, 3);
        const float cw = m(3, 0) * w.x + m(3, 1) * w.y + m(3, 2) * w.z + m(3, 3);
        if (cw <= 0.0f)
            return false;
        x = (cx / cw * 0.5f + 0.5f) * kWidth;
        y = (cy / cw * 0.5f + 0.5f) * kHeight;
        return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
    }

    // The middle of petal k of a flower, in the world.
    static Vector3 petalCentre(const FlashRecord& flower, int k)
    {
        const float heading = 1.2566371f * static_cast<float>(k);
        return flower.placement.transformPoint(Vector3(0.7f * std::sin(heading), kPetalY, 0.7f * std::cos(heading)));
    }

    // Blue in a window round petal k of a flower at a beat; -1 when the
    // petal is out of the picture.
    double petalBlue(float beat, const FlashRecord& flower, int k)
    {
        frame(beat); // the first frame of a run comes out black
        frame(beat);
        float x, y;
        if (!project(petalCentre(flower, k), x, y))
            return -1.0;
        const int cx = static_cast<int>(x), cy = static_cast<int>(y);
        return mean(picture(), 2, cx - 6, cy - 6, cx + 7, cy + 7);
    }

    Ref<Device> device;
    Ref<Flowers> part;
};

TEST_F(FlowersSceneTest, TheTreeHoldsThirteenLitFlowersOnTheGroundAndTwentyEightWormsWithTheirLights)
{
    start();
    const Node* root = part->scene()->root().get();
    ASSERT_TRUE(dynamic_cast<Camera*>(root->nextSibling().get()));
    const Node* sun = root->nextSibling()->nextSibling().get();
    ASSERT_TRUE(sun && NodeKind::isLight(sun->kind()));

    const std::vector<Node*> programs = children(root);
    ASSERT_EQ(programs.size(), 2u);
    const Node* material = children(children(programs[0])[0])[0];
    const std::vector<Node*> flowers = children(material);
    ASSERT_EQ(flowers.size(), 14u) << "the ground and thirteen flowers";
    EXPECT_EQ(flowers[0]->renderMask(), 0);
    for (size_t d = 1; d < flowers.size(); ++d) {
        SCOPED_TRACE("flower " + std::to_string(d - 1));
        EXPECT_EQ(flowers[d]->renderMask(), 1);
        const std::vector<Node*> lights = children(flowers[d]);
        ASSERT_EQ(lights.size(), 6u);
        for (const Node* l : lights)
            EXPECT_TRUE(NodeKind::isLight(l->kind()));
    }

    const std::vector<Node*> worms = children(children(programs[1])[0]);
    ASSERT_EQ(worms.size(), 56u);
    for (size_t i = 0; i < worms.size(); i += 2) {
        EXPECT_TRUE(dynamic_cast<PathWorm*>(worms[i])) << "node " << i;
        EXPECT_TRUE(NodeKind::isLight(worms[i + 1]->kind())) << "node " << i + 1;
    }

    // Every flash record sits in its flower's frame.
    part->update(400.0f);
    const std::vector<FlashRecord>& records = part->flashes().records();
    ASSERT_EQ(records.size(), 20u);
    const int flowerOf[20] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 9, 10, 11, 12};
    for (size_t r = 0; r < records.size(); ++r) {
        const Matrix4& local = flowers[static_cast<size_t>(flowerOf[r]) + 1]->transform().localMatrix;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(records[r].placement.m[i], local.m[i], 1e-5f) << "record " << r;
    }
}

TEST_F(FlowersSceneTest, APetalIsBrightAtItsFlashAndDarkABeatAndAHalfLater)
{
    start();
    const std::vector<FlashRecord>& records = part->flashes().records();
    // (record, part): flower 1's bin 2 at 384, flower 0's bin 2 at 393.5,
    // flower 6's bin 4 at 425.5; a beat and a half later the next petal of
    // the same flower flashes, while the camera still looks at it.
    const struct {
        size_t record;
        int part;
        float beat;
    } cases[] = {{2, 0, 384.01f}, {0, 0, 393.5f}, {12, 2, 425.51f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "beat " << c.beat);
        const FlashRecord& flower = records[c.record];
        ASSERT_NEAR(flower.start[c.part], std::floor(c.beat * 2.0f) / 2.0f, 1e-4f);
        const double during = petalBlue(c.beat, flower, c.part);
        const double after = petalBlue(c.beat + 1.5f, flower, c.part);
        ASSERT_GE(during, 0.0) << "the petal is out of the picture";
        ASSERT_GE(after, 0.0) << "the petal is out of the picture a beat and a half later";
        EXPECT_GT(during, after + 25.0) << "during " << during << ", after " << after;
    }
}

TEST_F(FlowersSceneTest, TheCameraKeepsClearOfEveryPetalAndAboveTheGround)
{
    // Along each petal's midline the camera stays beyond the near plane
    // (0.5), and above the foot of the flower nearest to it.
    start();
    const std::vector<Node*> flowers = children(children(children(part->scene()->root()->firstChild().get())[0])[0]);
    ASSERT_EQ(flowers.size(), 14u);
    const Node* camera = part->scene()->root()->nextSibling().get();
    float nearest = 1e9f, nearestBeat = 0.0f;
    for (float beat = 384.0f; beat < 448.0f; beat += 0.1f) {
        part->update(beat);
        const Vector3 eye = camera->transform().worldPosition;
        float closest = 1e9f, footY = 0.0f;
        for (size_t d = 1; d < flowers.size(); ++d) {
            const Matrix4& m = flowers[d]->transform().worldMatrix;
            const float across = std::hypot(m.translation().x - eye.x, m.translation().z - eye.z);
            if (across < closest) {
                closest = across;
                footY = m.translation().y;
            }
            for (int k = 0; k < 5; ++k)
                for (float r = 0.42f; r < 1.0f; r += 0.07f) {
                    const float heading = 1.2566371f * static_cast<float>(k);
                    const Vector3 p = m.transformPoint(Vector3(r * std::sin(heading), kPetalY, r * std::cos(heading)));
                    const float distance = (p - eye).length();
                    if (distance < nearest) {
                        nearest = distance;
                        nearestBeat = beat;
                    }
                }
        }
        EXPECT_GT(eye.y, footY + 0.3f) << "beat " << beat;
    }
    EXPECT_GT(nearest, 0.5f) << "at beat " << nearestBeat;
}

TEST_F(FlowersSceneTest, EveryStretchOfTheGardenIsLitAndNoneBlownOut)
{
    start();
    for (float beat = 384.1f; beat < 448.0f; beat += 4.0f) {
        frame(beat);
        const double level = mean(picture(), 3, 0, 0, kWidth, kHeight);
        EXPECT_GT(level, 12.0) << "beat " << beat;
        EXPECT_LT(level, 200.0) << "beat " << beat;
    }
}

TEST_F(FlowersSceneTest, AFrameAllocatesNothingAcrossTheScene)
{
    ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW();
    start();
    for (int pass = 0; pass < 2; ++pass)
        for (float beat = 384.05f; beat < 448.0f; beat += 0.7f) {
            const long before = programHeapAllocations();
            frame(beat);
            if (pass == 1) {
                EXPECT_EQ(programHeapAllocations() - before, 0) << "beat " << beat;
            }
        }
}

// Runs buildScene on a scene file in a directory of its own and returns
// what it printed.
class FlowersContentFaultTest : public FlowersSceneTest {
protected:
    std::string initWith(const std::string* sceneText)
    {
        const fs::path dir = fs::temp_directory_path() / ("orvo_flowers_" + std::to_string(getpid()));
        fs::create_directories(dir / "content" / "scenes");
        if (sceneText)
            std::ofstream(dir / "content" / "scenes" / "flowers.lws", std::ios::binary) << *sceneText;
        const fs::path previous = fs::current_path();
        fs::current_path(dir);
        part = makeRef<Flowers>();
        testing::internal::CaptureStderr();
        const bool ok = part->init();
        const std::string printed = testing::internal::GetCapturedStderr();
        fs::current_path(previous);
        fs::remove_all(dir);
        EXPECT_FALSE(ok);
        part.reset();
        return printed;
    }
    std::string realScene() const { return readText(fs::path(ORVO_BIN_DIR) / kSceneFile); }
};

TEST_F(FlowersContentFaultTest, EachFaultStopsTheBuildWithOneLineNamingIt)
{
    SceneText cut(realScene());
    ASSERT_GE(cut.items.size(), 43u);
    SceneText fewer = cut;
    fewer.items.erase(fewer.items.begin() + 30, fewer.items.end() - 1); // the camera stays last
    SceneText stillWorm = cut;
    stillWorm.emptyChannel(20, 0);

    const struct {
        const char* what;
        std::string text;
        bool present;
        const char* expected;
    } cases[] = {
        {"no scene file", "", false, "content/scenes/flowers.lws"},
        {"too few items", fewer.text(), true, "31 items, the scene needs at least 43"},
        {"a worm without x keys", stillWorm.text(), true, "item 20 (flowers-1.lwo:3) channel 0 has 0 keys"},
    };
    for (const auto& c : cases) {
        const std::string printed = initWith(c.present ? &c.text : nullptr);
        EXPECT_NE(printed.find(c.expected), std::string::npos) << c.what << ": " << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << ": " << printed;
    }
}

TEST_F(FlowersContentFaultTest, AFlowersMeshWithTooFewBinsIsNamed)
{
    ResourceRegistry::destroyInstance(Registry::Meshes);
    std::string error;
    ASSERT_TRUE(loadModelCatalogue(kModelDirectory, {"head-1.rmsh"}, &error)) << error;
    Ref<Mesh> head = ResourceRegistry::instance(Registry::Meshes).findAs<Mesh>("head-1.rmsh");
    ResourceRegistry::instance(Registry::Meshes).add(kFlowersMesh, head);
    const std::string scene = realScene();
    const std::string printed = initWith(&scene);
    EXPECT_NE(printed.find("content/models/flowers-1.rmsh: 1 bins, the scene needs 7"), std::string::npos) << printed;
}

} // namespace
