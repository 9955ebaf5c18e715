#include "sound/Audio.h"
#include "sound/Song.h"
#include "sound/SoundDevice.h"
#include "support/Mp3Fixture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace corvane;
using namespace orvo::test;

namespace {

constexpr size_t kFrames = 44100 * 3 + 500; // three seconds and a bit
constexpr uint64_t kBytes = kFrames * 4;

class SongTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        path_ = new std::string("/tmp/orvo_songtest_" + std::to_string(getpid()) + ".mp3");
        ASSERT_TRUE(writeMp3(*path_, clickTrack(kFrames, {0, 44100, 88200})));
    }
    static void TearDownTestSuite()
    {
        std::remove(path_->c_str());
        delete path_;
    }
    void SetUp() override { ASSERT_TRUE(audio::init(audio::kNoSoundDevice, 44100, 0)) << audio::lastError(); }
    void TearDown() override
    {
        song.reset();
        if (audio::initialised())
            audio::free();
    }
    Ref<Song> open()
    {
        Ref<Song> s = Song::open(*path_);
        EXPECT_TRUE(s) << audio::lastError();
        return s;
    }
    static float volumeOf(const Song& s)
    {
        float v = -1.0f;
        EXPECT_TRUE(audio::channelGetAttribute(s.channel, audio::kAttribVolume, &v));
        return v;
    }

    static std::string* path_;
    Ref<Song> song;
};

std::string* SongTest::path_ = nullptr;

TEST_F(SongTest, StreamHasTheExactLengthAndTheFirstClickOnSampleZero)
{
    song = open();
    ASSERT_TRUE(song);
    EXPECT_EQ(audio::channelGetLength(song->channel), kBytes);
    EXPECT_DOUBLE_EQ(audio::channelBytes2Seconds(song->channel, kBytes), kFrames / 44100.0);

    // What the mixer plays, not just what was decoded.
    ASSERT_TRUE(audio::channelPlay(song->channel, true));
    PcmBuffer played;
    played.samples.assign(44100 * 2, 0);
    ASSERT_TRUE(audio::renderOffline(played.samples.data(), 44100));
    long onset = firstOnset(played);
    EXPECT_GE(onset, 0);
    EXPECT_LE(onset, 44) << "first click more than a millisecond late";
    EXPECT_EQ(audio::channelGetPosition(song->channel), 44100u * 4);
}

TEST_F(SongTest, BeatIsSecondsTimesThousandTimesBeatsPerMillisecond)
{
    song = open();
    ASSERT_TRUE(song);
    EXPECT_EQ(song->updateBeat(), 0.0f); // no tempo yet: every beat is 0

    // The beats worked out by hand from the tempo in beats per minute
    // (frames / 44100 × bpm / 60), not with the clock's own expression.
    struct Case {
        float beatsPerMillisecond;
        uint64_t frame;
        float beat;
    } cases[] = {
        {0.001f, 66150, 1.5f},              // one beat per second: the beat counts seconds
        {0.001f, 44100, 1.0f},
        {0.0023333333f, 44100, 2.3333333f}, // 140 per minute: 7/3 beats in a second
        {0.0023333333f, 18900, 1.0f},       // beat 1 at 428.57 ms
        {0.0023333333f, 123457, 6.5321164f},
    };
    for (const Case& c : cases) {
        song->beatsPerMillisecond = c.beatsPerMillisecond;
        ASSERT_TRUE(audio::channelSetPosition(song->channel, c.frame * 4));
        const float beat = song->updateBeat();
        EXPECT_NEAR(beat, c.beat, 2e-6f * c.beat) << c.frame;
        EXPECT_EQ(song->beat, beat);
    }
}

