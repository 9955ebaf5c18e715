// The Electric chair with its real content on llvmpipe: what its frames
// show at chosen beats, that a frame allocates nothing, and how it refuses
// content that lacks what it reads.

#include "app/ContentCatalogue.h"
#include "gpu/Device.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scene/Camera.h"
#include "scenes/electricchair/ElectricChair.h"
#include "scenes/electricchair/ElectricChairGreet.h"
#include "scenes/electricchair/ElectricChairHead.h"
#include "scenes/electricchair/ElectricChairNodes.h"
#include "support/GLTestContext.h"
#include "support/HeapCount.h"
#include "support/SceneText.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using namespace corvane;
using namespace orvo;
using namespace orvo::electricchair;
using namespace orvo::test;

namespace {

namespace fs = std::filesystem;

// Size of the render targets made in SetUp and of every picture read back; picture, brightness and
// project all index pixels by these two values.
constexpr int kWidth = 256, kHeight = 144;

// The textures SetUp loads into the texture catalogue before any part is built; a file that fails
// to load fails SetUp with the loader's message.
const std::vector<std::string> kSceneTextures = {
    "wood_diffuse.jpg", "wood_specular.jpg", "floor.jpg",   "floor_specular.jpg",       "wall.jpg",
    "wall_specular.jpg", "wall2.jpg",        "wall2_specular.jpg", "egreets.png",      "blue_ground_specular.jpg",
    "white.png",        "gradient.png",      "korridor_flash.png", "pointlight.png",   "perlin_noise_seamless.jpg",
};
// The meshes SetUp loads; the strip tests read echair-1.rmsh's bins straight from its GL buffers,
// so they need only this catalogue and no built part.
const std::vector<std::string> kSceneModels = {"echair-1.rmsh", "egreets-1.rmsh", "head-1.rmsh"};

// Each test gets fresh renderer resources, catalogues and device, and TearDown destroys the
// registries, so nothing one test loads or builds carries into the next.
class ElectricChairSceneTest : public GLTest {
protected:
    void SetUp() override
    {
        // The base setup runs first because every later step issues GL calls.
        GLTest::SetUp();
        ASSERT_TRUE(createRendererResources(kWidth, kHeight));
        Perlin::create();
        std::string error;
        ASSERT_TRUE(loadTextureCatalogue(kTextureDirectory, kSceneTextures, &error)) << error;
        ASSERT_TRUE(loadModelCatalogue(kModelDirectory, kSceneModels, &error)) << error;
        device = makeRef<Device>();
        glBlendFunc(GL_ONE, GL_ONE); // the shell's baseline
    }
    void TearDown() override
    {
        // part is null when a test never called start, or after initWith reset it; release only
        // runs on a part that was built.
        if (part)
            part->release();
        part.reset();
        device.reset();
        // The part is released above, before these registries go, so whatever it frees can still
        // be found in them.
        for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
        GLTest::TearDown();
    }

    void start()
    {
        // A failing ASSERT here returns only from start, not from the calling test.
        part = makeRef<ElectricChair>();
        ASSERT_TRUE(part->init());
    }

    // One frame as the shell draws it.
    void frame(float beat)
    {
        // Same order as the shell: reset state, clear, update, render. The state is then put back
        // to the SetUp baseline, so a scene that leaves depth writes off or blending on does not
        // change the next frame.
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
        // Three bytes per pixel: 256 × 144 × 3 = 110592 bytes. Pack alignment 1 keeps rows tightly
        // packed whatever the width.
        std::vector<uint8_t> p(static_cast<size_t>(kWidth * kHeight * 3));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    // Mean brightness (0-255) of a window of the picture.
    static double brightness(const std::vector<uint8_t>& p, int x0, int y0, int x1, int y1)
    {
        double sum = 0.0;
        int n = 0;
        // The window is half open, [x0, x1) by [y0, y1), and clipped to the picture; a window
        // wholly outside gives n = 0 and a brightness of 0.
        for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) {
                const uint8_t* c = &p[static_cast<size_t>((y * kWidth + x) * 3)];
                sum += (c[0] + c[1] + c[2]) / 3.0;
                ++n;
            }
        return n ? sum / n : 0.0;
    }
    static double brightness(const std::vector<uint8_t>& p) { return brightness(p, 0, 0, kWidth, kHeight); }

