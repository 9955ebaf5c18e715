// The Cube world built from the generated content on llvmpipe: the shape
// of its tree and what casts shadows, the one line it gives for content
// that lacks what it reads, and frames that allocate nothing.

#include "app/ContentCatalogue.h"
#include "gpu/Device.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scene/Drawable.h"
#include "scene/State.h"
#include "scenes/cubeworld/CubeWorld.h"
#include "support/ContentFixtures.h"
#include "support/GLTestContext.h"
#include "support/HeapCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane;
using namespace orvo;
using orvo::cubeworld::CubeWorld;
using namespace orvo::test;

namespace {

constexpr int kWidth = 640, kHeight = 360;

std::vector<Node*> children(const Node& node)
{
    std::vector<Node*> out;
    for (Node* n = node.firstChild().get(); n; n = n->nextSibling().get())
        out.push_back(n);
    return out;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool startsItem(const std::string& line)
{
    return line.rfind("LoadObjectLayer", 0) == 0 || line.rfind("AddLight", 0) == 0 ||
           line.rfind("AddCamera", 0) == 0;
}

// The lines of the scene file without item `index`.
std::vector<std::string> withoutItem(std::vector<std::string> lines, int index)
{
    int item = -1;
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (startsItem(line))
            ++item;
        if (item != index)
            out.push_back(line);
    }
    return out;
}

// The lines of the scene file without channel `channel` of item `index`.
std::vector<std::string> withoutChannel(const std::vector<std::string>& lines, int index, int channel)
{
    int item = -1;
    bool skipping = false;
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (startsItem(line))
            ++item;
        if (item == index && line == "Channel " + std::to_string(channel))
            skipping = true;
        if (!skipping)
            out.push_back(line);
        else if (line.rfind("}", 0) == 0)
            skipping = false;
    }
    return out;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path);
    for (const std::string& line : lines)
        out << line << '\n';
}

class CubeWorldSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gl = new GLTestContext(kWidth, kHeight);
        if (!gl->ok())
            return;
        std::string error;
        loaded = createRendererResources(kWidth, kHeight) && loadTextureCatalogue(&error) &&
                 loadModelCatalogue(&error);
        if (!loaded)
            loadError = error;
        Perlin::create();
        device = makeRef<Device>();
    }

    static void TearDownTestSuite()
    {
        device.reset();
        for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
        Perlin::destroy();
        delete gl;
        gl = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(gl && gl->ok()) << (gl ? gl->error() : "no context");
        ASSERT_TRUE(loaded) << loadError;
    }

    // One frame as the shell draws it.
    static void frame(CubeWorld& part, float beat)
    {
        Ref<Device> d = device;
        d->resetState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        part.update(beat);
        part.render(d, beat);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }

    // buildScene of a Cube world over `sceneFile`: the scene (or none) and
    // what it printed.
    static Ref<Scene> build(const std::string& sceneFile, std::string& printed)
    {
        Ref<CubeWorld> part = makeRef<CubeWorld>(sceneFile);
        testing::internal::CaptureStderr();
        Ref<Scene> scene = part->buildScene();
        printed = testing::internal::GetCapturedStderr();
        return scene;
    }

    static inline GLTestContext* gl = nullptr;
    static inline bool loaded = false;
    static inline std::string loadError;
    static inline Ref<Device> device;
};

