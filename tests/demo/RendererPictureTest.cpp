// The deferred pipeline rendered for real: a test scene through the demo's
// capture mode at 640 x 360, one frame per feature setting, checked as
// pictures. The frames are kept in <bin>/test_pictures/renderer/.

#include "app/ApplicationTest.h"
#include "renderer/RenderTargets.h"
#include "support/Mp3Fixture.h"
#include "support/PngRead.h"
#include "support/RendererScene.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using namespace orvo::test;
using corvane::Ref;
using corvane::Vector3;

constexpr int kWidth = 640, kHeight = 360;

// Frames at beats 0.5, 1.5, ... (one per beat): the first part shows
// streaks, then the blur instead, then depth of field, then no glows; the
// second part is the same scene without its shadow light.
enum Frame { Streaks, Blur, DepthOfField, NoGlow, NoShadow, FrameCount };

void schedule(TestScenePart& part, float beat)
{
    const int step = static_cast<int>(std::floor(beat));
    part.streaksEnabled = step != Blur;
    part.depthOfField = step == DepthOfField;
    part.dofParams[0] = 1.0f;
    part.dofParams[1] = 7.0f;
    part.dofParams[2] = 11.0f;
    part.glowEnabled = step != NoGlow;
}

class PictureApplication : public ApplicationTest {
public:
    using ApplicationTest::ApplicationTest;
    Ref<TestScenePart> shadowed, unshadowed;

protected:
    // The renderer's targets and programs, and textures made in memory in
    // place of the catalogue.
    bool loadContent() override
    {
        if (!createRendererResources(settings.width, settings.height))
            return false;
        registerPipelineTextures();
        return true;
    }

    bool buildTimeline() override
    {
        shadowed = new TestScenePart();
        shadowed->onUpdate = schedule;
        unshadowed = new TestScenePart(TestScenePart::Options{false, true, true});
        Timeline::instance().add(shadowed, 0.0f, 4.0f);
        Timeline::instance().add(unshadowed, 4.0f, 6.0f);
        return true;
    }
};

struct Colour {
    double r = 0, g = 0, b = 0;
    double luminance() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// Mean colour of the (2k + 1)² pixels around (x, y).
Colour around(const Image& image, float x, float y, int k = 2)
{
    Colour c;
    int n = 0;
    for (int dy = -k; dy <= k; ++dy)
        for (int dx = -k; dx <= k; ++dx) {
            const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
            if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                continue;
            const uint8_t* p = image.pixel(px, py);
            c.r += p[0];
            c.g += p[1];
            c.b += p[2];
            ++n;
        }
    c.r /= n;
    c.g /= n;
    c.b /= n;
    return c;
}

// Sum of absolute luminance steps between neighbours in a window: how much
// detail (edges) the window shows.
double detail(const Image& image, int x0, int y0, int x1, int y1)
{
    auto lum = [&](int x, int y) {
        const uint8_t* p = image.pixel(x, y);
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    };
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += std::fabs(lum(x + 1, y) - lum(x, y)) + std::fabs(lum(x, y + 1) - lum(x, y));
    return sum;
}

class RendererPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = fs::temp_directory_path() / ("orvo_renderer_" + std::to_string(getpid()));
        fs::create_directories(dir / "content");
        fs::create_directory_symlink(fs::path(ORVO_BIN_DIR) / "content" / "shaders", dir / "content" / "shaders");
        ASSERT_TRUE(writeMp3((dir / "content" / "Orvo_final.mp3").string(), clickTrack(44100 * 3, {0})));
        const fs::path previous = fs::current_path();
        fs::current_path(dir);

        CommandLine options;
        options.captureDir = (dir / "frames").string();
        options.fps = 7.0 / 3.0; // one frame per beat
        options.fromBeat = 0.5f;
        options.toBeat = 5.0f;
        options.width = kWidth;
        options.height = kHeight;
        auto* app = new PictureApplication(options);
        ran = app->run();
        part = app->shadowed;
        delete app;
        fs::current_path(previous);

        const fs::path keep = fs::path(ORVO_BIN_DIR) / "test_pictures" / "renderer";
        fs::create_directories(keep);
        const char* names[FrameCount] = {"streaks", "blur", "depth_of_field", "no_glow", "no_shadow"};
        for (int k = 0; k < FrameCount; ++k) {
            const fs::path frame = FrameCapture::framePath((dir / "frames").string(), static_cast<uint64_t>(k));
            loaded[k] = readPng(frame.string(), frames[k]);
            if (loaded[k])
                fs::copy_file(frame, keep / (std::string("scene_") + names[k] + ".png"),
                              fs::copy_options::overwrite_existing);
        }
    }

    static void TearDownTestSuite()
    {
        part.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void SetUp() override
    {
        ASSERT_TRUE(ran) << "the capture run failed";
        for (int k = 0; k < FrameCount; ++k)
            ASSERT_TRUE(loaded[k]) << "frame " << k;
        ASSERT_EQ(frames[Streaks].width, kWidth);
        ASSERT_EQ(frames[Streaks].height, kHeight);
    }

    // Where a world point lands in the pictures.
    static void project(const Vector3& p, float& x, float& y) { part->project(p, kWidth, kHeight, x, y); }
    static Colour at(Frame f, const Vector3& world, int k = 2)
    {
        float x, y;
        project(world, x, y);
        return around(frames[f], x, y, k);
    }

    static inline fs::path dir;
    static inline bool ran = false;
    static inline Ref<TestScenePart> part;
    static inline Image frames[FrameCount];
    static inline bool loaded[FrameCount] = {};
};

