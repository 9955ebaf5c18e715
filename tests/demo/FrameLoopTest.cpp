// The whole frame loop, run by a test application whose timeline holds two
// parts that paint the screen by beat, in capture mode and in real time.

#include "app/ApplicationTest.h"
#include "support/FillPart.h"
#include "support/HeapCount.h"
#include "support/Mp3Fixture.h"
#include "support/PngRead.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <unistd.h>

namespace {
std::atomic<long> g_allocations{0};
}

#if defined(__SANITIZE_ADDRESS__)
#define FRAME_LOOP_COUNTS_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FRAME_LOOP_COUNTS_NEW 0
#endif
#endif
#ifndef FRAME_LOOP_COUNTS_NEW
#define FRAME_LOOP_COUNTS_NEW 1
#endif

#if FRAME_LOOP_COUNTS_NEW
// Counts every allocation of the test process. AddressSanitizer brings its
// own operator new and delete in every variant, and the GL driver's LLVM
// would pair its blocks with these; a sanitized build keeps its own.
void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using corvane::Ref;

using orvo::test::FillPart;

// What the square part saw, kept beyond the part's life.
struct FrameLog {
    static constexpr int kTracked = 4096;
    long allocationsAt[kTracked] = {};
    int frames = 0;
} g_frameLog;

// Paints an 8 × 8 square at the bottom left whose grey level is beat / 4,
// and notes the allocation count at each of its frames.
class BeatSquarePart : public Part {
public:
    bool init() override { return true; }
    void release() override {}
    void update(float beat) override { level_ = beat / 4.0f; }
    void render(Ref<corvane::Device>&, float) override
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 8, 8);
        glClearColor(level_, level_, level_, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        if (g_frameLog.frames < FrameLog::kTracked)
            g_frameLog.allocationsAt[g_frameLog.frames] = g_allocations.load();
        ++g_frameLog.frames;
    }

private:
    float level_ = 0.0f;
};

class TestApplication : public ApplicationTest {
public:
    using ApplicationTest::ApplicationTest;

protected:
    bool loadContent() override { return true; } // the test parts need none
    bool buildTimeline() override
    {
        Timeline& tl = Timeline::instance();
        tl.add(Ref<Part>(new FillPart(1, 0, 0)), 0, 2);
        tl.add(Ref<Part>(new FillPart(0, 0, 1)), 2, 4);
        tl.add(Ref<Part>(new BeatSquarePart()), 0, 4);
        return true;
    }
};

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("orvo_frameloop_" + std::to_string(getpid()));
        fs::create_directories(dir / "content");
        // Three seconds of soundtrack: seven beats at 140 per minute.
        ASSERT_TRUE(orvo::test::writeMp3((dir / "content" / "Orvo_final.mp3").string(),
                                         orvo::test::clickTrack(44100 * 3, {0})));
        previous = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override
    {
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    fs::path dir, previous;
};

TEST_F(FrameLoopTest, CaptureRendersEachFrameAtItsBeatAndWritesTheSoundtrack)
{
    CommandLine options;
    options.captureDir = (dir / "frames").string();
    options.fps = 6.0; // 7/18 of a beat per frame: no frame lands on a part's boundary
    options.width = 64;
    options.height = 48;
    auto* app = new TestApplication(options);
    EXPECT_TRUE(app->run());
    EXPECT_EQ(app->exitCode(), 0);
    delete app;

    // Frames at beats 0, 7/18, 14/18, ... up to, not including, the timeline's end at 4.
    const int expectedFrames = 11;
    for (int k = 0; k < expectedFrames; ++k) {
        orvo::test::Image img;
        fs::path frame = dir / "frames" / FrameCapture::framePath("", k);
        ASSERT_TRUE(orvo::test::readPng(frame.string(), img)) << frame;
        ASSERT_EQ(img.width, 64);
        ASSERT_EQ(img.height, 48);
        double beat = k * 140.0 / 360.0;
        // The fill: red before beat 2, blue after; the top-right corner shows it.
        auto top = img.pixel(60, 2);
        if (beat < 2.0)
            EXPECT_TRUE(top[0] == 255 && top[1] == 0 && top[2] == 0) << "frame " << k;
        else
            EXPECT_TRUE(top[0] == 0 && top[1] == 0 && top[2] == 255) << "frame " << k;
        // The square in the bottom-left corner (the last row of the PNG).
        auto square = img.pixel(2, 45);
        EXPECT_NEAR(square[0], beat / 4.0 * 255.0, 1.5) << "frame " << k;
        EXPECT_EQ(square[0], square[2]);
    }
    EXPECT_FALSE(fs::exists(dir / "frames" / FrameCapture::framePath("", expectedFrames)));

    // The WAV covers exactly the frames: 11 / 6 s from beat 0.
    std::ifstream wav(dir / "frames" / "soundtrack.wav", std::ios::binary);
    ASSERT_TRUE(wav);
    char header[44];
    wav.read(header, 44);
    ASSERT_EQ(std::string(header, 4), "RIFF");
    uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, header + 40, 4);
    EXPECT_EQ(dataBytes, static_cast<uint32_t>(std::lround(11.0 / 6.0 * 44100)) * 4);
    EXPECT_EQ(fs::file_size(dir / "frames" / "soundtrack.wav"), 44u + dataBytes);
}