TEST_F(SongTest, LoopWrapsBackToTheStartThroughTheSync)
{
    song = open();
    ASSERT_TRUE(song);
    song->beatsPerMillisecond = 0.001f;
    song->setLoop();
    EXPECT_EQ(song->loopStart, 0u);
    EXPECT_EQ(song->loopEnd, kBytes);
    EXPECT_NE(song->loopSync, 0u);
    EXPECT_EQ(audio::channelFlags(song->channel, 0, 0) & audio::kSampleLoop, audio::kSampleLoop);

    // Setting the loop again replaces the sync rather than adding one.
    audio::Sync first = song->loopSync;
    song->setLoop();
    EXPECT_FALSE(audio::channelRemoveSync(song->channel, first));

    audio::channelPlay(song->channel, true);
    audio::renderOffline(nullptr, kFrames - 100);
    EXPECT_NEAR(song->updateBeat(), (kFrames - 100) / 44100.0f, 1e-4f);
    audio::renderOffline(nullptr, 300);
    EXPECT_EQ(audio::channelGetPosition(song->channel), 200u * 4);
    EXPECT_NEAR(song->updateBeat(), 200 / 44100.0f, 1e-6f); // dropped back to the start
    EXPECT_TRUE(audio::channelIsPlaying(song->channel));
}

TEST_F(SongTest, LoopFallsBackToZeroWhenTheJumpIsRefused)
{
    song = open();
    ASSERT_TRUE(song);
    song->setLoop();
    song->loopStart = kBytes + 4000; // beyond the end: the jump is refused
    audio::channelPlay(song->channel, true);
    audio::renderOffline(nullptr, kFrames + 10);
    EXPECT_EQ(audio::channelGetPosition(song->channel), 10u * 4);
}

TEST_F(SongTest, AStreamWithoutLoopStopsAtItsEnd)
{
    song = open();
    ASSERT_TRUE(song);
    audio::channelPlay(song->channel, true);
    audio::renderOffline(nullptr, kFrames + 1000);
    EXPECT_FALSE(audio::channelIsPlaying(song->channel));
    EXPECT_EQ(audio::channelGetPosition(song->channel), kBytes);
    EXPECT_FALSE(audio::channelSetPosition(song->channel, kBytes + 4));
}

TEST_F(SongTest, FadeClampsTheVolumeAndRoundsDownToMilliseconds)
{
    song = open();
    ASSERT_TRUE(song);
    audio::channelPlay(song->channel, true);

    // 0.25 s is 250 ms: halfway after 125 ms, silent after 250.
    song->fadeTo(0.0f, 0.25f);
    audio::renderOffline(nullptr, 44100 / 8);
    EXPECT_NEAR(volumeOf(*song), 0.5f, 0.01f);
    audio::renderOffline(nullptr, 44100 / 8 + 1);
    EXPECT_EQ(volumeOf(*song), 0.0f);

    struct Case {
        float volume, seconds, expected;
    } immediate[] = {
        {1.5f, 0.0004f, 1.0f},  // over 1 fades to 1; under a millisecond is no slide at all
        {-0.2f, 0.0009f, 0.0f}, // under 0 fades to 0
        {0.7f, -3.0f, 0.7f},    // a time already past applies at once
    };
    for (const Case& c : immediate) {
        song->fadeTo(c.volume, c.seconds);
        EXPECT_FLOAT_EQ(volumeOf(*song), c.expected) << c.volume << " over " << c.seconds;
    }

    // A slide of 1.5 takes the stream to full volume, not beyond.
    song->fadeTo(0.0f, 0.0f);
    song->fadeTo(1.5f, 0.01f);
    audio::renderOffline(nullptr, 441 * 2);
    EXPECT_EQ(volumeOf(*song), 1.0f);
}

TEST_F(SongTest, OpeningWhatIsNotThereGivesNothing)
{
    EXPECT_FALSE(Song::open("/nonexistent/tune.mp3"));
    EXPECT_NE(audio::lastError().find("No such file"), std::string::npos) << audio::lastError();
}

