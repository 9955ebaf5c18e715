// The score: what the scene writers read from it must line up with what
// the scenes show.

#include "score/Score.h"
#include "support/DemoTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

using namespace contentgen::score;

namespace {

// "Cube world" and "CubeWorld" name the same scene.
std::string sceneKey(const std::string& name)
{
    std::string key;
    for (char c : name)
        if (c != ' ')
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

// The timeline orvo runs, as its own code builds it, against the score the
// music was written from: one scene per section, in order, over the same
// beats, and the overlay over the whole song.
TEST(Score, TheDemosTimelinePlaysEachSectionsSceneOverItsBeats)
{
    const Score& s = soundtrack();
    const std::vector<orvo::test::DemoTimelineEntry> timeline = orvo::test::demoTimeline();
    ASSERT_EQ(s.sections().size(), 8u);
    ASSERT_EQ(timeline.size(), s.sections().size() + 1) << "eight scenes and the overlay";
    for (size_t i = 0; i < s.sections().size(); ++i) {
        const Section& section = s.sections()[i];
        const orvo::test::DemoTimelineEntry& entry = timeline[i];
        SCOPED_TRACE(section.scene);
        EXPECT_EQ(sceneKey(entry.part), sceneKey(section.scene));
        EXPECT_EQ(entry.start, section.start);
        EXPECT_EQ(entry.end, section.end);
    }
    EXPECT_EQ(timeline.back().part, "Overlay");
    EXPECT_EQ(timeline.back().start, 0.0f);
    EXPECT_EQ(timeline.back().end, kSongBeats);
}

TEST(Score, SectionsFollowTheScenesWithoutGaps)
{
    const Score& s = soundtrack();
    ASSERT_EQ(s.sections().size(), 8u);
    EXPECT_EQ(s.sections().front().start, 0.0);
    EXPECT_EQ(s.sections().back().end, kSongBeats);
    for (size_t i = 1; i < s.sections().size(); ++i)
        EXPECT_EQ(s.sections()[i].start, s.sections()[i - 1].end) << s.sections()[i].scene;
    EXPECT_EQ(s.sectionAt(127.99)->scene, "Cube world");
    EXPECT_EQ(s.sectionAt(128.0)->scene, "Cylinder world");
    EXPECT_EQ(s.sectionAt(632.0), nullptr);
    EXPECT_EQ(s.bars().size(), 158u);
    EXPECT_EQ(s.bars(130, 140), (std::vector<double>{132, 136}));
    EXPECT_DOUBLE_EQ(beatToSeconds(632), 632 * 3.0 / 7.0);
}

TEST(Score, EventsAreSortedAndInsideTheSong)
{
    const Score& s = soundtrack();
    ASSERT_FALSE(s.events().empty());
    EXPECT_TRUE(std::is_sorted(s.events().begin(), s.events().end(),
                               [](const Event& a, const Event& b) { return a.beat < b.beat; }));
    for (const Event& e : s.events()) {
        EXPECT_GE(e.beat, 0.0);
        EXPECT_LT(e.beat, 632.0);
        EXPECT_LE(e.beat + e.length, 632.0 + 1e-9) << partName(e.part) << " at " << e.beat;
        EXPECT_GT(e.velocity, 0.0f);
        EXPECT_LE(e.velocity, 1.0f);
    }
    // Beat 0 opens with a hit, the kick enters at 32 with the crosses.
    EXPECT_EQ(s.hitBeats(Part::Impact, 0, 1), (std::vector<double>{0}));
    EXPECT_EQ(s.hitBeats(Part::Kick, 0, 40).front(), 32.0);
}

TEST(Score, EveryHammerStrikesInTurnAndAllButTheFifthAtOnceAt252)
{
    const Score& s = soundtrack();
    std::vector<Event> strikes = s.hits(Part::Metal, 192, 256);
    ASSERT_GE(strikes.size(), 40u);
    std::vector<double> last(5, -100.0);
    for (const Event& e : strikes) {
        ASSERT_GE(e.tag, 0);
        ASSERT_LT(e.tag, 5);
        // A hammer needs time to swing back between two strikes.
        EXPECT_GE(e.beat - last[e.tag], 4.0) << "hammer " << e.tag << " at " << e.beat;
        last[e.tag] = e.beat;
    }
    std::set<int> at252;
    for (const Event& e : strikes)
        if (e.beat == 252.0)
            at252.insert(e.tag);
    EXPECT_EQ(at252, (std::set<int>{0, 1, 2, 3}));
    // The fifth a beat before: the hand it fills is full at 252.
    EXPECT_EQ(last[4], 251.0);
}

TEST(Score, SevenRisingStepsAsTheChairLights)
{
    const Score& s = soundtrack();
    std::vector<Event> steps;
    for (const Event& e : s.hits(Part::Buzz, 256, 261))
        if (e.tag >= 0)
            steps.push_back(e);
    ASSERT_EQ(steps.size(), 7u);
    for (int k = 0; k < 7; ++k) {
        EXPECT_NEAR(steps[k].beat, 256.0 + k * 2.0 / 3.0, 1e-9);
        EXPECT_EQ(steps[k].tag, k);
        if (k > 0) {
            EXPECT_GT(steps[k].note, steps[k - 1].note);
        }
    }
}

TEST(Score, FlowerBellsOnDottedQuarterSteps)
{
    const Score& s = soundtrack();
    std::vector<double> bells = s.hitBeats(Part::Bell, 384, 448);
    ASSERT_EQ(bells.size(), 33u);
    // The flash starts of the flowers: every eight beats at 0, 1.5, 3, 4.5, and 414.
    for (double b : {384.0, 385.5, 387.0, 388.5, 392.0, 404.5, 414.0, 444.5})
        EXPECT_NE(std::find(bells.begin(), bells.end(), b), bells.end()) << b;
    for (double b : bells) {
        double step = std::fmod(b - 384.0, 8.0);
        EXPECT_TRUE(b == 414.0 || step == 0.0 || step == 1.5 || step == 3.0 || step == 4.5) << b;
    }
}

TEST(Score, MarksForThePicture)
{
    const Score& s = soundtrack();
    // Crashes where the cylinders rise, at least one every two bars.
    std::vector<double> crashes = s.hitBeats(Part::Crash, 128, 192);
    EXPECT_GE(crashes.size(), 8u);
    // The logo break and the swell.
    auto accentAt = [&](double beat) {
        return std::any_of(s.accents().begin(), s.accents().end(), [&](const Accent& a) { return a.beat == beat; });
    };
    EXPECT_TRUE(accentAt(148));
    EXPECT_TRUE(accentAt(206));
    EXPECT_TRUE(accentAt(252));
    EXPECT_TRUE(accentAt(336));
    for (double burst : {499.5, 504.5, 508.5, 512.5})
        EXPECT_TRUE(accentAt(burst)) << burst;
    // The stutter: slices of a sixteenth, an eighth, a quarter and a half
    // beat over the four beats before 128.
    ASSERT_EQ(s.stutters().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.stutters()[i].start, 124.0 + i);
        EXPECT_EQ(s.stutters()[i].slice, 1.0 / (16 >> i));
    }
    // A riser leads into the climax.
    EXPECT_TRUE(std::any_of(s.risers().begin(), s.risers().end(),
                            [](const RiserSpan& r) { return r.end == 336.0; }));
}

TEST(Score, ChordsCoverTheSongInTheKey)
{
    const Score& s = soundtrack();
    const std::set<int> dMinor = {2, 4, 5, 7, 9, 10, 0, 1}; // D natural minor and the leading note C#
    for (double b = 0; b < 632; b += 0.5) {
        const Chord* c = s.chordAt(b);
        ASSERT_NE(c, nullptr) << b;
        for (int pc : c->tones())
            EXPECT_TRUE(dMinor.count(pc)) << "beat " << b << " pitch class " << pc;
    }
    EXPECT_EQ(s.chordAt(0)->root, 2); // D minor
    EXPECT_EQ(loadingTune().chordAt(0)->root, 2);
}