    // Where a world point is in the frame just drawn (pixels, bottom left
    // origin).
    bool project(const Vector3& w, float& x, float& y) const
    {
        // The camera is taken as the node right after the scene root.
        auto* camera = dynamic_cast<Camera*>(part->scene()->root()->nextSibling().get());
        // Aspect 256 / 144 ≈ 1.78. Only rows 0, 1 and 3 of the clip transform are needed, since
        // depth is not used.
        camera->computeMatrices(static_cast<float>(kWidth) / kHeight);
        const Matrix4 m = camera->projection() * camera->view();
        const float cx = m(0, 0) * w.x + m(0, 1) * w.y + m(0, 2) * w.z + m(0, 3);
        const float cy = m(1, 0) * w.x + m(1, 1) * w.y + m(1, 2) * w.z + m(1, 3);
        const float cw = m(3, 0) * w.x + m(3, 1) * w.y + m(3, 2) * w.z + m(3, 3);
        // A w of zero or less means the point is at or behind the camera.
        if (cw <= 0.0f)
            return false;
        // Normalised coordinates -1..1 map to 0..width: an x of 0 lands on pixel 128. x and y are
        // written even when the point is outside the picture and false is returned.
        x = (cx / cw * 0.5f + 0.5f) * kWidth;
        y = (cy / cw * 0.5f + 0.5f) * kHeight;
        return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
    }

    // The vertices of `count` indices of a bin of the chair's mesh from its
    // index `from` on, read back from the mesh's buffers.
    static std::vector<Vector3> binVertices(int32_t binIndex, uint32_t from, uint32_t count)
    {
        // Positions are taken as the first three floats of each vertex, read one vertex per call
        // at index × stride.
        Ref<Mesh> mesh = ResourceRegistry::instance(Registry::Meshes).findAs<Mesh>("echair-1.rmsh");
        const MeshBin& bin = mesh->bin(binIndex);
        const int indexSize = mesh->indexBuffer()->indexSize();
        std::vector<uint8_t> raw(static_cast<size_t>(count) * indexSize);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indexBuffer()->name());
        // Indices start at the bin's first index plus from, and are read as 16-bit when the index
        // size is 2 and as 32-bit otherwise.
        glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(bin.first + from) * indexSize,
                           static_cast<GLsizeiptr>(raw.size()), raw.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        const int stride = mesh->vertexBuffer()->stride();
        std::vector<Vector3> out;
        glBindBuffer(GL_ARRAY_BUFFER, mesh->vertexBuffer()->name());
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t index = indexSize == 2 ? reinterpret_cast<const uint16_t*>(raw.data())[i]
                                                  : reinterpret_cast<const uint32_t*>(raw.data())[i];
            float p[3];
            glGetBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(index) * stride, sizeof p, p);
            out.emplace_back(p[0], p[1], p[2]);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    }
    // The vertices of seventh s (0 the first) of a strip bin's indices.
    static std::vector<Vector3> stripVertices(int32_t binIndex, uint32_t s)
    {
        Ref<Mesh> mesh = ResourceRegistry::instance(Registry::Meshes).findAs<Mesh>("echair-1.rmsh");
        const MeshBin& bin = mesh->bin(binIndex);
        // Any remainder of count / 7 is skipped at the start, so the seven sevenths fill the bin's
        // last 7n indices. With 2105 indices, n = 300 and seventh 6 starts at 5 + 1800 = 1805.
        const uint32_t n = bin.count / 7;
        return binVertices(binIndex, bin.count % 7 + s * n, n);
    }
    static Vector3 centre(const std::vector<Vector3>& points)
    {
        Vector3 sum;
        for (const Vector3& p : points)
            sum += p;
        return sum * (1.0f / static_cast<float>(points.size()));
    }
    // The centre of the strips the first step lights: the last seventh.
    static Vector3 firstStripsCentre() { return centre(stripVertices(kLightStripBin, 6)); }

    // Shared with TearDown, which resets both; part is made by start or by initWith.
    Ref<Device> device;
    Ref<ElectricChair> part;
};

