// The whole demo, every scene on its beats, run in capture mode: the
// frames must not allocate. Counted between a probe part placed before
// every other part of the timeline and one placed after them, so the
// count covers each scene's update and render and the overlay, and leaves
// out the capture's own picture writing.

#include "app/ApplicationTest.h"
#include "support/HeapCount.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using corvane::Ref;

struct FrameAllocations {
    float beat;
    long allocations;
};

// Notes the program's allocation count when the timeline reaches it.
class Probe : public Part {
public:
    Probe(bool opens, long& mark, std::vector<FrameAllocations>& log) : opens_(opens), mark_(mark), log_(log) {}
    bool init() override { return true; }
    void release() override {}
    void update(float) override {}
    void render(Ref<corvane::Device>&, float beat) override
    {
        const long now = test::programHeapAllocations();
        if (opens_)
            mark_ = now;
        else
            log_.push_back({beat, now - mark_});
    }

private:
    bool opens_;
    long& mark_;
    std::vector<FrameAllocations>& log_;
};

class ProbedDemo : public ApplicationTest {
public:
    ProbedDemo(CommandLine options, std::vector<FrameAllocations>& log) : ApplicationTest(std::move(options)), log_(log)
    {
        log_.reserve(1024);
    }

protected:
    bool buildTimeline() override
    {
        Timeline& timeline = Timeline::instance();
        timeline.add(Ref<Part>(new Probe(true, mark_, log_)), 0.0f, 632.0f);
        if (!ApplicationTest::buildTimeline())
            return false;
        timeline.add(Ref<Part>(new Probe(false, mark_, log_)), 0.0f, 632.0f);
        return true;
    }

private:
    long mark_ = 0;
    std::vector<FrameAllocations>& log_;
};

TEST(DemoFrames, NoSceneAllocatesWhileItPlays)
{
    const fs::path dir = fs::temp_directory_path() / ("orvo_frames_" + std::to_string(getpid()));
    CommandLine options;
    options.captureDir = dir.string();
    options.fps = 140.0 / 60.0 / 1.5; // a frame every 1.5 beats, so that frames fall between beats too
    options.fromBeat = 0.25f;
    options.toBeat = 632.0f;
    options.width = 160;
    options.height = 90;

    std::vector<FrameAllocations> log;
    testing::internal::CaptureStderr();
    auto* app = new ProbedDemo(options, log);
    const bool ran = app->run() && app->exitCode() == 0;
    delete app;
    const std::string errors = testing::internal::GetCapturedStderr();
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_TRUE(ran) << errors;
    ASSERT_GT(log.size(), 400u);
    for (const FrameAllocations& frame : log)
        EXPECT_EQ(frame.allocations, 0) << "beat " << frame.beat;
}

} // namespace