TEST_F(RendererPictureTest, PointLightsBrightenTheFloorInTheirColours)
{
    const Vector3 underOrange(TestScenePart::kOrangeLight.x, 0.0f, TestScenePart::kOrangeLight.z);
    const Vector3 underBlue(TestScenePart::kBlueLight.x, 0.0f, TestScenePart::kBlueLight.z);
    // Floor points beyond the lights' reach, lit by the sun alike.
    const Vector3 farFromOrange(-4.5f, 0.0f, -2.0f), farFromBlue(4.5f, 0.0f, -2.0f);
    const Colour orange = at(NoGlow, underOrange), blue = at(NoGlow, underBlue);
    EXPECT_GT(orange.luminance(), at(NoGlow, farFromOrange).luminance() * 1.3);
    EXPECT_GT(blue.luminance(), at(NoGlow, farFromBlue).luminance() * 1.3);
    EXPECT_GT(orange.r, orange.b * 1.3) << "orange light";
    EXPECT_GT(blue.b, blue.r * 1.3) << "blue light";
    EXPECT_GT(orange.r / orange.b, 1.5 * blue.r / blue.b);
}

TEST_F(RendererPictureTest, TheCubeLightThrowsItsMapThroughItsOwnFrame)
{
    // The light hangs upside down: the floor below it shows the map's green
    // +Y face, not the white -Y face a lookup in view space would give.
    const Colour below = at(NoGlow, {TestScenePart::kCubeLight.x, 0.0f, TestScenePart::kCubeLight.z});
    EXPECT_GT(below.g, below.r * 1.3);
    EXPECT_GT(below.g, below.b * 1.3);
}

TEST_F(RendererPictureTest, TheSunCastsAShadowBehindABox)
{
    const Vector3 shadow = part->shadowProbe(TestScenePart::kBoxes[0]);
    const Vector3 open(-4.5f, 0.0f, -2.0f);
    const double shadowed = at(Streaks, shadow).luminance(), unshadowed = at(NoShadow, shadow).luminance();
    EXPECT_LT(shadowed, 0.75 * unshadowed) << "in the box's shadow";
    EXPECT_NEAR(at(Streaks, open).luminance(), at(NoShadow, open).luminance(), 0.06 * at(NoShadow, open).luminance())
        << "in the open";
}

TEST_F(RendererPictureTest, GlowsAreStreakedDiagonallyOrBlurredRound)
{
    float x, y;
    project(TestScenePart::kOrangeLight, x, y);
    const float d = 22.0f;
    // What the glow adds: each picture against the one without glows.
    auto added = [&](Frame f, float dx, float dy) {
        return around(frames[f], x + dx, y + dy, 1).luminance() - around(frames[NoGlow], x + dx, y + dy, 1).luminance();
    };
    EXPECT_GT(added(Streaks, 0, 0), 20.0) << "a glow at the light";
    EXPECT_GT(added(Blur, 0, 0), 10.0) << "a blurred glow at the light";
    // Streaks reach out along the diagonals, much further than across.
    const double diagonal = (added(Streaks, d, -d) + added(Streaks, -d, d)) / 2.0;
    const double across = (added(Streaks, d * 1.41f, 0) + added(Streaks, 0, d * 1.41f)) / 2.0;
    EXPECT_GT(diagonal, 6.0);
    EXPECT_GT(diagonal, 2.0 * across + 2.0);
    // The blur is round and stays close to the light.
    const double blurDiagonal = (added(Blur, d, -d) + added(Blur, -d, d)) / 2.0;
    const double blurAcross = (added(Blur, d * 1.41f, 0) + added(Blur, 0, d * 1.41f)) / 2.0;
    EXPECT_LT(blurDiagonal, diagonal);
    EXPECT_NEAR(blurDiagonal, blurAcross, 4.0);
}

TEST_F(RendererPictureTest, DepthOfFieldBlursTheDistance)
{
    // The far box's outline, and the checks of the floor near the focus.
    const TestBox& far = TestScenePart::kBoxes[2];
    float x0, y0, x1, y1;
    project(far.centre + Vector3(-far.size, far.size, 0.0f), x0, y0);
    project(far.centre + Vector3(far.size, -far.size, 0.0f), x1, y1);
    const int fx0 = static_cast<int>(x0), fy0 = static_cast<int>(y0), fx1 = static_cast<int>(x1), fy1 = static_cast<int>(y1);
    const double sharpFar = detail(frames[Streaks], fx0, fy0, fx1, fy1);
    const double blurredFar = detail(frames[DepthOfField], fx0, fy0, fx1, fy1);
    EXPECT_LT(blurredFar, 0.5 * sharpFar);

    float nx, ny;
    project({0.0f, 0.0f, 3.0f}, nx, ny);
    const int w = 60, h = 20;
    const double sharpNear = detail(frames[Streaks], static_cast<int>(nx) - w, static_cast<int>(ny) - h,
                                    static_cast<int>(nx) + w, static_cast<int>(ny) + h);
    const double keptNear = detail(frames[DepthOfField], static_cast<int>(nx) - w, static_cast<int>(ny) - h,
                                   static_cast<int>(nx) + w, static_cast<int>(ny) + h);
    EXPECT_GT(keptNear, 0.7 * sharpNear);
}

} // namespace