// Ten beats from 256.5 to 335.5; each frame's mean brightness must lie strictly between 8 and 200.
TEST_F(ElectricChairSceneTest, EveryStretchOfTheSceneIsLitAndNoneBlownOut)
{
    start();
    for (float beat : {256.5f, 262.0f, 268.0f, 276.0f, 286.0f, 296.0f, 306.0f, 316.0f, 326.0f, 335.5f}) {
        frame(beat);
        const double b = brightness(picture());
        EXPECT_GT(b, 8.0) << "beat " << beat << " is black";
        EXPECT_LT(b, 200.0) << "beat " << beat << " is blown out";
    }
}

// The greeting models of the built tree, in item order.
std::vector<ElectricChairGreetModel*> greetings(const Scene& scene)
{
    std::vector<ElectricChairGreetModel*> found;
    // Depth-first and pre-order over siblings and children, so models come back in tree order.
    std::function<void(Node*)> walk = [&](Node* n) {
        for (; n; n = n->nextSibling().get()) {
            if (auto* g = dynamic_cast<ElectricChairGreetModel*>(n))
                found.push_back(g);
            walk(n->firstChild().get());
        }
    };
    walk(scene.root().get());
    return found;
}

// Burst k comes at 266 + 6k, so greeting 0 shows from 262 to 274 and greeting 7 from 304 to 316.
// Windows are twelve beats long with bursts six apart, so two greetings can show at once. Beats at
// x.5 never fall on a window's edge.
TEST_F(ElectricChairSceneTest, GreetingsShowOneAfterAnotherAndAreAbsentOutsideTheirFlights)
{
    start();
    const std::vector<ElectricChairGreetModel*> models = greetings(*part->scene());
    ASSERT_EQ(models.size(), 8u);
    // Each greeting flies in for four beats before its burst and is gone
    // eight beats after it; the bursts come every six beats from 266.
    for (float beat = 256.5f; beat < 336.0f; beat += 1.0f) {
        frame(beat);
        for (size_t k = 0; k < models.size(); ++k) {
            const float burst = 266.0f + 6.0f * static_cast<float>(k);
            const bool expected = beat >= burst - 4.0f && beat <= burst + 8.0f;
            EXPECT_EQ(models[k]->visible(), expected) << "greeting " << k << " at beat " << beat;
        }
    }
}

// The head drawable of the built tree.
const ElectricChairHead* head(const Scene& scene)
{
    // Unlike greetings, this looks only at the root and its siblings, not at their children.
    for (Node* n = scene.root().get(); n; n = n->nextSibling().get())
        if (auto* h = dynamic_cast<const ElectricChairHead*>(n))
            return h;
    return nullptr;
}