TEST_F(CubeWorldSceneTest, TreeHoldsEveryItemUnderItsMaterialWithTheSunCastingShadowsOfTheFieldOnly)
{
    Ref<CubeWorld> part = makeRef<CubeWorld>();
    ASSERT_TRUE(part->init());
    Node* root = part->scene()->root().get();
    // Top-level chain: root, camera, sun, clouds.
    Node* camera = root->nextSibling().get();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->kind(), NodeKind::Camera);
    EXPECT_EQ(camera->nextSibling().get(), part->sun().get());
    EXPECT_EQ(part->sun()->nextSibling().get(), part->clouds().get());
    EXPECT_EQ(part->clouds()->particles().size(), 128u);
    ASSERT_EQ(part->shadowCount(), 1);
    EXPECT_EQ(part->shadow(0).light.get(), part->sun().get());

    // Root: the geometry program, then the road's.
    const std::vector<Node*> programs = children(*root);
    ASSERT_EQ(programs.size(), 2u);
    auto* geometry = dynamic_cast<ProgramNode*>(programs[0]);
    auto* dual = dynamic_cast<ProgramNode*>(programs[1]);
    ASSERT_TRUE(geometry && dual);
    const std::vector<Node*> model = children(*geometry);
    ASSERT_EQ(model.size(), 1u);
    const std::vector<Node*> materials = children(*model[0]);
    ASSERT_EQ(materials.size(), 6u);

    // What each material holds and which of its nodes cast shadows
    // (renderMask 1 draws into the shadow map, 0 does not).
    const std::vector<Node*> cubes = children(*materials[0]);
    ASSERT_EQ(cubes.size(), 26u);
    for (size_t k = 0; k < cubes.size(); ++k)
        EXPECT_EQ(cubes[k]->renderMask(), k == 25 ? 0 : 1) << "cube " << k;
    const std::vector<Node*> plates = children(*materials[1]);
    ASSERT_EQ(plates.size(), 50u);
    for (Node* p : plates)
        EXPECT_EQ(p->renderMask(), 1);
    const std::vector<Node*> ground = children(*materials[2]);
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(ground[0]->renderMask(), 0);
    const std::vector<Node*> crosses = children(*materials[3]);
    ASSERT_EQ(crosses.size(), 15u);
    for (Node* c : crosses)
        EXPECT_EQ(c->renderMask(), 1);
    const std::vector<Node*> mountains = children(*materials[5]);
    ASSERT_EQ(mountains.size(), 1u);
    EXPECT_EQ(mountains[0]->renderMask(), 0);

    // The flower: a chain of eight stem segments, petal j beside segment
    // j + 1 below segment j, part j below petal j (1 to 6).
    const std::vector<Node*> flower = children(*materials[4]);
    ASSERT_EQ(flower.size(), 1u);
    Node* segment = flower[0];
    for (int j = 0; j < 8; ++j) {
        ASSERT_NE(segment, nullptr) << "segment " << j;
        EXPECT_EQ(segment->renderMask(), 1) << "segment " << j;
        const std::vector<Node*> below = children(*segment);
        ASSERT_EQ(below.size(), j < 7 ? 2u : 1u) << "segment " << j;
        Node* petal = below.back();
        EXPECT_EQ(petal->renderMask(), 0) << "petal " << j;
        EXPECT_TRUE(petal->transform().mode & TransformMode::Pivot) << "petal " << j;
        EXPECT_EQ(petal->parent(), segment) << "petal " << j;
        const std::vector<Node*> parts = children(*petal);
        ASSERT_EQ(parts.size(), (j >= 1 && j <= 6) ? 1u : 0u) << "petal " << j;
        if (!parts.empty()) {
            EXPECT_EQ(parts[0]->renderMask(), 0) << "part " << j;
            EXPECT_EQ(parts[0]->transform().mode, TransformMode::Translate) << "part " << j;
        }
        segment = j < 7 ? below.front() : nullptr;
    }

    // The road: its state, one material, four copies, no shadows.
    const std::vector<Node*> roadState = children(*dual);
    ASSERT_EQ(roadState.size(), 1u);
    const std::vector<Node*> roadMaterial = children(*roadState[0]);
    ASSERT_EQ(roadMaterial.size(), 1u);
    const std::vector<Node*> roads = children(*roadMaterial[0]);
    ASSERT_EQ(roads.size(), 4u);
    for (Node* r : roads)
        EXPECT_EQ(r->renderMask(), 0);
    part->release();
}