TEST_F(FrameLoopTest, CaptureFromAndToSelectAStretch)
{
    CommandLine options;
    options.captureDir = (dir / "part").string();
    options.fps = 7.0; // one third of a beat per frame
    options.fromBeat = 1.5f;
    options.toBeat = 2.5f;
    options.width = 32;
    options.height = 32;
    auto* app = new TestApplication(options);
    EXPECT_TRUE(app->run());
    delete app;
    // Beats 1.5, 1.833, 2.167: three frames.
    for (int k = 0; k < 3; ++k) {
        orvo::test::Image img;
        ASSERT_TRUE(orvo::test::readPng((dir / "part" / FrameCapture::framePath("", k)).string(), img));
        float beat = 1.5f + k / 3.0f;
        EXPECT_NEAR(img.pixel(2, 30)[0], beat / 4.0f * 255.0f, 1.5f);
    }
    EXPECT_FALSE(fs::exists(dir / "part" / FrameCapture::framePath("", 3)));
}

// In real time the demo ends by itself when the timeline runs out, and the
// frames it draws once running allocate nothing.
TEST_F(FrameLoopTest, RealTimeRunEndsAtTheEndOfTheTimelineWithoutAllocatingPerFrame)
{
    CommandLine options;
    options.noSetup = true;
    options.width = 64;
    options.height = 48;
    g_frameLog = FrameLog();
    auto* app = new TestApplication(options);
    EXPECT_TRUE(app->run()) << "the test needs SDL_AUDIODRIVER=dummy when there is no sound card";
    EXPECT_EQ(app->exitCode(), 0);
    delete app;

    // Four beats take 1.7 s; even a slow software renderer draws dozens of frames.
    const int frames = std::min(g_frameLog.frames, FrameLog::kTracked);
    ASSERT_GT(frames, 10);
    ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW();
    EXPECT_EQ(g_frameLog.allocationsAt[frames - 1] - g_frameLog.allocationsAt[3], 0)
        << "allocations between frame 3 and frame " << frames - 1;
}

} // namespace

namespace {

// Sends events from inside the frame loop, at given frames, as a user would.
class ScriptedPart : public Part {
public:
    struct Step {
        int frame;
        SDL_Event event;
    };
    explicit ScriptedPart(std::vector<Step> steps) : steps_(std::move(steps)) {}
    bool init() override { return true; }
    void release() override {}
    void update(float) override {}
    void render(Ref<corvane::Device>&, float) override
    {
        for (Step& s : steps_)
            if (s.frame == frames)
                SDL_PushEvent(&s.event);
        ++frames;
        g_frameLog.frames = frames;
    }
    int frames = 0;

private:
    std::vector<Step> steps_;
};

SDL_Event keyEvent(Uint32 type, SDL_Keycode key)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

class ScriptedApplication : public ApplicationTest {
public:
    ScriptedApplication(CommandLine options, std::vector<ScriptedPart::Step> steps)
        : ApplicationTest(std::move(options)), steps_(std::move(steps))
    {
    }

protected:
    bool loadContent() override { return true; }
    bool buildTimeline() override
    {
        // Six beats of soundtrack, far more than the frames the test waits for.
        Timeline::instance().add(Ref<Part>(new ScriptedPart(steps_)), 0, 6);
        return true;
    }

private:
    std::vector<ScriptedPart::Step> steps_;
};

} // namespace

// Escape ends the demo when it is released, not when it is pressed; closing
// the window ends it too.
TEST_F(FrameLoopTest, EscapeReleasedOrTheWindowClosedEndsTheRun)
{
    CommandLine options;
    options.noSetup = true;
    options.width = 32;
    options.height = 32;

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    struct Case {
        const char* what;
        std::vector<ScriptedPart::Step> steps;
        int endsBy;
    } cases[] = {
        {"escape pressed at 2, released at 40",
         {{2, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}, {40, keyEvent(SDL_KEYUP, SDLK_ESCAPE)}},
         40},
        {"window closed at 5", {{5, close}}, 5},
        {"another key released at 3, escape at 8",
         {{3, keyEvent(SDL_KEYUP, SDLK_a)}, {8, keyEvent(SDL_KEYUP, SDLK_ESCAPE)}},
         8},
    };
    for (const Case& c : cases) {
        g_frameLog = FrameLog();
        auto* app = new ScriptedApplication(options, c.steps);
        EXPECT_TRUE(app->run()) << c.what;
        delete app;
        // One event is taken per turn, and the window system's own events
        // queue up too: the run ends a few frames after the event, long
        // before the six beats of the timeline are over.
        EXPECT_GT(g_frameLog.frames, c.endsBy) << c.what;
        EXPECT_LE(g_frameLog.frames, c.endsBy + 12) << c.what;
    }
}