TEST_F(ElectricChairSceneTest, TheHeadIsWholeAtRestAndComesApartOnTheBigJolt)
{
    start();
    const ElectricChairHead* h = head(*part->scene());
    ASSERT_NE(h, nullptr);
    // Four floats per texel: the normal in the first three and depth in the fourth, as read below.
    Ref<Texture2D> normalDepth = ResourceRegistry::instance(Registry::Textures).findAs<Texture2D>("normal_depth");
    ASSERT_TRUE(normalDepth);
    const int w = normalDepth->width(), hgt = normalDepth->height();
    std::vector<float> gbuffer(static_cast<size_t>(w * hgt * 4));
    // Share of the G-buffer's pixels within 0.2 units of the head's centre
    // that do not lie on the head: the background or nothing seen through
    // it. A beat 0.35 after a point of the path puts the middle of the head
    // (whose back trails its front) on that point.
    auto seenThrough = [&](int point) {
        // The spline holds four floats per point: x, y, z, then the beat at which the head reaches
        // it.
        const float beat = h->spline()[point * 4 + 3] + 0.35f;
        frame(beat);
        const Vector3 centre(h->spline()[point * 4], h->spline()[point * 4 + 1], h->spline()[point * 4 + 2]);
        float x = 0.0f, y = 0.0f;
        EXPECT_TRUE(project(centre, x, y)) << "the head is out of view at " << beat;
        auto* camera = dynamic_cast<Camera*>(part->scene()->root()->nextSibling().get());
        const Matrix4& v = camera->view();
        // The view row for z gives the camera-space z, which is negative in front of the camera;
        // negating it gives the distance along the view direction.
        const float depth = -(v(2, 0) * centre.x + v(2, 1) * centre.y + v(2, 2) * centre.z + v(2, 3));
        // 0.2 world units in pixels for a 55° vertical field of view: with a height of 144 and
        // depth 2, 0.2 × 72 / tan 27.5° / 2 ≈ 13.8 pixels.
        const float radius = 0.2f * (0.5f * static_cast<float>(hgt)) / std::tan(0.5f * 55.0f * 3.14159265f / 180.0f) / depth;
        glBindTexture(GL_TEXTURE_2D, normalDepth->name());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, gbuffer.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        int inside = 0, through = 0;
        // Scans the bounding square and keeps only pixels inside both the texture and the circle.
        for (int py = static_cast<int>(y - radius); py <= static_cast<int>(y + radius); ++py)
            for (int px = static_cast<int>(x - radius); px <= static_cast<int>(x + radius); ++px) {
                if (px < 0 || py < 0 || px >= w || py >= hgt || std::hypot(px - x, py - y) > radius)
                    continue;
                const float* nd = &gbuffer[static_cast<size_t>((py * w + px) * 4)];
                ++inside;
                // A texel counts as seen through when its depth is more than 0.8 from the head's,
                // or when its normal is shorter than 0.5, which covers texels where no surface was
                // written.
                if (std::fabs(nd[3] - depth) > 0.8f || nd[0] * nd[0] + nd[1] * nd[1] + nd[2] * nd[2] < 0.25f)
                    ++through;
            }
        EXPECT_GT(inside, 4) << "beat " << beat;
        // With nothing inside, 1.0 is returned, so both at-rest checks fail.
        return inside ? static_cast<double>(through) / inside : 1.0;
    };
    EXPECT_LT(seenThrough(1), 0.02) << "at rest by the chair";
    EXPECT_LT(seenThrough(15), 0.02) << "at rest in the corridor";
    EXPECT_GT(seenThrough(12), 0.2) << "the big jolt at 304";
}

TEST_F(ElectricChairSceneTest, StripBinsLightWholeTrianglesFromTheChairOutwards)
{
    // No part is built: this test reads only the mesh.
    Ref<Mesh> mesh = ResourceRegistry::instance(Registry::Meshes).findAs<Mesh>("echair-1.rmsh");
    for (int32_t bin : {kGlowStripBin, kLightStripBin}) {
        // 21 = 7 × 3, so each seventh is a whole number of triangles and there is no leftover.
        EXPECT_EQ(mesh->bin(bin).count % 21, 0u) << "bin " << bin;
        // Each seventh lit later lies further out from the first (the last
        // seventh of the bin, on the chair).
        const Vector3 chair = centre(stripVertices(bin, 6));
        float previous = 0.0f;
        for (int s = 6; s >= 0; --s) {
            float reach = 0.0f;
            for (const Vector3& p : stripVertices(bin, static_cast<uint32_t>(s)))
                reach += std::hypot(p.x - chair.x, p.z - chair.z);
            reach /= static_cast<float>(mesh->bin(bin).count / 7);
            // Seventh 6 only has to beat 0; each earlier seventh must reach further than the one
            // lit before it.
            EXPECT_GT(reach, previous) << "bin " << bin << " seventh " << s;
            previous = reach;
        }
    }
}

