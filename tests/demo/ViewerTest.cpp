// The viewer's pieces on their own: the scenes of a timeline, the keys
// against the soundtrack's beat clock, the HUD's text and the progress line.

#include "sound/Audio.h"
#include "support/Mp3Fixture.h"
#include "timeline/Timeline.h"
#include "viewer/Hud.h"
#include "viewer/PlaybackControl.h"
#include "viewer/RenderProgress.h"
#include "viewer/SceneIndex.h"

#include "app/KeyCodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace orvo;
using namespace corvane;

// A part that does nothing and always initialises; its subclasses only supply class names, which
// SceneIndex reports as scene names.
class Intro : public Part {
public:
    bool init() override { return true; }
    void release() override {}
    void update(float) override {}
    void render(Ref<Device>&, float) override {}
};
class Tunnel : public Intro {};
class Layer : public Intro {};

namespace credits {
// The namespace is dropped: this scene is expected as "EndRoll".
class EndRoll : public Intro {};
} // namespace credits

TEST(SceneIndex, ScenesAreTheTimelinesEntriesUnderTheLayerInTimeOrder)
{
    Timeline& tl = Timeline::instance();
    tl.add(Ref<Part>(new Tunnel()), 10, 20);
    tl.add(Ref<Part>(new Intro()), 0, 10);
    tl.add(Ref<Part>(new credits::EndRoll()), 20, 32);
    // The part spanning the whole timeline, 0 to 32, is not counted among the scenes. The other
    // three come back sorted by start even though they were added out of order.
    tl.add(Ref<Part>(new Layer()), 0, 32);
    SceneIndex index(tl);
    // The index is read only after the timeline is destroyed, so it must not depend on the
    // timeline after construction.
    Timeline::destroy();

    ASSERT_EQ(index.scenes().size(), 3u);
    EXPECT_EQ(index.scenes()[0].name, "Intro");
    EXPECT_EQ(index.scenes()[1].name, "Tunnel");
    EXPECT_EQ(index.scenes()[2].name, "EndRoll");
    EXPECT_EQ(index.scenes()[2].start, 20.0f);
    EXPECT_EQ(index.scenes()[2].end, 32.0f);
}

