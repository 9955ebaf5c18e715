// The cube stormer rendered for real from the generated content at
// 640 x 360, played at 60 frames per second: pictures at chosen beats,
// each compared with the same frame without the element it checks. The
// room is a stand-in registered as "outro-1.rmsh" before the catalogue (the
// first registration wins): a floor and four walls around the machine, so
// that the check does not hang on the outro's own layout. Set
// ORVO_TEST_PICTURES to a directory to keep the frames.

#include "app/ContentCatalogue.h"
#include "image/PngWriter.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scenes/cubestormer/CubeStormer.h"
#include "scenes/cubestormer/Cues.h"
#include "support/GLTestContext.h"
#include "support/HeapCount.h"
#include "support/RendererScene.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::cubestormer;
using namespace orvo::test;
using namespace corvane;

constexpr int kWidth = 640, kHeight = 360;
constexpr float kFrameBeats = 140.0f / 3600.0f; // one frame at 60 per second

struct Picture {
    std::vector<uint8_t> rgb;
    float luminance(int x, int y) const
    {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }
    float mean() const
    {
        double sum = 0.0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                sum += luminance(x, y);
        return static_cast<float>(sum / (kWidth * kHeight));
    }
    // Pixels at least `by` brighter than in `other`.
    int brighterThan(const Picture& other, float by) const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += luminance(x, y) - other.luminance(x, y) >= by ? 1 : 0;
        return n;
    }
};

// A floor and four walls facing inwards, 28 units across in the scene
// (the room is drawn at 0.072): bin 0 the floor, bin 1 the walls.
Ref<Mesh> standInRoom()
{
    const float h = 14.0f / 0.072f, floorY = -7.6f / 0.072f, top = 12.0f / 0.072f;
    const float midY = 0.5f * (floorY + top), halfY = 0.5f * (top - floorY);
    QuadMesh quads;
    quads.addQuad({0, floorY, 0}, {h, 0, 0}, {0, 0, -h}, 8.0f);
    const uint32_t floorEnd = quads.vertexCount();
    quads.addQuad({0, midY, -h}, {h, 0, 0}, {0, halfY, 0}, 8.0f);
    quads.addQuad({0, midY, h}, {-h, 0, 0}, {0, halfY, 0}, 8.0f);
    quads.addQuad({-h, midY, 0}, {0, 0, -h}, {0, halfY, 0}, 8.0f);
    quads.addQuad({h, midY, 0}, {0, 0, h}, {0, halfY, 0}, 8.0f);
    const uint32_t triangles = static_cast<uint32_t>(PrimitiveType::Triangles);
    return quads.build(
        {{0, 0, 6, 0, floorEnd - 1, triangles}, {6, 0, 24, floorEnd, quads.vertexCount() - 1, triangles}});
}

class CubeStormerPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gl = new GLTestContext(kWidth, kHeight);
        ASSERT_TRUE(gl->ok()) << gl->error();
        Perlin::create();
        ASSERT_TRUE(createRendererResources(kWidth, kHeight));
        ResourceRegistry::instance(Registry::Meshes).add("outro-1.rmsh", standInRoom());
        std::string error;
        ASSERT_TRUE(loadTextureCatalogue(&error)) << error;
        ASSERT_TRUE(loadModelCatalogue(&error)) << error;
        device = new Device();
        glBlendFunc(GL_ONE, GL_ONE); // the shell's baseline
        part = new CubeStormer();
        ASSERT_TRUE(part->init());
    }
    static void TearDownTestSuite()
    {
        part.reset();
        device.reset();
        for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
        Perlin::destroy();
        delete gl;
        gl = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(part) << "the scene did not load"; }

    // Plays frames at 60 per second up to `beat` (from the last beat played,
    // or from `beat` itself when that lies behind).
    static void playTo(float beat)
    {
        if (playing > beat)
            playing = beat - kFrameBeats;
        while (playing + kFrameBeats < beat) {
            playing += kFrameBeats;
            part->update(playing);
        }
        playing = beat;
        part->update(beat);
    }

    // Draws the current state as the shell does.
    static void draw(float beat)
    {
        device->resetState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        part->render(device, beat);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }

    // Reads the picture drawn last (kept as <name>.png when asked).
    static Picture read(const std::string& name)
    {
        Picture picture;
        picture.rgb.resize(static_cast<size_t>(kWidth * kHeight * 3));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
        if (const char* dir = std::getenv("ORVO_TEST_PICTURES"))
            writePng(std::string(dir) + "/cubestormer_" + name + ".png", kWidth, kHeight, 3, picture.rgb.data(), true);
        gl->swap();
        return picture;
    }

    static Picture render(float beat, const std::string& name)
    {
        draw(beat);
        return read(name);
    }

    // The frame at `beat` with `element` shown and hidden.
    static std::pair<Picture, Picture> withAndWithout(Node& element, float beat, const std::string& name)
    {
        playTo(beat);
        const bool shown = element.visible();
        Picture with = render(beat, name);
        element.setVisible(!shown);
        Picture without = render(beat, name + "_toggled");
        element.setVisible(shown);
        return shown ? std::make_pair(with, without) : std::make_pair(without, with);
    }

    static inline GLTestContext* gl = nullptr;
    static inline Ref<Device> device;
    static inline Ref<CubeStormer> part;
    static inline float playing = 0.0f;
};