TEST_F(ElectricChairSceneTest, TheStripsAreDarkBefore256AndLitFrom260)
{
    start();
    // Sampled at 255.9, just before the strips can light, and at 261; a 24 × 24 window around the
    // strips' projection.
    const Vector3 strips = firstStripsCentre();
    double before = 0.0, after = 0.0;
    for (const float beat : {255.9f, 261.0f}) {
        frame(beat);
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(project(strips, x, y)) << "the chair's strips are out of view at " << beat;
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        (beat < 256.0f ? before : after) = brightness(picture(), px - 12, py - 12, px + 12, py + 12);
    }
    EXPECT_LT(before, 40.0);
    EXPECT_GT(after, before + 30.0);
}

TEST_F(ElectricChairSceneTest, TheChairIsLitFromItsFirstStrips)
{
    start();
    // The middle of the chair's back, between its uprights: no strip runs
    // there, so what shows is the wood under the first corridor light.
    const Vector3 back = firstStripsCentre() + Vector3(0.0f, 0.25f, -0.29f);
    double before = 0.0, after = 0.0;
    for (const float beat : {255.9f, 256.5f}) {
        frame(beat);
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(project(back, x, y)) << "the chair is out of view at " << beat;
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        (beat < 256.0f ? before : after) = brightness(picture(), px - 4, py - 4, px + 4, py + 4);
    }
    // An 8 × 8 window on the chair's back, so little of the strips themselves falls inside it.
    EXPECT_LT(before, 15.0);
    EXPECT_GT(after, 35.0);
}

TEST_F(ElectricChairSceneTest, TheFlashStripSwellsFrom320ToTheEnd)
{
    start();
    Ref<Mesh> mesh = ResourceRegistry::instance(Registry::Meshes).findAs<Mesh>("echair-1.rmsh");
    // The centre of every vertex in the flash bin.
    const Vector3 flash = centre(binVertices(kFlashStripBin, 0, mesh->bin(kFlashStripBin).count));
    std::vector<double> levels;
    for (float beat : {319.0f, 321.0f, 328.0f, 335.0f}) {
        frame(beat - 0.1f); // a frame before, so that the sparks have a step to compare against
        frame(beat);
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(project(flash, x, y)) << "the flash is out of view at " << beat;
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        levels.push_back(brightness(picture(), px - 16, py - 16, px + 16, py + 16));
    }
    // Only the levels from 321 onward must rise. The level at 319 serves as the corridor baseline
    // for the last check.
    EXPECT_LT(levels[1], levels[2]);
    EXPECT_LT(levels[2], levels[3]);
    EXPECT_GT(levels[3], levels[0] * 1.5) << "at 335 the flash outshines the corridor before it";
}

TEST_F(ElectricChairSceneTest, AFrameAllocatesNothingAcrossTheScene)
{
    // The test is skipped where the heap counter cannot see allocations through operator new.
    ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW();
    start();
    // A first pass lets the driver compile what each stretch of the scene
    // draws (llvmpipe's compiler allocates through this test's operator
    // new); the second counts.
    for (int pass = 0; pass < 2; ++pass)
        for (float beat = 256.1f; beat < 336.0f; beat += 0.9f) {
            const long before = programHeapAllocations();
            frame(beat);
            if (pass == 1) {
                EXPECT_EQ(programHeapAllocations() - before, 0) << "beat " << beat;
            }
        }
}

