// The viewer options through the whole frame loop, on a test application
// whose timeline holds two coloured scenes (beats 0 to 2 and 2 to 4) under
// a layer that notes the beat of every frame: --scene, --no-sound, the
// keys while playing, and --record into a video that ffprobe reads.

#include "app/ApplicationTest.h"
#include "support/FillPart.h"
#include "support/Mp3Fixture.h"
#include "support/PngRead.h"
#include "support/RunCommand.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using corvane::Ref;

// Two scenes whose class names are their names on the timeline.
class RedScene : public orvo::test::FillPart {
public:
    RedScene() : FillPart(1, 0, 0) {}
};
class BlueScene : public orvo::test::FillPart {
public:
    BlueScene() : FillPart(0, 0, 1) {}
};

// Key events sent at given frames of the loop; the beat of every frame the
// loop ran and of every frame the timeline drew.
struct Script {
    std::multimap<int, SDL_Event> events;
    std::vector<float> frameBeats;
    std::vector<size_t> drawnBy; // beats.size() after each frame of the loop
    std::vector<bool> pausedIn;  // whether playback was paused in each frame
    std::vector<float> beats;
    unsigned char pixelAt50[3] = {};  // the middle of the picture at frame 50
} g_script;

class BeatLog : public Part {
public:
    bool init() override { return true; }
    void release() override {}
    void update(float beat) override { beat_ = beat; }
    void render(Ref<corvane::Device>&, float) override { g_script.beats.push_back(beat_); }

private:
    float beat_ = 0.0f;
};

class ViewerApplication : public ApplicationTest {
public:
    ViewerApplication(CommandLine options, float end) : ApplicationTest(std::move(options)), end_(end) {}

    void frame() override
    {
        auto range = g_script.events.equal_range(static_cast<int>(g_script.frameBeats.size()));
        for (auto it = range.first; it != range.second; ++it)
            SDL_PushEvent(&it->second);
        ApplicationTest::frame();
        if (g_script.frameBeats.size() == 50) {
            glReadBuffer(GL_BACK);
            glReadPixels(32, 24, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, g_script.pixelAt50);
        }
        g_script.frameBeats.push_back(soundtrack ? soundtrack->beat : -1.0f);
        g_script.drawnBy.push_back(g_script.beats.size());
        g_script.pausedIn.push_back(playback() && playback()->paused());
        // Frames of a few milliseconds at least, so that a stretch of
        // frames is a stretch of time whatever the renderer's speed.
        SDL_Delay(3);
    }

protected:
    bool loadContent() override { return true; }
    bool buildTimeline() override
    {
        Timeline& tl = Timeline::instance();
        tl.add(Ref<Part>(new RedScene()), 0, 2);
        tl.add(Ref<Part>(new BlueScene()), 2, end_);
        tl.add(Ref<Part>(new BeatLog()), 0, end_);
        return true;
    }

private:
    float end_;
};

SDL_Event key(Uint32 type, SDL_Keycode sym)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        had_ = std::getenv(name) != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class ViewerRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("orvo_viewerrun_" + std::to_string(getpid()));
        fs::create_directories(dir / "content");
        // Twelve seconds of soundtrack: 28 beats at 140 per minute.
        ASSERT_TRUE(orvo::test::writeMp3((dir / "content" / "Orvo_final.mp3").string(),
                                         orvo::test::clickTrack(44100 * 12, {0})));
        previous = fs::current_path();
        fs::current_path(dir);
        g_script = Script();
    }
    void TearDown() override
    {
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    // Runs the test application; returns its exit code.
    int run(const CommandLine& options, float end = 4.0f)
    {
        auto* app = new ViewerApplication(options, end);
        app->run();
        int code = app->exitCode();
        delete app;
        return code;
    }
    static CommandLine windowed()
    {
        CommandLine o;
        o.noSetup = true;
        o.width = 64;
        o.height = 48;
        return o;
    }

    fs::path dir, previous;
};

