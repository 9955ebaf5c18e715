/*
 * Renders a part for real and measures the pictures it gives. run() puts the caller's part alone
 * on the timeline through a small application subclass, runs that application in capture mode into
 * a fresh temporary directory, and reads the numbered PNG frames back into frames and beats,
 * copying them under keepAs when that is set. The free functions below score those pictures: mean
 * luminance, share of changed pixels, PSNR and isolated specks.
 */
#include "support/SceneCapture.h"

#include "app/ApplicationTest.h"
#include "app/FrameCapture.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace orvo::test {

namespace fs = std::filesystem;

namespace {

// An application whose timeline holds only the capture's part, over the capture's [start, end).
class SceneApplication : public ApplicationTest {
public:
    SceneApplication(CommandLine options, const SceneCapture& capture)
        : ApplicationTest(std::move(options)), capture_(capture)
    {
    }

protected:
    // An empty part from makePart refuses the timeline, so the run fails instead of rendering
    // nothing.
    bool buildTimeline() override
    {
        corvane::Ref<Part> part = capture_.makePart();
        if (!part)
            return false;
        Timeline::instance().add(part, capture_.start, capture_.end);
        return true;
    }

private:
    // A reference, valid only while run() holds the application it belongs to.
    const SceneCapture& capture_;
};

} // namespace

bool SceneCapture::run()
{
    // The process id keeps concurrent test processes apart, and the counter keeps repeated
    // captures within one process apart.
    static int runs = 0;
    const fs::path dir =
        fs::temp_directory_path() / ("orvo_scene_" + std::to_string(getpid()) + "_" + std::to_string(runs++));
    fs::create_directories(dir);

    CommandLine options;
    options.captureDir = dir.string();
    // The beat rate is 140 / 60 per second: fps 30 gives 140 / 1800 ≈ 0.078 beats per frame, and
    // with fps unset a step of 1 gives 1 beat per frame, so options.fps becomes 140 / 60 ≈ 2.33.
    const double beatsPerFrame = fps > 0.0 ? 140.0 / (60.0 * fps) : static_cast<double>(step);
    options.fps = 140.0 / (60.0 * beatsPerFrame);
    options.fromBeat = from;
    // Capture stops before its last beat: half a frame past `to` keeps it.
    options.toBeat = to + static_cast<float>(0.5 * beatsPerFrame);
    options.width = width;
    options.height = height;

    // Standard error is captured across both run and delete, so that errors also holds what
    // teardown prints.
    testing::internal::CaptureStderr();
    auto* app = new SceneApplication(options, *this);
    const bool ran = app->run() && app->exitCode() == 0;
    delete app;
    errors = testing::internal::GetCapturedStderr();

    frames.clear();
    beats.clear();
    bool all = ran;
    // From 0 to 4 in steps of 1 gives floor(4.001) + 1 = 5 frames; the 1e-3 keeps a quotient like
    // 3.9999 from losing its last frame.
    const int count = static_cast<int>(std::floor((to - from) / beatsPerFrame + 1e-3)) + 1;
    fs::path keep;
    if (!keepAs.empty()) {
        keep = fs::path(ORVO_BIN_DIR) / "test_pictures" / keepAs;
        fs::create_directories(keep);
    }
    // A failed run skips the loop and leaves frames empty; the first unreadable frame ends it.
    for (int k = 0; ran && k < count; ++k) {
        const std::string path = FrameCapture::framePath(dir.string(), static_cast<uint64_t>(k));
        Image image;
        if (!readPng(path, image)) {
            all = false;
            break;
        }
        // Each beat is worked out from its index, so rounding does not build up along the
        // sequence.
        const float beat = static_cast<float>(from + static_cast<double>(k) * beatsPerFrame);
        frames.push_back(std::move(image));
        beats.push_back(beat);
        if (!keep.empty()) {
            char name[32];
            // Beat 2.5 becomes "beat_002.50.png": six characters wide including the decimal point.
            std::snprintf(name, sizeof name, "beat_%06.2f.png", static_cast<double>(beat));
            std::error_code ec;
            // Copy errors go into ec and are ignored, because keeping the pictures only helps a
            // person look at them.
            fs::copy_file(path, keep / name, fs::copy_options::overwrite_existing, ec);
        }
    }
    std::error_code ec;
    // The temporary directory is removed whether or not the capture succeeded.
    fs::remove_all(dir, ec);
    return all;
}

SceneCapture sceneCapture(std::function<corvane::Ref<Part>()> make, float start, float end, float from, float to,
                          float step, const std::string& keepAs)
{
    SceneCapture c;
    c.makePart = std::move(make);
    c.start = start;
    c.end = end;
    c.from = from;
    c.to = to;
    c.step = step;
    c.keepAs = keepAs;
    return c;
}

// Clamps the rectangle to the picture and weighs the channels 0.299, 0.587, 0.114. A rectangle
// that lies wholly outside the picture gives 0.
double meanLuminance(const Image& image, int x0, int y0, int x1, int y1)
{
    double sum = 0.0;
    long n = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
            const uint8_t* p = image.pixel(x, y);
            sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            ++n;
        }
    return n ? sum / static_cast<double>(n) : 0.0;
}

double meanLuminance(const Image& image) { return meanLuminance(image, 0, 0, image.width, image.height); }

// Only a's size bounds the loops, so b must be at least as large. A pixel counts once, however
// many of its channels differ.
double changedShare(const Image& a, const Image& b, int threshold)
{
    long changed = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint8_t *p = a.pixel(x, y), *q = b.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > threshold) {
                    ++changed;
                    break;
                }
        }
    // An empty picture gives 0 rather than dividing by zero.
    return a.width * a.height > 0 ? static_cast<double>(changed) / (a.width * a.height) : 0.0;
}

// The mean squared error is taken over all three channels of every pixel. If every channel is one
// level off everywhere, the MSE is 1 and the result is 10·log10(65025) ≈ 48.1 dB.
double psnr(const Image& a, const Image& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty() || b.pixels.empty())
        return 0.0;
    double squares = 0.0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = a.pixel(x, y);
            const uint8_t* q = b.pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                const double d = static_cast<double>(p[c]) - static_cast<double>(q[c]);
                squares += d * d;
            }
        }
    if (squares == 0.0)
        return std::numeric_limits<double>::infinity();
    const double mse = squares / (3.0 * a.width * a.height);
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Border pixels are skipped, so the share is of inner pixels only. A picture narrower or shorter
// than 3 pixels gives 0.
double speckleShare(const Image& image, double jump)
{
    auto lum = [&](int x, int y) {
        const uint8_t* p = image.pixel(x, y);
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    };
    long specks = 0, n = 0;
    for (int y = 1; y + 1 < image.height; ++y)
        for (int x = 1; x + 1 < image.width; ++x) {
            const double c = lum(x, y);
            // All four neighbours must differ. A pixel on the edge of a shape, which differs from
            // only one or two of them, is not a speck.
            const bool alone = std::fabs(c - lum(x - 1, y)) > jump && std::fabs(c - lum(x + 1, y)) > jump &&
                               std::fabs(c - lum(x, y - 1)) > jump && std::fabs(c - lum(x, y + 1)) > jump;
            specks += alone;
            ++n;
        }
    return n ? static_cast<double>(specks) / static_cast<double>(n) : 0.0;
}

} // namespace orvo::test