// Runs buildScene on a scene file in a directory of its own and returns
// what it printed.
class ElectricChairContentFaultTest : public ElectricChairSceneTest {
protected:
    // The directory is named by process id. The scene file is written only when sceneText is not
    // null. The working directory is switched so that init's relative content path resolves there,
    // then restored, and the directory is removed before the result is checked.
    std::string initWith(const std::string* sceneText)
    {
        const fs::path dir = fs::temp_directory_path() / ("orvo_echair_" + std::to_string(getpid()));
        fs::create_directories(dir / "content" / "scenes");
        if (sceneText)
            std::ofstream(dir / "content" / "scenes" / "echair.lws", std::ios::binary) << *sceneText;
        const fs::path previous = fs::current_path();
        fs::current_path(dir);
        part = makeRef<ElectricChair>();
        // Only what init prints is captured.
        testing::internal::CaptureStderr();
        const bool ok = part->init();
        const std::string printed = testing::internal::GetCapturedStderr();
        fs::current_path(previous);
        fs::remove_all(dir);
        EXPECT_FALSE(ok);
        // Resetting part keeps TearDown from releasing a part whose init failed.
        part.reset();
        return printed;
    }
    // Reads the real scene file from the build's binary directory.
    std::string realScene() const { return readText(fs::path(ORVO_BIN_DIR) / kSceneFile); }
};

TEST_F(ElectricChairContentFaultTest, EachFaultStopsTheBuildWithOneLineNamingIt)
{
    SceneText cut(realScene());
    ASSERT_GE(cut.items.size(), 28u);
    SceneText fewer = cut;
    // Items 0 to 19 remain, plus the last one: 21 in all, as the expected message says.
    fewer.items.erase(fewer.items.begin() + 20, fewer.items.end() - 1); // the camera stays last
    SceneText mute = cut;
    mute.emptyChannel(5, 4); // the third greeting's pitch
    SceneText shortPipe = cut;
    shortPipe.emptyChannel(12, 0);

    const struct {
        const char* what;
        std::string text;
        bool present;
        const char* expected;
    } cases[] = {
        {"no scene file", "", false, "content/scenes/echair.lws"},
        {"too few items", fewer.text(), true, "21 items, the scene needs at least 28"},
        {"a greeting without pitch keys", mute.text(), true, "item 5 (egreets-1.lwo:3) channel 4 has 0 keys"},
        {"a cable without x keys", shortPipe.text(), true, "item 12 (echair-1.lwo:3) channel 0 has 0 keys"},
    };
    for (const auto& c : cases) {
        const std::string printed = initWith(c.present ? &c.text : nullptr);
        EXPECT_NE(printed.find(c.expected), std::string::npos) << c.what << ": " << printed;
        // Exactly one newline: each fault is reported on a single line.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << ": " << printed;
    }
}

TEST_F(ElectricChairContentFaultTest, AChairMeshWithTooFewBinsIsNamed)
{
    // The chair mesh is removed so a different mesh can take its name.
    ResourceRegistry::destroyInstance(Registry::Meshes);
    std::string error;
    // The greetings' mesh in the chair's place: eight bins, and the head.
    ASSERT_TRUE(loadModelCatalogue(kModelDirectory, {"head-1.rmsh", "egreets-1.rmsh"}, &error)) << error;
    Ref<Mesh> head = ResourceRegistry::instance(Registry::Meshes).findAs<Mesh>("head-1.rmsh");
    // The head mesh, registered under the chair's name, has a single bin, so the build must stop
    // and report 1 bins against the 7 it needs.
    ResourceRegistry::instance(Registry::Meshes).add("echair-1.rmsh", head);
    const std::string scene = realScene();
    const std::string printed = initWith(&scene);
    EXPECT_NE(printed.find("content/models/echair-1.rmsh: 1 bins, the scene needs 7"), std::string::npos) << printed;
}

} // namespace