TEST_F(ViewerRunTest, SceneStartsAtItsFirstBeatByNameOrNumber)
{
    for (const char* scene : {"bluescene", "2", "BLUESCENE"}) {
        CommandLine o;
        o.captureDir = (dir / "frames").string();
        o.fps = 6.0; // 7/18 of a beat per frame
        o.width = 32;
        o.height = 32;
        o.scene = scene;
        fs::remove_all(dir / "frames");
        g_script = Script();
        EXPECT_EQ(run(o), 0) << scene;
        // Offline, the scene alone: beats 2, 2.39, ... 3.94.
        ASSERT_EQ(g_script.beats.size(), 6u) << scene;
        EXPECT_NEAR(g_script.beats.front(), 2.0f, 1e-3) << scene;
        orvo::test::Image img;
        ASSERT_TRUE(orvo::test::readPng((dir / "frames" / "frame_000000.png").string(), img));
        auto p = img.pixel(16, 16);
        EXPECT_TRUE(p[0] == 0 && p[2] == 255) << scene << ": the first frame is the blue scene's";
    }

    // In real time the soundtrack starts at the scene.
    CommandLine o = windowed();
    o.scene = "BlueScene";
    EXPECT_EQ(run(o), 0);
    ASSERT_FALSE(g_script.beats.empty());
    EXPECT_GE(g_script.beats.front(), 2.0f);
    EXPECT_LT(g_script.beats.front(), 2.5f);

    // A name the timeline does not have ends the run before any frame.
    o.scene = "Tunnel";
    g_script = Script();
    EXPECT_EQ(run(o), 1);
    EXPECT_TRUE(g_script.beats.empty());
}

TEST_F(ViewerRunTest, NoSoundPlaysInRealTimeWhereThereIsNoAudioDevice)
{
    ScopedEnv noDriver("SDL_AUDIODRIVER", "orvo_no_such_driver");
    CommandLine o = windowed();
    EXPECT_EQ(run(o), 1) << "without a device and without --no-sound the start fails";
    EXPECT_TRUE(g_script.beats.empty());

    o.noSound = true;
    o.scene = "2"; // 2 beats to play: 0.86 seconds
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run(o), 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_GT(g_script.beats.size(), 3u);
    EXPECT_GE(g_script.beats.front(), 2.0f);
    EXPECT_GE(g_script.beats.back(), 3.5f);
    EXPECT_LT(g_script.beats.back(), 4.0f);
    for (size_t i = 1; i < g_script.beats.size(); ++i)
        EXPECT_GE(g_script.beats[i], g_script.beats[i - 1]) << "frame " << i;
    // It ends by itself, when the clock has played the two beats.
    EXPECT_GT(seconds, 0.8);
}

