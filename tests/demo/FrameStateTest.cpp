// Consecutive frames of a still scene under the overlay, through the shell's
// whole frame (reset, parts, baseline): every frame must come out like the
// first, and the device's cache must agree with GL at the start of a frame
// and after the last part has drawn.

#include "app/ApplicationTest.h"
#include "effects/Overlay.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "support/CaptureRun.h"
#include "support/DeviceStateCheck.h"
#include "support/RendererScene.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using namespace orvo::test;
using corvane::Ref;

constexpr int kWidth = 320, kHeight = 180, kFrames = 4;

// Reads the device's disagreements with GL where it sits on the timeline.
class StateProbe : public Part {
public:
    explicit StateProbe(std::vector<std::string>* log) : log_(log) {}
    bool init() override { return true; }
    void release() override {}
    void update(float) override {}
    void render(Ref<corvane::Device>& device, float beat) override
    {
        for (const std::string& line : deviceDisagreements(*device))
            log_->push_back("beat " + std::to_string(beat) + ": " + line);
    }

private:
    std::vector<std::string>* log_;
};

// Scanlines: a bright row over a half-grey row.
Ref<corvane::Texture2D> makeScanlines()
{
    const uint8_t texels[] = {255, 255, 255, 255, 128, 128, 128, 255};
    Ref<corvane::Texture2D> texture = corvane::makeRef<corvane::Texture2D>();
    texture->create(1, 2, corvane::TextureFormat::RGBA);
    texture->bind();
    texture->upload(texels);
    corvane::SamplerParams nearest;
    nearest.magFilter = corvane::TextureFilter::Nearest;
    nearest.minFilter = corvane::TextureFilter::Nearest;
    texture->setSamplerParams(nearest);
    texture->unbind();
    return texture;
}

class OverlaidApplication : public ApplicationTest {
public:
    using ApplicationTest::ApplicationTest;
    std::vector<std::string>* atFrameStart = nullptr;
    std::vector<std::string>* afterLastPart = nullptr;

protected:
    bool loadContent() override
    {
        if (!loadPipelineContent(settings.width, settings.height))
            return false;
        corvane::ResourceRegistry::instance(corvane::Registry::Textures).add("scanlines.png", makeScanlines());
        return true;
    }

    bool buildTimeline() override
    {
        Timeline& timeline = Timeline::instance();
        timeline.add(Ref<Part>(new StateProbe(atFrameStart)), 0.0f, 4.0f);
        timeline.add(Ref<Part>(new TestScenePart()), 0.0f, 4.0f);
        timeline.add(Ref<Part>(new Overlay()), 0.0f, 4.0f);
        timeline.add(Ref<Part>(new StateProbe(afterLastPart)), 0.0f, 4.0f);
        return true;
    }
};

TEST(FrameState, EveryFrameUnderTheOverlayComesOutLikeTheFirst)
{
    CommandLine options;
    options.fps = 14.0 / 3.0; // one frame every half beat
    options.fromBeat = 0.25f;
    options.toBeat = 0.25f + 0.5f * kFrames - 0.1f;
    options.width = kWidth;
    options.height = kHeight;
    std::vector<std::string> atFrameStart, afterLastPart;
    const CaptureRun run = captureFrames(
        [&](const CommandLine& o) {
            auto app = std::make_unique<OverlaidApplication>(o);
            app->atFrameStart = &atFrameStart;
            app->afterLastPart = &afterLastPart;
            return app;
        },
        options, (fs::path(ORVO_BIN_DIR) / "test_pictures" / "frame_state").string(), "overlaid");
    ASSERT_TRUE(run.ran);
    ASSERT_EQ(run.frames.size(), static_cast<size_t>(kFrames));
    const std::vector<Image>& frames = run.frames;

    std::string disagreements;
    for (const std::string& line : atFrameStart)
        disagreements += "\n  at the frame's start, " + line;
    for (const std::string& line : afterLastPart)
        disagreements += "\n  after the overlay, " + line;
    EXPECT_TRUE(disagreements.empty()) << disagreements;

    // What the frames are compared by must be there: the first frame
    // shows the lit scene (its checkered floor and lights fill most of the
    // lower half). A black frame, or a nearly black one, would match its
    // copies without showing that anything was drawn the same way.
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = frames[0].pixel(x, y);
            if (std::max({p[0], p[1], p[2]}) > 48)
                ++lit;
        }
    std::printf("frame 0: %.1f %% of the pixels lit\n", 100.0 * lit / (kWidth * kHeight));
    ASSERT_GT(lit, kWidth * kHeight / 4) << "frame 0 is (nearly) black: the scene did not light it";

    // The scene stands still: later frames differ from the first by
    // rounding at most, and the overlay's half-grey rows stay dark.
    double firstMean = 0.0;
    for (int k = 0; k < kFrames; ++k) {
        double sum = 0.0;
        int far = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int v = frames[k].pixel(x, y)[c];
                    sum += v;
                    if (std::abs(v - frames[0].pixel(x, y)[c]) > 3)
                        ++far;
                }
        const double mean = sum / (kWidth * kHeight * 3.0);
        if (k == 0)
            firstMean = mean;
        EXPECT_LT(far, kWidth * kHeight * 3 / 1000) << "frame " << k << " against frame 0";
        EXPECT_NEAR(mean, firstMean, 1.0) << "frame " << k;
        EXPECT_LT(mean, 160.0) << "frame " << k << ": the overlay multiplies, it does not add";
    }
}

} // namespace
