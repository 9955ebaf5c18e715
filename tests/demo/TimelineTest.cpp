#include "timeline/Timeline.h"

#include "gpu/Device.h"
#include "support/DemoTimeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvo;
using corvane::Ref;

namespace {

// A part that writes what happens to it into a shared log.
class LoggingPart : public Part {
public:
    LoggingPart(std::string name, std::vector<std::string>* log, bool initResult = true)
        : name_(std::move(name)), log_(log), initResult_(initResult)
    {
    }
    ~LoggingPart() override { log_->push_back(name_ + ".destroyed"); }
    bool init() override
    {
        log_->push_back(name_ + ".init");
        return initResult_;
    }
    void release() override {}
    void update(float beat) override { log_->push_back(name_ + ".update@" + std::to_string(beat)); }
    void render(Ref<corvane::Device>&, float beat) override
    {
        log_->push_back(name_ + ".render@" + std::to_string(beat));
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
    bool initResult_;
};

class TimelineTest : public ::testing::Test {
protected:
    void TearDown() override { Timeline::destroy(); }

    Ref<Part> part(const std::string& name, bool initResult = true)
    {
        return Ref<Part>(new LoggingPart(name, &log, initResult));
    }
    // The parts drawn at a beat, in order ("" when render reports none).
    std::string drawnAt(float beat)
    {
        log.clear();
        bool any = Timeline::instance().render(device, beat);
        std::string drawn;
        for (const std::string& line : log)
            if (line.find(".render@") != std::string::npos)
                drawn += line.substr(0, line.find('.')) + " ";
        EXPECT_EQ(any, !drawn.empty());
        return drawn;
    }

    std::vector<std::string> log;
    Ref<corvane::Device> device;
};

// The ranges of the demo's own timeline, as orvo builds it (eight scenes
// end to end, the overlay last), each given to one of the parts.
void addDemoTimeline(std::vector<Ref<Part>>& parts)
{
    // Built and emptied before this timeline is filled.
    const std::vector<orvo::test::DemoTimelineEntry> demo = orvo::test::demoTimeline();
    ASSERT_EQ(demo.size(), parts.size());
    for (size_t i = 0; i < demo.size(); ++i)
        Timeline::instance().add(parts[i], demo[i].start, demo[i].end);
}

TEST_F(TimelineTest, DemoRangesAreHalfOpenAndTheOverlayDrawsLast)
{
    std::vector<Ref<Part>> parts;
    for (const char* n : {"cube", "cylinder", "maskiner", "echair", "cathedral", "flowers", "stormer", "outro", "overlay"})
        parts.push_back(part(n));
    addDemoTimeline(parts);

    struct Case {
        float beat;
        const char* drawn;
    } cases[] = {
        {0.0f, "cube overlay "},
        {127.99f, "cube overlay "},
        {128.0f, "cylinder overlay "},
        {336.0f, "cathedral overlay "},
        {559.5f, "stormer overlay "},
        {631.99f, "outro overlay "},
        {632.0f, ""},
        {-0.01f, ""},
        {1000.0f, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawnAt(c.beat), c.drawn) << "beat " << c.beat;
    EXPECT_FLOAT_EQ(Timeline::instance().lastEnd(), 632.0f);
}

TEST_F(TimelineTest, EachActivePartIsUpdatedJustBeforeItIsRendered)
{
    Timeline::instance().add(part("a"), 0, 10);
    Timeline::instance().add(part("b"), 0, 10);
    log.clear();
    Timeline::instance().render(device, 2.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.update@2.500000", "a.render@2.500000", "b.update@2.500000",
                                             "b.render@2.500000"}));
}

TEST_F(TimelineTest, InsertionFollowsTheStartAfterEndRule)
{
    Timeline& tl = Timeline::instance();
    tl.add(part("late"), 10, 20);
    tl.add(part("early"), 0, 5);   // ends before "late" starts: goes in front
    tl.add(part("touch"), 5, 10);  // ends where "late" starts: not strictly after, so after it
    tl.add(part("same"), 10, 20);  // same range as "late": after it
    tl.add(part("front"), -3, -1); // before everything
    std::vector<std::pair<float, float>> ranges;
    for (const TimelineEntry& e : tl.entries())
        ranges.emplace_back(e.start, e.end);
    EXPECT_EQ(ranges, (std::vector<std::pair<float, float>>{{-3, -1}, {0, 5}, {10, 20}, {5, 10}, {10, 20}}));
    EXPECT_EQ(drawnAt(12.0f), "late same ");
}

TEST_F(TimelineTest, InitAllStopsAtTheFirstFailureAndDestroyReleasesEveryPart)
{
    Timeline& tl = Timeline::instance();
    tl.add(part("a"), 0, 1);
    tl.add(part("b", false), 1, 2);
    tl.add(part("c"), 2, 3);
    log.clear();
    EXPECT_FALSE(tl.initAll());
    EXPECT_EQ(log, (std::vector<std::string>{"a.init", "b.init"}));

    log.clear();
    Timeline::destroy();
    EXPECT_EQ(log.size(), 3u); // every part, initialised or not
    EXPECT_FALSE(Timeline::exists());
    EXPECT_TRUE(Timeline::instance().entries().empty()); // a fresh, empty timeline
}

TEST_F(TimelineTest, AllPartsInitialisedInListOrder)
{
    Timeline& tl = Timeline::instance();
    tl.add(part("x"), 5, 6);
    tl.add(part("y"), 0, 1);
    log.clear();
    EXPECT_TRUE(tl.initAll());
    EXPECT_EQ(log, (std::vector<std::string>{"y.init", "x.init"}));
}

} // namespace