// With SDL's dummy driver: Space released pauses the music and the
// picture, released again resumes them; Right seeks 4 beats on, Left back.
TEST_F(ViewerRunTest, KeysPauseAndSeekWhilePlaying)
{
    CommandLine o = windowed();
    g_script.events = {
        {5, key(SDL_KEYDOWN, SDLK_SPACE)},  {6, key(SDL_KEYUP, SDLK_SPACE)},   // pause
        {60, key(SDL_KEYDOWN, SDLK_RIGHT)}, {61, key(SDL_KEYUP, SDLK_RIGHT)},  // seek while paused
        {100, key(SDL_KEYUP, SDLK_SPACE)},                                       // resume
        {140, key(SDL_KEYDOWN, SDLK_LEFT)},                                      // back 4
        {180, key(SDL_KEYUP, SDLK_ESCAPE)},
    };
    EXPECT_EQ(run(o, 28.0f), 0);
    const std::vector<float>& b = g_script.frameBeats;
    ASSERT_GT(b.size(), 180u);

    // Events wait their turn in the queue: each takes effect within a few
    // frames of being sent. Paused, the beat stands still up to the seek.
    int paused = -1;
    for (int i = 6; i < 30 && paused < 0; ++i)
        if (std::all_of(b.begin() + i, b.begin() + 60, [&](float v) { return v == b[i]; }))
            paused = i;
    ASSERT_GE(paused, 0) << "the beat never stood still after Space";
    const float held = b[paused];
    // The paused picture is drawn once and then held: the timeline's parts
    // (whose effects may step on every frame) are not run again for it.
    // Only frames in which playback was paused count: under load the
    // dummy audio driver can leave the beat standing for a few frames
    // before the pause as well.
    auto drawnWhilePaused = [&](float beat) {
        long drawn = 0;
        for (size_t k = 1; k < 100; ++k)
            if (g_script.pausedIn[k])
                drawn += std::count(g_script.beats.begin() + g_script.drawnBy[k - 1],
                                    g_script.beats.begin() + g_script.drawnBy[k], beat);
        return drawn;
    };
    EXPECT_LE(drawnWhilePaused(held), 2);
    // What is held is the picture itself: the red scene of the first beats.
    EXPECT_LT(held, 2.0f);
    EXPECT_EQ(g_script.pixelAt50[0], 255);
    EXPECT_EQ(g_script.pixelAt50[1], 0);
    EXPECT_EQ(g_script.pixelAt50[2], 0);
    // Seeking while paused moves the picture 4 beats on, still paused.
    for (int i = 90; i < 100; ++i)
        EXPECT_NEAR(b[i], held + 4.0f, 1e-3) << "frame " << i;
    EXPECT_LE(drawnWhilePaused(b[90]), 2);
    // Resumed: the beat moves on from where it stood, without a jump.
    EXPECT_GT(b[139], b[99]);
    for (int i = 100; i < 140; ++i)
        EXPECT_LT(std::fabs(b[i + 1] - b[i]), 0.5f) << "frame " << i;
    // Left goes 4 beats back.
    bool back = false;
    for (int i = 141; i < 175 && !back; ++i)
        back = b[i] < b[i - 1] - 3.0f && b[i] > b[i - 1] - 4.5f;
    EXPECT_TRUE(back) << "no step of 4 beats back after Left";
}

TEST_F(ViewerRunTest, HudDrawsItsPanelInTheTopLeftCorner)
{
    CommandLine o;
    o.captureDir = (dir / "hud").string();
    o.fps = 6.0;
    o.toBeat = 1.0f;
    o.width = 320;
    o.height = 180;
    o.hud = true;
    ASSERT_EQ(run(o), 0);
    orvo::test::Image img;
    ASSERT_TRUE(orvo::test::readPng((dir / "hud" / "frame_000000.png").string(), img));
    // Red everywhere but the panel: darkened red with light text on it.
    auto far = img.pixel(300, 170);
    EXPECT_TRUE(far[0] == 255 && far[1] == 0) << "outside the panel the scene shows";
    int dark = 0, light = 0;
    for (int y = 4; y < 24; ++y)
        for (int x = 4; x < 200; ++x) {
            auto p = img.pixel(x, y);
            dark += p[0] < 140 && p[1] < 60;
            light += p[1] > 150;
        }
    EXPECT_GT(dark, 500) << "the panel darkens the corner";
    EXPECT_GT(light, 50) << "the text is light on it";
}

// --record: frames and soundtrack straight into ffmpeg.
class RecordTest : public ViewerRunTest {
protected:
    static std::string probe(const fs::path& file)
    {
        return orvo::test::runCommand("ffprobe -v error -count_frames -show_entries "
                                      "stream=codec_type,codec_name,width,height,nb_read_frames,duration:"
                                      "format=duration -of default=noprint_wrappers=1 '" +
                                      file.string() + "'")
            .output;
    }
    static double field(const std::string& text, const std::string& key, size_t from = 0)
    {
        size_t at = text.find(key + "=", from);
        return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + key.size() + 1);
    }
    CommandLine recording(const fs::path& file)
    {
        CommandLine o;
        o.recordFile = file.string();
        o.fps = 10.0; // 7/30 of a beat per frame: 18 frames up to beat 4
        o.width = 64;
        o.height = 48;
        return o;
    }
};

