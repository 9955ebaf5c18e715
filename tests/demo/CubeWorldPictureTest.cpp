// The Cube world rendered for real from the generated content, through the
// demo's capture mode at 640 x 360, and checked as pictures: what shows
// only inside its window (the crosses, the flower, the road's length), the
// stutter's held frames, the sun's shadows. An element's presence is
// measured by rendering the same beat with and without it. The frames are
// kept in <bin>/test_pictures/cubeworld/.

#include "app/ApplicationTest.h"
#include "scene/State.h"
#include "scenes/cubeworld/CubeWorld.h"
#include "support/PngRead.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using orvo::cubeworld::CubeWorld;
using namespace orvo::test;
using corvane::Ref;

constexpr int kWidth = 640, kHeight = 360;

// What a frame leaves out.
enum class Hide { Nothing, Crosses, Flower, Road, Shadow };

struct Shot {
    float beat;
    Hide hide;
    bool overhead = false; // seen from high above the field, not by the scene's camera
};

// One captured frame per shot, in this order.
const Shot kShots[] = {
    {30.0f, Hide::Nothing},   {30.0f, Hide::Crosses},  {40.0f, Hide::Nothing},  {40.0f, Hide::Crosses},
    {60.0f, Hide::Nothing},   {60.0f, Hide::Crosses},  {66.0f, Hide::Nothing},  {66.0f, Hide::Crosses},
    {60.0f, Hide::Flower},    {70.0f, Hide::Nothing},  {70.0f, Hide::Flower},
    {24.0f, Hide::Nothing, true},   {24.0f, Hide::Road, true},     {28.0f, Hide::Nothing, true},  {28.0f, Hide::Road, true},
    {31.0f, Hide::Nothing, true},   {31.0f, Hide::Road, true},     {98.0f, Hide::Nothing, true},  {98.0f, Hide::Road, true},
    {104.0f, Hide::Nothing, true},  {104.0f, Hide::Road, true},    {110.0f, Hide::Nothing, true}, {110.0f, Hide::Road, true},
    {124.03f, Hide::Nothing}, {124.06f, Hide::Nothing}, {124.1f, Hide::Nothing},
    {127.1f, Hide::Nothing},  {127.4f, Hide::Nothing}, {127.6f, Hide::Nothing},
    {50.0f, Hide::Nothing},   {50.0f, Hide::Shadow},   {4.0f, Hide::Nothing},   {90.0f, Hide::Nothing},
};
constexpr int kShotCount = static_cast<int>(sizeof(kShots) / sizeof(kShots[0]));

// The scene, drawn at the shot that the capture's beat numbers (one shot
// per beat), with the shot's element left out. The road's shots look
// straight down from a fixed height, so that what they see of the road
// depends on its length only.
class CubeWorldProbe : public CubeWorld {
public:
    void update(float beat) override
    {
        shot_ = &kShots[index(beat)];
        CubeWorld::update(shot_->beat);
        corvane::Node* root = scene()->root().get();
        corvane::Node* geometry = root->firstChild().get();
        corvane::Node* materials = geometry->firstChild()->firstChild().get();
        corvane::Node* crosses = materials->nextSibling()->nextSibling()->nextSibling().get();
        corvane::Node* flower = crosses->nextSibling().get();
        crosses->setVisible(shot_->hide != Hide::Crosses);
        flower->setVisible(shot_->hide != Hide::Flower);
        geometry->nextSibling()->setVisible(shot_->hide != Hide::Road);
        if (shot_->overhead) {
            corvane::NodeTransform& eye = root->nextSibling()->transform();
            eye.position = corvane::Vector3(0.0f, 15.0f, 1.0f);
            eye.rotation = corvane::Vector3(0.0f, 1.45f, 0.0f);
        }
    }

    void render(Ref<corvane::Device>& device, float) override
    {
        const int32_t shadows = shadowCount_;
        if (shot_->hide == Hide::Shadow)
            shadowCount_ = 0;
        CubeWorld::render(device, shot_->beat);
        shadowCount_ = shadows;
    }

private:
    static int index(float beat)
    {
        const int i = static_cast<int>(std::lround(beat));
        return i < 0 ? 0 : (i >= kShotCount ? kShotCount - 1 : i);
    }

    const Shot* shot_ = &kShots[0];
};

class ProbeApplication : public ApplicationTest {
public:
    using ApplicationTest::ApplicationTest;

protected:
    bool buildTimeline() override
    {
        Timeline::instance().add(Ref<Part>(new CubeWorldProbe()), 0.0f, static_cast<float>(kShotCount));
        return true;
    }
};

double luminance(const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

double meanLuminance(const Image& image)
{
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            sum += luminance(image.pixel(x, y));
    return sum / (image.width * image.height);
}

// Pixels where the two pictures differ by more than `threshold` levels in
// some channel.
int differing(const Image& a, const Image& b, int threshold = 24)
{
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint8_t *p = a.pixel(x, y), *q = b.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > threshold) {
                    ++n;
                    break;
                }
        }
    return n;
}

class CubeWorldPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = fs::temp_directory_path() / ("orvo_cubeworld_" + std::to_string(getpid()));
        fs::create_directories(dir);
        const fs::path previous = fs::current_path();
        fs::current_path(ORVO_BIN_DIR);

        CommandLine options;
        options.captureDir = (dir / "frames").string();
        options.fps = 7.0 / 3.0; // one frame per beat, one beat per shot
        options.fromBeat = 0.0f;
        options.toBeat = static_cast<float>(kShotCount) - 0.5f;
        options.width = kWidth;
        options.height = kHeight;
        auto* app = new ProbeApplication(options);
        ran = app->run();
        delete app;
        fs::current_path(previous);

        const fs::path keep = fs::path(ORVO_BIN_DIR) / "test_pictures" / "cubeworld";
        fs::create_directories(keep);
        const char* hidden[] = {"", "_no_crosses", "_no_flower", "_no_road", "_no_shadow"};
        for (int k = 0; k < kShotCount; ++k) {
            const fs::path frame = FrameCapture::framePath((dir / "frames").string(), static_cast<uint64_t>(k));
            loaded[k] = readPng(frame.string(), frames[k]);
            if (loaded[k]) {
                char name[64];
                std::snprintf(name, sizeof(name), "beat_%07.2f%s.png", kShots[k].beat,
                              hidden[static_cast<int>(kShots[k].hide)]);
                fs::copy_file(frame, keep / name, fs::copy_options::overwrite_existing);
            }
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void SetUp() override
    {
        ASSERT_TRUE(ran) << "the capture run failed";
        for (int k = 0; k < kShotCount; ++k)
            ASSERT_TRUE(loaded[k]) << "frame " << k;
    }

    static const Image& at(float beat, Hide hide = Hide::Nothing, bool overhead = false)
    {
        for (int k = 0; k < kShotCount; ++k)
            if (kShots[k].beat == beat && kShots[k].hide == hide && kShots[k].overhead == overhead)
                return frames[k];
        ADD_FAILURE() << "no shot at " << beat;
        return frames[0];
    }
    // Pixels the element changes at that beat.
    static int presence(float beat, Hide element, bool overhead = false)
    {
        return differing(at(beat, Hide::Nothing, overhead), at(beat, element, overhead));
    }

    static inline fs::path dir;
    static inline bool ran = false;
    static inline Image frames[kShotCount];
    static inline bool loaded[kShotCount] = {};
};

constexpr int kFrame = kWidth * kHeight;

TEST_F(CubeWorldPictureTest, EveryFrameIsLitNeitherBlackNorBlownOut)
{
    for (int k = 0; k < kShotCount; ++k) {
        if (kShots[k].hide != Hide::Nothing)
            continue;
        const double mean = meanLuminance(frames[k]);
        EXPECT_GT(mean, 25.0) << "beat " << kShots[k].beat;
        EXPECT_LT(mean, 215.0) << "beat " << kShots[k].beat;
    }
}

TEST_F(CubeWorldPictureTest, ElementsShowInsideTheirWindowsOnly)
{
    struct Case {
        float beat;
        Hide element;
        bool shown;
    } const cases[] = {
        {30.0f, Hide::Crosses, false}, {40.0f, Hide::Crosses, true}, {60.0f, Hide::Crosses, true},
        {66.0f, Hide::Crosses, false}, {60.0f, Hide::Flower, false}, {70.0f, Hide::Flower, true},
    };
    for (const Case& c : cases) {
        const int n = presence(c.beat, c.element);
        if (c.shown)
            EXPECT_GT(n, kFrame / 200) << "beat " << c.beat;
        else
            EXPECT_LT(n, 20) << "beat " << c.beat;
    }
}

TEST_F(CubeWorldPictureTest, TheRoadGrowsOver22To32AndShrinksOver96To112)
{
    int growing[3], shrinking[3];
    const float grow[3] = {24.0f, 28.0f, 31.0f}, shrink[3] = {98.0f, 104.0f, 110.0f};
    for (int i = 0; i < 3; ++i) {
        growing[i] = presence(grow[i], Hide::Road, true);
        shrinking[i] = presence(shrink[i], Hide::Road, true);
    }
    EXPECT_GT(growing[0], 50);
    EXPECT_GT(growing[1], growing[0]);
    EXPECT_GT(growing[2], growing[1]);
    EXPECT_GT(shrinking[0], shrinking[1]);
    EXPECT_GT(shrinking[1], shrinking[2]);
    EXPECT_GT(shrinking[2], 20);
}

TEST_F(CubeWorldPictureTest, TheStutterHoldsFramesForItsStep)
{
    // 124.03 and 124.06 share the sixteenth from 124; 124.1 is the next one.
    EXPECT_LT(differing(at(124.03f), at(124.06f)), 20);
    EXPECT_GT(differing(at(124.03f), at(124.1f)), 200);
    // 127.1 and 127.4 share the half from 127; 127.6 is the next one.
    EXPECT_LT(differing(at(127.1f), at(127.4f)), 20);
    EXPECT_GT(differing(at(127.1f), at(127.6f)), 200);
}

TEST_F(CubeWorldPictureTest, TheSunCastsShadowsOfTheField)
{
    const Image& shadowed = at(50.0f);
    const Image& unshadowed = at(50.0f, Hide::Shadow);
    EXPECT_GT(differing(shadowed, unshadowed), kFrame / 50);
    EXPECT_GT(meanLuminance(unshadowed), meanLuminance(shadowed) + 2.0);
}

} // namespace