TEST_F(CubeWorldSceneTest, ContentThatLacksWhatTheSceneReadsStopsItWithOneLine)
{
    const std::string scenePath = CubeWorld::kSceneFile;
    const std::vector<std::string> lines = readLines(scenePath);
    ASSERT_GT(lines.size(), 100u) << scenePath;
    TempDir dir("orvo_cubeworld_faults");
    writeLines(dir.file("few_items.lws"), withoutItem(lines, 114));
    writeLines(dir.file("no_channel.lws"), withoutChannel(lines, 25, 4));
    writeLines(dir.file("no_camera_channel.lws"), withoutChannel(lines, 115, 2));

    struct Case {
        std::string file;
        std::vector<std::string> said; // all in the one line
    } const cases[] = {
        {dir.file("missing.lws"), {"missing.lws"}},
        {dir.file("few_items.lws"), {"few_items.lws", "115 items", "116"}},
        {dir.file("no_channel.lws"), {"no_channel.lws", "item 25", "no channel 4"}},
        {dir.file("no_camera_channel.lws"), {"item 115", "no channel 2"}},
    };
    for (const Case& c : cases) {
        std::string printed;
        EXPECT_FALSE(build(c.file, printed)) << c.file;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        for (const std::string& s : c.said)
            EXPECT_NE(printed.find(s), std::string::npos) << "'" << s << "' not in: " << printed;
    }
}

TEST_F(CubeWorldSceneTest, AModelWithTooFewBinsStopsTheSceneWithOneLine)
{
    ResourceRegistry& meshes = ResourceRegistry::instance(Registry::Meshes);
    Ref<Mesh> full = meshes.findAs<Mesh>(CubeWorld::kModel);
    ASSERT_TRUE(full);
    // The same buffers with the last bin cut off, registered in a fresh
    // registry under the model's name.
    Ref<Mesh> cut = makeRef<Mesh>();
    cut->setVertexBuffer(full->vertexBuffer());
    cut->setIndexBuffer(full->indexBuffer());
    std::vector<MeshBin> bins;
    for (int32_t i = 0; i + 1 < full->binCount(); ++i)
        bins.push_back(full->bin(i));
    cut->setBins(bins);
    ResourceRegistry::destroyInstance(Registry::Meshes);
    ResourceRegistry::instance(Registry::Meshes).add(CubeWorld::kModel, cut);

    std::string printed;
    EXPECT_FALSE(build(CubeWorld::kSceneFile, printed));
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("metal_cube-1.rmsh"), std::string::npos) << printed;
    EXPECT_NE(printed.find("13 bins"), std::string::npos) << printed;

    ResourceRegistry::destroyInstance(Registry::Meshes);
    std::string error;
    ASSERT_TRUE(loadModelCatalogue(&error)) << error;
}

// Frames over the whole range, the windows' edges and the stutter included,
// allocate nothing once the scene runs. A first pass shows the driver every
// state and program (it compiles shader variants on first use, through the
// test's counting operator new) and lets the state stacks reach their
// depth; the second pass is counted.
TEST_F(CubeWorldSceneTest, FramesAcrossTheSceneAllocateNothing)
{
    ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW();
    Ref<CubeWorld> part = makeRef<CubeWorld>();
    ASSERT_TRUE(part->init());
    std::vector<float> beats;
    for (float beat = 0.2f; beat < 128.0f; beat += 1.7f)
        beats.push_back(beat);
    for (float beat : {22.0f, 32.0f, 64.0f, 96.0f, 112.0f, 124.03f, 125.5f, 127.9f})
        beats.push_back(beat);
    for (float beat : beats)
        frame(*part, beat);
    const long before = programHeapAllocations();
    for (float beat : beats)
        frame(*part, beat);
    EXPECT_EQ(programHeapAllocations() - before, 0);
    part->release();
}

} // namespace
