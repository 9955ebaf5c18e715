// Shadows at silhouettes, at 1280 x 720: the test scene rendered with and
// without its shadow light, and the ratio of the two, which is the shadow
// factor the apply pass multiplied in. A surface rebuilt from depth mixed
// across an edge shows as a thin line of the wrong factor along the
// silhouettes. The frames go to <build>/pictures/ for looking at them.

#include "app/ApplicationTest.h"
#include "image/PngWriter.h"
#include "support/CaptureRun.h"
#include "support/RendererScene.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using namespace orvo::test;
using corvane::Ref;

constexpr int kWidth = 1280, kHeight = 720;

void stillFrame(TestScenePart& part, float)
{
    part.glowEnabled = false;
    part.depthOfField = false;
}

class FringeApplication : public ApplicationTest {
public:
    using ApplicationTest::ApplicationTest;

protected:
    bool loadContent() override
    {
        return loadPipelineContent(settings.width, settings.height);
    }

    bool buildTimeline() override
    {
        Ref<TestScenePart> shadowed = new TestScenePart(TestScenePart::Options{true, false, false});
        Ref<TestScenePart> unshadowed = new TestScenePart(TestScenePart::Options{false, false, false});
        shadowed->onUpdate = unshadowed->onUpdate = stillFrame;
        Timeline::instance().add(shadowed, 0.0f, 1.0f);
        Timeline::instance().add(unshadowed, 1.0f, 2.0f);
        return true;
    }
};

// A w × h piece of an RGB(A) picture at (x0, y0), enlarged four times
// with square pixels, written as a PNG.
void writeCrop(const uint8_t* pixels, int width, int channels, int x0, int y0, int w, int h,
               const std::string& path)
{
    constexpr int kScale = 4;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * kScale * kScale * 3);
    for (int y = 0; y < h * kScale; ++y)
        for (int x = 0; x < w * kScale; ++x) {
            const uint8_t* p = pixels + (static_cast<size_t>(y0 + y / kScale) * width + x0 + x / kScale) * channels;
            uint8_t* q = &out[(static_cast<size_t>(y) * w * kScale + x) * 3];
            q[0] = p[0];
            q[1] = p[channels > 1 ? 1 : 0];
            q[2] = p[channels > 2 ? 2 : 0];
        }
    corvane::writePng(path, w * kScale, h * kScale, 3, out.data());
}

double luminance(const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

TEST(ShadowFringe, NoLineOfTheWrongShadowAlongSilhouettes)
{
    CommandLine options;
    options.fps = 7.0 / 3.0; // one frame per beat
    options.fromBeat = 0.5f;
    options.toBeat = 1.9f;
    options.width = kWidth;
    options.height = kHeight;
    const CaptureRun run = captureFrames(
        [](const CommandLine& o) { return std::make_unique<FringeApplication>(o); }, options);
    ASSERT_TRUE(run.ran);
    ASSERT_EQ(run.frames.size(), 2u);
    const Image& shadowed = run.frames[0];
    const Image& unshadowed = run.frames[1];
    ASSERT_EQ(shadowed.width, kWidth);

    // The shadow factor per pixel, where the unshadowed frame is bright
    // enough to tell.
    std::vector<float> factor(static_cast<size_t>(kWidth) * kHeight, -1.0f);
    std::vector<uint8_t> ratio(static_cast<size_t>(kWidth) * kHeight * 3, 0);
    int litPixels = 0, shadowPixels = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double lit = luminance(unshadowed.pixel(x, y));
            if (lit < 12.0)
                continue;
            const float f = static_cast<float>(std::min(luminance(shadowed.pixel(x, y)) / lit, 1.2));
            ++litPixels;
            if (f < 0.6f)
                ++shadowPixels;
            factor[static_cast<size_t>(y) * kWidth + x] = f;
            const uint8_t v = static_cast<uint8_t>(std::min(f, 1.0f) * 255.0f);
            uint8_t* out = &ratio[(static_cast<size_t>(y) * kWidth + x) * 3];
            out[0] = out[1] = out[2] = v;
        }
    const fs::path pictures = fs::path(ORVO_BIN_DIR).parent_path() / "pictures";
    fs::create_directories(pictures);
    corvane::writePng((pictures / "shadow_fringe_factor.png").string(), kWidth, kHeight, 3, ratio.data());
    corvane::writePng((pictures / "shadow_fringe_frame.png").string(), kWidth, kHeight, shadowed.channels,
                      shadowed.pixels.data());
    // The silhouettes of the near box and of the box on the right over
    // their shadows, enlarged.
    const struct {
        const char* name;
        int x, y;
    } crops[] = {{"near_box", 540, 290}, {"right_box", 760, 250}};
    for (const auto& c : crops) {
        writeCrop(shadowed.pixels.data(), kWidth, shadowed.channels, c.x, c.y, 160, 160,
                  (pictures / (std::string("shadow_fringe_") + c.name + ".png")).string());
        writeCrop(ratio.data(), kWidth, 3, c.x, c.y, 160, 160,
                  (pictures / (std::string("shadow_fringe_factor_") + c.name + ".png")).string());
    }

    // What the fringe is looked for in must be there: a lit frame, and the
    // boxes' three shadows in it (about 1.5 % of the lit pixels at under
    // 0.6 of the light); a frame without shadows, or a black one, would
    // have no fringe either.
    const int pixels = kWidth * kHeight;
    std::printf("lit pixels: %.1f %%, in shadow: %.1f %% of the lit\n", 100.0 * litPixels / pixels,
                100.0 * shadowPixels / std::max(litPixels, 1));
    ASSERT_GT(litPixels, pixels / 3) << "the unshadowed frame is mostly dark: nothing to measure shadows against";
    ASSERT_GT(shadowPixels, litPixels / 200) << "the shadowed frame shows (almost) no shadow";

    // A fringe: a run of one or two pixels whose factor stands apart from
    // both sides three pixels away, which agree with each other (a thin
    // lit line in a shadow, or a thin dark line in the light).
    auto at = [&](int x, int y) { return factor[static_cast<size_t>(y) * kWidth + x]; };
    int fringe = 0;
    for (int y = 3; y < kHeight - 3; ++y)
        for (int x = 3; x < kWidth - 3; ++x) {
            const float c = at(x, y);
            if (c < 0.0f)
                continue;
            for (auto [dx, dy] : {std::pair{3, 0}, std::pair{0, 3}}) {
                const float a = at(x - dx, y - dy), b = at(x + dx, y + dy);
                if (a < 0.0f || b < 0.0f || std::fabs(a - b) > 0.08f)
                    continue;
                if (std::fabs(c - 0.5f * (a + b)) > 0.3f)
                    ++fringe;
            }
        }
    EXPECT_LT(fringe, 40) << "pixels on thin lines of the wrong shadow factor";
    RecordProperty("fringe_pixels", fringe);
    std::printf("fringe pixels: %d\n", fringe);
}

} // namespace
