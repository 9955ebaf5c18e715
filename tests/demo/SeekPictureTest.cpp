// Any beat, one picture: the frame of a beat does not depend on how
// playback got there. Rendered for real from the generated content through
// the demo's capture mode at 320 x 180, compared by PSNR (at least 45 dB):
//  - for every scene, beats early, just after its simulations start, in the
//    middle and late, captured while playing from the scene's first beat
//    against a run started at that beat (--from);
//  - in two scenes full of particles and springs, the shared beats of a
//    capture at 15 and one at 60 frames a second;
//  - the viewer's seek keys (paused, on and back) against a capture.
// The frames compared are kept in <bin>/test_pictures/seek/.

#include "app/ApplicationTest.h"
#include "scenes/cathedral/Cathedral.h"
#include "scenes/cubestormer/CubeStormer.h"
#include "scenes/cubeworld/CubeWorld.h"
#include "scenes/cylinderworld/CylinderWorld.h"
#include "scenes/electricchair/ElectricChair.h"
#include "scenes/flowers/Flowers.h"
#include "scenes/maskiner/Maskiner.h"
#include "scenes/outro/Outro.h"
#include "support/SceneCapture.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::test;
using corvane::Ref;

constexpr int kWidth = 320, kHeight = 180;
constexpr double kMinPsnr = 45.0;
// The played runs show a frame every two beats from the scene's first.
constexpr float kPlayedStep = 2.0f;

struct SceneCase {
    const char* name;
    std::function<Ref<Part>()> make;
    float start, end;
    // Early, just after the simulations start (or a moment they change),
    // middle, late; each an even number of beats after the start.
    float beats[4];
};

const SceneCase kScenes[] = {
    // Clouds from the start; the road retracting (a seek past 96 used to
    // leave it hidden).
    {"cubeworld", [] { return Ref<Part>(new cubeworld::CubeWorld()); }, 0.0f, 128.0f, {2.0f, 24.0f, 100.0f, 126.0f}},
    // Sparks leaving the cube lights from the start.
    {"cylinderworld", [] { return Ref<Part>(new cylinderworld::CylinderWorld()); }, 128.0f, 192.0f, {130.0f, 132.0f, 160.0f, 190.0f}},
    // Streams riding their pipes, scattering from 252.
    {"maskiner", [] { return Ref<Part>(new maskiner::Maskiner()); }, 192.0f, 256.0f, {194.0f, 222.0f, 250.0f, 254.0f}},
    // Worm sparks, greetings bursting; 302 had a worm of sparks missing.
    {"electricchair", [] { return Ref<Part>(new electricchair::ElectricChair()); }, 256.0f, 336.0f,
     {258.0f, 282.0f, 302.0f, 330.0f}},
    // Chains released one by one (372 had a chain elsewhere), swarms in
    // at 344.5, mud streams.
    {"cathedral", [] { return Ref<Part>(new cathedral::Cathedral()); }, 336.0f, 384.0f,
     {338.0f, 346.0f, 372.0f, 382.0f}},
    {"flowers", [] { return Ref<Part>(new flowers::Flowers()); }, 384.0f, 448.0f, {386.0f, 410.0f, 430.0f, 446.0f}},
    // Bursts from 499.5.
    {"cubestormer", [] { return Ref<Part>(new cubestormer::CubeStormer()); }, 448.0f, 560.0f, {450.0f, 500.0f, 530.0f, 558.0f}},
    // Swarms and streams from 600.5; 610 was off after a seek.
    {"outro", [] { return Ref<Part>(new outro::Outro()); }, 560.0f, 632.0f, {562.0f, 602.0f, 610.0f, 630.0f}},
};

// Test names and failures show the scene's name, not the case's bytes.
void PrintTo(const SceneCase& scene, std::ostream* out)
{
    *out << scene.name;
}