TEST_F(CubeStormerPictureTest, EachBurstShowsInsideItsBeatOnly)
{
    using namespace cubestormer;
    struct Case {
        float beat;
        bool burst;
    };
    const Case cases[] = {
        {kBurst1 + kBurstDelay - 0.2f, false},
        {kBurst1 + kBurstDelay + 0.5f, true},
        {kBurst2 + kBurstDelay + 0.5f, true},
        {kBurst3 + kBurstDelay + 0.5f, true},
        {kBurst4 + kBurstDelay + 0.5f, true},
        // Every star has died out long after the last burst.
        {kBurst4 + kBurstDelay + 20.0f, false},
    };
    playing = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beat);
        auto [with, without] = withAndWithout(*part->bursts(), c.beat, "burst_" + std::to_string(c.beat));
        const int stars = with.brighterThan(without, 24.0f);
        if (c.burst)
            EXPECT_GT(stars, 60);
        else
            EXPECT_EQ(stars, 0);
    }
}

// The room is dimly lit (ambient light and what the platform's lights
// reach): it shows as a background a little brighter than the haze.
TEST_F(CubeStormerPictureTest, TheRoomIsAbsentAt543AndPresentAt545)
{
    auto [roomAt543, drawnAt543] = withAndWithout(*part->room(), 543.0f, "room_543");
    EXPECT_FALSE(part->room()->visible());
    auto [drawnAt545, noRoomAt545] = withAndWithout(*part->room(), 545.0f, "room_545");
    EXPECT_TRUE(part->room()->visible());
    // In view at both beats (around the machine, a 50th of the frame brighter with it);
    // drawn only at 545.
    EXPECT_GT(roomAt543.brighterThan(drawnAt543, 2.0f), kWidth * kHeight / 50);
    EXPECT_GT(drawnAt545.brighterThan(noRoomAt545, 2.0f), kWidth * kHeight / 50);
}

TEST_F(CubeStormerPictureTest, FramesAreLitThroughoutWithoutAllocating)
{
    playing = 0.0f;
    playTo(448.0f);
    render(448.0f, "448");
    // Every frame of the range at 60 per second; a picture every 6 beats.
    long allocated = 0;
    std::vector<std::pair<int, float>> means;
    int frame = 0;
    for (float beat = 448.0f + kFrameBeats; beat < 560.0f; beat += kFrameBeats, ++frame) {
        const bool look = frame % 154 == 0;
        long before = programHeapAllocations();
        part->update(beat);
        allocated += programHeapAllocations() - before;
        if (look) {
            // The first drawing of a state lets llvmpipe compile a shader
            // variant through this binary's counting operator new: count
            // the second drawing of the frame.
            draw(beat);
            before = programHeapAllocations();
            draw(beat);
            allocated += programHeapAllocations() - before;
        }
        if (look)
            means.push_back({static_cast<int>(beat), read(std::to_string(static_cast<int>(beat))).mean()});
    }
    playing = 560.0f;
    for (const auto& [beat, mean] : means) {
        SCOPED_TRACE(beat);
        EXPECT_GT(mean, 8.0f);   // not black
        EXPECT_LT(mean, 200.0f); // not blown out
    }
    ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW();
    EXPECT_EQ(allocated, 0);
}

} // namespace