TEST_F(SongTest, SoundDeviceFreesTheOutputOnlyWhenMarkedInitialised)
{
    {
        Ref<SoundDevice> device(new SoundDevice());
    }
    EXPECT_TRUE(audio::initialised()); // never marked: no call made
    {
        Ref<SoundDevice> device(new SoundDevice());
        device->initialised = true;
    }
    EXPECT_FALSE(audio::initialised());
}

// With a real output (SDL's dummy driver in CI) the position is what has
// been played: it starts at 0 and moves forward while the stream plays.
TEST(AudioOutput, PositionAdvancesWhilePlaying)
{
    ASSERT_TRUE(audio::init(audio::kDefaultDevice, 44100, audio::kDeviceLatency)) << audio::lastError();
    ASSERT_TRUE(audio::start());
    std::string path = "/tmp/orvo_outputtest_" + std::to_string(getpid()) + ".mp3";
    ASSERT_TRUE(writeMp3(path, clickTrack(44100 * 4, {0})));
    audio::Stream s = audio::streamCreateFile(path, audio::kStreamPrescan);
    std::remove(path.c_str());
    ASSERT_NE(s, 0u) << audio::lastError();
    ASSERT_TRUE(audio::channelPlay(s, true));
    EXPECT_EQ(audio::channelGetPosition(s), 0u);
    uint64_t previous = 0;
    bool moved = false;
    for (int i = 0; i < 40 && !moved; ++i) {
        SDL_Delay(25);
        uint64_t now = audio::channelGetPosition(s);
        EXPECT_GE(now, previous);
        EXPECT_LT(now, audio::channelGetLength(s));
        moved = now > 0;
        previous = now;
    }
    EXPECT_TRUE(moved) << "the position never moved";
    audio::streamFree(s);
    audio::stop();
    audio::free();
}

// The silent output plays in real time without a device: the position
// follows the wall clock while the stream plays, stands still while it is
// stopped, and takes a new position at once.
TEST(AudioOutput, SilentOutputFollowsTheClock)
{
    ASSERT_TRUE(audio::init(audio::kSilentDevice, 44100, 0)) << audio::lastError();
    ASSERT_TRUE(audio::start());
    std::string path = "/tmp/orvo_silenttest_" + std::to_string(getpid()) + ".mp3";
    ASSERT_TRUE(writeMp3(path, clickTrack(44100 * 4, {0})));
    audio::Stream s = audio::streamCreateFile(path, audio::kStreamPrescan);
    std::remove(path.c_str());
    ASSERT_NE(s, 0u) << audio::lastError();
    EXPECT_FALSE(audio::renderOffline(nullptr, 10)) << "the silent output has its own clock";

    SDL_Delay(100); // a stream that is not playing does not move
    EXPECT_EQ(audio::channelGetPosition(s), 0u);
    ASSERT_TRUE(audio::channelPlay(s, true));
    SDL_Delay(300);
    double played = audio::channelBytes2Seconds(s, audio::channelGetPosition(s));
    EXPECT_GE(played, 0.29);
    EXPECT_LT(played, 3.0);

    ASSERT_TRUE(audio::channelStop(s));
    uint64_t stopped = audio::channelGetPosition(s);
    SDL_Delay(100);
    EXPECT_EQ(audio::channelGetPosition(s), stopped);

    ASSERT_TRUE(audio::channelSetPosition(s, 44100 * 4 * 2));
    EXPECT_EQ(audio::channelGetPosition(s), 44100u * 4 * 2);
    ASSERT_TRUE(audio::channelPlay(s, false));
    SDL_Delay(100);
    EXPECT_GT(audio::channelGetPosition(s), 44100u * 4 * 2);

    // Playing to the end stops the stream there, as a real output does.
    ASSERT_TRUE(audio::channelSetPosition(s, audio::channelGetLength(s) - 400));
    SDL_Delay(100);
    EXPECT_EQ(audio::channelGetPosition(s), audio::channelGetLength(s));
    EXPECT_FALSE(audio::channelIsPlaying(s));
    audio::streamFree(s);
    audio::stop();
    audio::free();
}

} // namespace