TEST(SceneIndex, FindsByNameInAnyCaseOrByNumber)
{
    SceneIndex index({{"CubeWorld", 0, 128}, {"CylinderWorld", 128, 192}, {"Maskiner", 192, 256}});
    struct Case {
        const char* asked;
        const char* found; // null: none
    } cases[] = {
        {"Maskiner", "Maskiner"}, {"maskiner", "Maskiner"}, {"CYLINDERWORLD", "CylinderWorld"},
        {"1", "CubeWorld"},       {"3", "Maskiner"},        {"0", nullptr},
        {"4", nullptr},           {"cube", nullptr},        {"", nullptr},
        {"99999999999999999999", nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        const SceneIndex::Scene* s = index.find(c.asked, &error);
        if (c.found) {
            ASSERT_NE(s, nullptr) << c.asked;
            EXPECT_EQ(s->name, c.found);
        } else {
            EXPECT_EQ(s, nullptr) << c.asked;
            // The message lists every valid choice with its number and beats.
            EXPECT_NE(error.find(std::string("no scene '") + c.asked + "'"), std::string::npos) << error;
            EXPECT_NE(error.find("1  CubeWorld (beats 0 to 128)"), std::string::npos) << error;
            EXPECT_NE(error.find("3  Maskiner (beats 192 to 256)"), std::string::npos) << error;
        }
    }
}

TEST(SceneIndex, PreviousAndNextScenes)
{
    // A gap from 20 to 30 where no scene plays.
    SceneIndex index({{"A", 0, 10}, {"B", 10, 20}, {"C", 30, 40}});
    struct Case {
        float beat;
        const char* at;
        float previous, next;
    } cases[] = {
        {0.0f, "A", 0.0f, 10.0f},   {5.0f, "A", 0.0f, 10.0f},    {10.0f, "B", 0.0f, 30.0f},
        {19.9f, "B", 0.0f, 30.0f},  {25.0f, nullptr, 10.0f, 30.0f}, {30.0f, "C", 10.0f, -1.0f},
        {39.0f, "C", 10.0f, -1.0f}, {45.0f, nullptr, 30.0f, -1.0f},
    };
    for (const Case& c : cases) {
        const SceneIndex::Scene* s = index.at(c.beat);
        if (c.at) {
            ASSERT_NE(s, nullptr) << c.beat;
            EXPECT_EQ(s->name, c.at) << c.beat;
        } else {
            EXPECT_EQ(s, nullptr) << c.beat;
        }
        EXPECT_EQ(index.previousStart(c.beat), c.previous) << c.beat;
        EXPECT_EQ(index.nextStart(c.beat), c.next) << c.beat;
    }
}

// The keys against the beat clock. Without an output the mixer moves only
// when told to, so every position is exact.
class PlaybackTest : public ::testing::Test {
protected:
    // 12 s at 140 beats per minute is 28 beats.
    static constexpr size_t kFrames = 44100 * 12; // 28 beats at 140 per minute

    void SetUp() override
    {
        // With no sound device the mixer advances only through renderOffline, so beats are exact.
        ASSERT_TRUE(audio::init(audio::kNoSoundDevice, 44100, 0)) << audio::lastError();
        ASSERT_TRUE(audio::start());
        std::string path = "/tmp/orvo_playback_" + std::to_string(getpid()) + ".mp3";
        ASSERT_TRUE(orvo::test::writeMp3(path, orvo::test::clickTrack(kFrames, {0})));
        song = Song::open(path);
        std::remove(path.c_str());
        ASSERT_TRUE(song) << audio::lastError();
        // 140 beats per minute ÷ 60000 ms = 0.0023333 beats per ms.
        song->beatsPerMillisecond = 0.0023333333f;
        audio::channelPlay(song->channel, true);
    }
    void TearDown() override
    {
        song.reset();
        audio::free();
    }
    // Plays the given beats' worth of sound.
    void play(double beats) { audio::renderOffline(nullptr, static_cast<size_t>(beats * 60.0 / 140.0 * 44100)); }
    float beat() { return song->updateBeat(); }

    Ref<Song> song;
};

TEST_F(PlaybackTest, KeysMoveTheSoundtrackAndTheBeatFollows)
{
    PlaybackControl control(song, SceneIndex({{"A", 0, 8}, {"B", 8, 16}, {"C", 16, 28}}));
    play(5.0);
    EXPECT_NEAR(beat(), 5.0f, 1e-3);

    struct Step {
        const char* what;
        int32_t key;
        bool down;
        float before; // where the beat is put first (negative: left as it is)
        float after;
    } steps[] = {
        {"Right seeks 4 on", KeyRight, true, 5.0f, 9.0f},
        {"Left seeks 4 back", KeyLeft, true, 9.0f, 5.0f},
        {"Left near the start stops at 0", KeyLeft, true, 2.5f, 0.0f},
        {"Page Down goes to the next scene", KeyPageDown, true, 5.0f, 8.0f},
        {"Page Down in the last scene stays", KeyPageDown, true, 20.0f, 20.0f},
        {"Page Up goes to the previous scene", KeyPageUp, true, 20.0f, 8.0f},
        {"Page Up in the first scene goes to its start", KeyPageUp, true, 3.0f, 0.0f},
        {"Home restarts", KeyHome, true, 13.0f, 0.0f},
        {"Right past the end stops at the end", KeyRight, true, 27.5f, kFrames / 44100.0f * 140.0f / 60.0f},
        {"other keys do nothing", 'a', true, 6.0f, 6.0f},
    };
    for (const Step& s : steps) {
        control.seek(s.before);
        EXPECT_NEAR(beat(), s.before, 1e-3) << s.what;
        // keyDown reports whether it handled the key: true for the viewer's keys, false for 'a'.
        EXPECT_EQ(control.keyDown(s.key), s.key != 'a') << s.what;
        EXPECT_NEAR(beat(), s.after, 1e-3) << s.what;
    }
}

TEST_F(PlaybackTest, SpaceStopsAndResumesTheMusicAndTheBeatWithIt)
{
    PlaybackControl control(song, SceneIndex({{"A", 0, 28}}));
    play(2.0);
    EXPECT_TRUE(control.keyDown(KeySpace));
    EXPECT_FALSE(control.paused()) << "Space acts on release";
    EXPECT_TRUE(control.keyUp(KeySpace));
    EXPECT_TRUE(control.paused());
    EXPECT_FALSE(audio::channelIsPlaying(song->channel));
    float held = beat();
    play(3.0);
    // Exact equality: a paused channel does not advance however much sound is rendered.
    EXPECT_EQ(beat(), held) << "paused: the clock stands";

    // Seeking while paused moves the picture's beat and stays paused.
    EXPECT_TRUE(control.keyDown(KeyRight));
    EXPECT_NEAR(beat(), held + 4.0f, 1e-3);
    play(1.0);
    EXPECT_NEAR(beat(), held + 4.0f, 1e-3);
    EXPECT_TRUE(control.paused());

    EXPECT_TRUE(control.keyUp(KeySpace));
    EXPECT_FALSE(control.paused());
    play(1.0);
    // One beat after resuming from held + 4 gives held + 5, so the pause added no time.
    EXPECT_NEAR(beat(), held + 5.0f, 1e-3) << "resumed where it stood";

    // Home restarts a paused demo playing.
    control.keyUp(KeySpace);
    ASSERT_TRUE(control.paused());
    // Home seeks to 0 and also unpauses; 2 beats later the clock reads 2.
    control.keyDown(KeyHome);
    EXPECT_FALSE(control.paused());
    play(2.0);
    EXPECT_NEAR(beat(), 2.0f, 1e-3);
}

TEST(Hud, TextShowsBeatSceneRateAndPause)
{
    char text[160];
    Hud::format(text, sizeof text, 193.456f, "Maskiner", 59.84, false);
    // The beat is shown with 2 decimals and the rate with 1: 193.456 gives 193.46 and 59.84 gives
    // 59.8.
    EXPECT_STREQ(text, "beat 193.46  Maskiner  59.8 fps");
    Hud::format(text, sizeof text, 0.0f, "-", 0.0, true);
    // A rate of 0 prints as "--", and a pause appends "paused".
    EXPECT_STREQ(text, "beat 0.00  -  -- fps  paused");
}

TEST(RenderProgress, OneLinePerTenthOffATerminalAndABarOnOne)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    {
        // Off a terminal the progress prints a line at each tenth: 50 frames give lines at 5, 10,
        // ..., 50, ten in all.
        RenderProgress log("recording x.mp4", 50, false, out);
        for (uint64_t k = 1; k <= 50; ++k)
            log.update(k);
        // The progress object ends with this block, before the stream is flushed and read. finish
        // adds no eleventh line.
        log.finish();
    }
    std::fflush(out);
    std::string text(buffer, size);
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    EXPECT_EQ(lines, 10) << text;
    EXPECT_NE(text.find("recording x.mp4: 10% (5 of 50 frames"), std::string::npos) << text;
    EXPECT_NE(text.find("recording x.mp4: 100% (50 of 50 frames"), std::string::npos) << text;
    std::fclose(out);
    free(buffer);

    out = open_memstream(&buffer, &size);
    {
        // On a terminal each update redraws one line starting with '\r'; a full bar is 30 '#'
        // characters, and finish ends the line with '\n'.
        RenderProgress bar("recording", 4, true, out);
        bar.update(4);
        bar.finish();
    }
    std::fflush(out);
    text.assign(buffer, size);
    EXPECT_EQ(text.front(), '\r');
    EXPECT_NE(text.find("[##############################] 100%"), std::string::npos) << text;
    EXPECT_NE(text.find("frames/s"), std::string::npos);
    EXPECT_NE(text.find("left"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    std::fclose(out);
    free(buffer);

    EXPECT_EQ(RenderProgress::formatDuration(65), "1:05");
    // Seconds become m:ss, or h:mm:ss from an hour up: 3725 is 1 h 2 min 5 s. A negative value
    // prints as "--:--".
    EXPECT_EQ(RenderProgress::formatDuration(3725), "1:02:05");
    EXPECT_EQ(RenderProgress::formatDuration(-1), "--:--");
}

} // namespace