TEST_F(RecordTest, WritesAVideoThatFfprobeReads)
{
    fs::path file = dir / "out.mp4";
    ASSERT_EQ(run(recording(file)), 0);
    ASSERT_TRUE(fs::exists(file));
    std::string info = probe(file);
    // The video stream first, then the sound, then the file as a whole.
    EXPECT_EQ(info.find("codec_name=h264"), 0u) << info;
    size_t audio = info.find("codec_name=aac");
    ASSERT_NE(audio, std::string::npos) << info;
    EXPECT_NE(info.find("codec_type=audio", audio), std::string::npos) << info;
    EXPECT_EQ(field(info, "width"), 64.0);
    EXPECT_EQ(field(info, "height"), 48.0);
    EXPECT_EQ(field(info, "nb_read_frames"), 18.0) << info;
    EXPECT_NEAR(field(info, "duration"), 1.8, 1e-3) << info;
    EXPECT_NEAR(field(info, "duration", audio), 1.8, 0.03) << info;
    EXPECT_NEAR(field(info, "duration", info.rfind("duration=")), 1.8, 0.03) << info;

    // The pictures: red before beat 2 (0.86 s), blue after.
    struct Case {
        const char* at;
        bool red;
    } cases[] = {{"0.3", true}, {"1.5", false}};
    for (const Case& c : cases) {
        fs::path png = dir / (std::string("at_") + c.at + ".png");
        ASSERT_EQ(orvo::test::runCommand("ffmpeg -v error -y -ss " + std::string(c.at) + " -i '" + file.string() +
                                         "' -frames:v 1 '" + png.string() + "'")
                      .exitCode,
                  0);
        orvo::test::Image img;
        ASSERT_TRUE(orvo::test::readPng(png.string(), img)) << c.at;
        auto p = img.pixel(40, 10);
        if (c.red)
            EXPECT_TRUE(p[0] > 200 && p[1] < 60 && p[2] < 60) << c.at << " s";
        else
            EXPECT_TRUE(p[2] > 200 && p[0] < 60 && p[1] < 60) << c.at << " s";
    }

    // The sound: the soundtrack's click at its sample 0 opens the video.
    fs::path raw = dir / "sound.raw";
    ASSERT_EQ(orvo::test::runCommand("ffmpeg -v error -y -i '" + file.string() + "' -f s16le -ac 2 -ar 44100 '" +
                                     raw.string() + "'")
                  .exitCode,
              0);
    corvane::PcmBuffer pcm;
    pcm.rate = 44100;
    pcm.samples.resize(fs::file_size(raw) / 2);
    std::ifstream(raw, std::ios::binary).read(reinterpret_cast<char*>(pcm.samples.data()), fs::file_size(raw));
    long onset = orvo::test::firstOnset(pcm);
    EXPECT_GE(onset, 0);
    EXPECT_LT(onset, 441) << "the sound starts with the picture (within 10 ms)";
}

TEST_F(RecordTest, AFailingFfmpegIsAnErrorAndLeavesNoFile)
{
    fs::create_directories(dir / "fake");
    fs::path fake = dir / "fake" / "ffmpeg";
    ScopedEnv path("PATH", (dir / "fake").string() + ":" + std::getenv("PATH"));
    struct Case {
        const char* what;
        const char* body;
    } cases[] = {
        {"fails at once", "exit 1"},
        {"stops reading early", "head -c 5000 > /dev/null; exit 0"},
        {"reads everything, then fails", "cat > /dev/null; cat <&3 > /dev/null; exit 1"},
        {"is killed", "kill -9 $$"},
    };
    for (const Case& c : cases) {
        {
            std::ofstream script(fake);
            // Like ffmpeg, it makes the output file before it fails.
            script << "#!/bin/sh\nfor a; do last=$a; done\necho partial > \"$last\"\n" << c.body << "\n";
        }
        fs::permissions(fake, fs::perms::owner_all);
        fs::path file = dir / "out.mp4";
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(run(recording(file)), 1) << c.what;
        EXPECT_FALSE(fs::exists(file)) << c.what << ": an unfinished file stays behind";
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)) << c.what;
    }
}

} // namespace