SceneCapture captureOf(const SceneCase& scene, float from, float to)
{
    SceneCapture c = sceneCapture(scene.make, scene.start, scene.end, from, to, kPlayedStep);
    c.width = kWidth;
    c.height = kHeight;
    return c;
}

void keep(const Image& image, const std::string& name)
{
    // PNG writing lives in the application; the kept frames are raw RGB
    // (PPM), which every viewer reads.
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(ORVO_BIN_DIR) / "test_pictures" / "seek";
    std::error_code ec;
    fs::create_directories(dir, ec);
    FILE* f = std::fopen((dir / (name + ".ppm")).c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            std::fwrite(image.pixel(x, y), 1, 3, f);
    std::fclose(f);
}

class SeekPictureTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SeekPictureTest, AFrameStartedAtItsBeatEqualsThePlayedOne)
{
    const SceneCase& scene = GetParam();
    SceneCapture played = captureOf(scene, scene.start, scene.beats[3]);
    ASSERT_TRUE(played.run()) << played.errors;
    for (float beat : scene.beats) {
        SCOPED_TRACE(std::string(scene.name) + " at beat " + std::to_string(beat));
        const size_t k = static_cast<size_t>(std::lround((beat - scene.start) / kPlayedStep));
        ASSERT_LT(k, played.frames.size());
        ASSERT_EQ(played.beats[k], beat);
        SceneCapture started = captureOf(scene, beat, beat);
        ASSERT_TRUE(started.run()) << started.errors;
        ASSERT_EQ(started.frames.size(), 1u);
        const double db = psnr(played.frames[k], started.frames[0]);
        std::printf("%s, beat %.0f: played from %.0f vs --from: %.2f dB\n", scene.name, static_cast<double>(beat),
                    static_cast<double>(scene.start), db);
        EXPECT_GE(db, kMinPsnr);
        const std::string name = std::string(scene.name) + "_" + std::to_string(static_cast<int>(beat));
        keep(played.frames[k], name + "_played");
        keep(started.frames[0], name + "_from");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScene, SeekPictureTest, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// Two stretches of two beats: the Cathedral's chains (one released at
// 369.5), swarms and mud streams; the Electric chair's worm sparks and a
// greeting's burst. Every fourth frame at 60 fps is a frame at 15.
TEST(FrameRateIndependence, FifteenAndSixtyFramesASecondAgreeAtSharedBeats)
{
    const struct {
        const SceneCase* scene;
        float from;
    } stretches[] = {{&kScenes[4], 370.0f}, {&kScenes[3], 300.0f}};
    for (const auto& s : stretches) {
        SceneCapture slow = captureOf(*s.scene, s.from, s.from + 2.0f);
        slow.fps = 15.0;
        SceneCapture fast = slow;
        fast.fps = 60.0;
        ASSERT_TRUE(slow.run()) << slow.errors;
        ASSERT_TRUE(fast.run()) << fast.errors;
        ASSERT_GE(slow.frames.size(), 13u);
        ASSERT_GE(fast.frames.size(), 4 * (slow.frames.size() - 1) + 1);
        double worst = INFINITY;
        for (size_t k = 0; k < slow.frames.size(); ++k) {
            SCOPED_TRACE(std::string(s.scene->name) + " at beat " + std::to_string(slow.beats[k]));
            EXPECT_NEAR(fast.beats[4 * k], slow.beats[k], 1e-4f);
            const double db = psnr(slow.frames[k], fast.frames[4 * k]);
            EXPECT_GE(db, kMinPsnr);
            worst = std::min(worst, db);
        }
        std::printf("%s, beats %.0f-%.0f: 15 vs 60 fps, worst %.2f dB\n", s.scene->name,
                    static_cast<double>(s.from), static_cast<double>(s.from + 2.0f), worst);
    }
}

// The viewer playing the Cathedral in real time: paused a few frames in,
// then Right three times and Left once, still paused; the picture it holds
// is read back and compared with a capture at the beat it landed on.
class ViewerSeekApplication : public ApplicationTest {
public:
    ViewerSeekApplication(CommandLine options, const SceneCase& scene)
        : ApplicationTest(std::move(options)), scene_(scene)
    {
    }

    void frame() override
    {
        auto range = events.equal_range(frames);
        for (auto it = range.first; it != range.second; ++it)
            SDL_PushEvent(&it->second);
        ApplicationTest::frame();
        if (frames == kReadFrame && soundtrack) {
            heldBeat = soundtrack->beat;
            held.width = kWidth;
            held.height = kHeight;
            held.channels = 3;
            held.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 3);
            std::vector<uint8_t> rows(held.pixels.size());
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
            for (int y = 0; y < kHeight; ++y) // bottom row first in GL
                std::copy_n(rows.data() + static_cast<size_t>(kHeight - 1 - y) * kWidth * 3, kWidth * 3,
                            held.pixels.data() + static_cast<size_t>(y) * kWidth * 3);
            pausedAtRead = playback() && playback()->paused();
        }
        ++frames;
    }

    static constexpr int kReadFrame = 60;
    std::multimap<int, SDL_Event> events;
    int frames = 0;
    float heldBeat = -1.0f;
    bool pausedAtRead = false;
    Image held;

protected:
    bool buildTimeline() override
    {
        Timeline::instance().add(scene_.make(), scene_.start, scene_.end);
        return true;
    }

private:
    const SceneCase& scene_;
};

SDL_Event key(Uint32 type, SDL_Keycode sym)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

TEST(ViewerSeek, SeekKeysLandOnThePictureACaptureShows)
{
    const SceneCase& scene = kScenes[4]; // the Cathedral
    CommandLine o;
    o.noSetup = true;
    o.width = kWidth;
    o.height = kHeight;
    // Early in the scene, so that the seeks stay inside it however long the
    // first frames take on a loaded machine (the music plays on in real
    // time until the pause).
    o.startBeat = 340.0f;
    ViewerSeekApplication* app = new ViewerSeekApplication(o, scene);
    app->events = {
        {0, key(SDL_KEYDOWN, SDLK_SPACE)},   {1, key(SDL_KEYUP, SDLK_SPACE)},    // pause
        {10, key(SDL_KEYDOWN, SDLK_RIGHT)},  {11, key(SDL_KEYUP, SDLK_RIGHT)},   // on 4: stepped forward
        {20, key(SDL_KEYDOWN, SDLK_RIGHT)},  {21, key(SDL_KEYUP, SDLK_RIGHT)},
        {30, key(SDL_KEYDOWN, SDLK_RIGHT)},  {31, key(SDL_KEYUP, SDLK_RIGHT)},
        {40, key(SDL_KEYDOWN, SDLK_LEFT)},   {41, key(SDL_KEYUP, SDLK_LEFT)},    // back 4: rewound
        {ViewerSeekApplication::kReadFrame + 2, key(SDL_KEYUP, SDLK_ESCAPE)},
    };
    app->run();
    const int code = app->exitCode();
    const float beat = app->heldBeat;
    const bool paused = app->pausedAtRead;
    const Image held = app->held;
    delete app;
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(paused) << "held beat " << beat;
    // Paused a little after 340 (when the key's turn came), then 8 beats
    // on, still in the scene.
    ASSERT_GE(beat, 347.9f);
    ASSERT_LT(beat, scene.end);

    SceneCapture capture = captureOf(scene, beat, beat);
    ASSERT_TRUE(capture.run()) << capture.errors;
    ASSERT_EQ(capture.frames.size(), 1u);
    const double db = psnr(held, capture.frames[0]);
    std::printf("viewer seek to beat %.3f vs capture: %.2f dB\n", static_cast<double>(beat), db);
    keep(held, "viewer_held");
    keep(capture.frames[0], "viewer_capture");
    EXPECT_GE(db, kMinPsnr);
}

} // namespace
