// The real-time beat clock against the sound the device took. orvo plays a
// soundtrack of clicks spaced irregularly (so that any few of them tell
// where in the tune they are) through SDL's audio output (the dummy driver
// in CI); a tap between SDL and the mixer keeps every sample the device
// consumed. While it plays, the viewer's keys pause, resume, seek on, jump
// to the next scene and seek back. Afterwards the clicks found in what the
// device took say which part of the tune each output buffer carried, and
// the beat each frame was drawn at must lie within one buffer of that.

#include "app/ApplicationTest.h"
#include "app/KeyCodes.h"
#include "support/FillPart.h"
#include "support/Mp3Fixture.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// ---- The tap: what the audio device consumed, buffer by buffer. ----

struct Tap {
    std::mutex mutex;
    bool recording = false;
    std::vector<int16_t> left;        // the left channel of every buffer, in order
    std::vector<size_t> bufferStarts; // where each buffer starts in left
    std::atomic<int> buffers{0};      // buffers handed to the device so far
    SDL_AudioCallback callback = nullptr;
    void* userdata = nullptr;
    SDL_AudioDeviceID device = 0;
};

Tap& tap()
{
    static Tap* t = new Tap();
    return *t;
}

void tappedCallback(void*, Uint8* stream, int bytes)
{
    Tap& t = tap();
    t.callback(t.userdata, stream, bytes);
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.recording)
        return;
    const int16_t* samples = reinterpret_cast<const int16_t*>(stream);
    const size_t frames = static_cast<size_t>(bytes) / 4;
    t.bufferStarts.push_back(t.left.size());
    for (size_t i = 0; i < frames; ++i)
        t.left.push_back(samples[i * 2]);
    t.buffers.fetch_add(1);
}

} // namespace

// Stands in for SDL's own: the engine's output callback runs behind the tap.
// Other tests of this binary pass through it unchanged.
extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                                 SDL_AudioSpec* obtained, int allowedChanges)
{
    using Open = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    if (!desired || !desired->callback || iscapture)
        return real(device, iscapture, desired, obtained, allowedChanges);
    SDL_AudioSpec spec = *desired;
    tap().callback = desired->callback;
    tap().userdata = desired->userdata;
    spec.callback = tappedCallback;
    spec.userdata = nullptr;
    tap().device = real(device, iscapture, &spec, obtained, allowedChanges);
    return tap().device;
}

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using corvane::Ref;

constexpr int kRate = 44100;
constexpr double kFramesPerBeat = kRate * 60.0 / 140.0; // 18900
constexpr float kSceneBeats = 8.0f;                     // three scenes: 0-8, 8-16, 16-24
constexpr size_t kTuneFrames = static_cast<size_t>(3 * kSceneBeats * kFramesPerBeat) + kRate;

// Click positions with gaps of 520 to 1000 frames from a fixed generator:
// every output buffer (1024 frames) holds a click, and a few gaps in a row
// occur only once in the tune.
std::vector<size_t> clickFrames()
{
    std::vector<size_t> clicks;
    uint32_t state = 12345;
    for (size_t at = 0; at + 64 < kTuneFrames;) {
        clicks.push_back(at);
        state = state * 1664525u + 1013904223u;
        at += 520 + (state >> 8) % 481;
    }
    return clicks;
}

// One frame as drawn: the beat, the buffers the device had taken before the
// frame read the clock, and whether the position was moved (a seek, a jump,
// the start or a resume) since the latest of them.
struct DrawnFrame {
    float beat;
    int buffers;
    bool movedSinceLatestBuffer;
};

// Plays the tune over three plain scenes and works the viewer's keys as
// the beat passes marks: pause at 2 (for 0.4 s), on 4 beats at 3.5, the
// next scene at 9, back 4 beats at 18, and the end at 16.
class ClockApplication : public ApplicationTest {
public:
    using ApplicationTest::ApplicationTest;
    std::vector<DrawnFrame> drawn;
    std::vector<std::string> actions;

    void frame() override
    {
        const float beat = soundtrack ? soundtrack->beat : 0.0f;
        const auto now = std::chrono::steady_clock::now();
        switch (step_) {
        case 0:
            if (beat >= 2.0f) {
                act("pause", [&] { onKeyUp(corvane::KeySpace, 0); });
                pausedAt_ = now;
            }
            break;
        case 1:
            if (now - pausedAt_ > std::chrono::milliseconds(400))
                act("resume", [&] { onKeyUp(corvane::KeySpace, 0); }, true);
            break;
        case 2:
            if (beat >= 3.5f)
                act("seek", [&] { onKeyDown(corvane::KeyRight, 0); }, true);
            break;
        case 3:
            if (beat >= 9.0f)
                act("next scene", [&] { onKeyDown(corvane::KeyPageDown, 0); }, true);
            break;
        case 4:
            if (beat >= 18.0f)
                act("back", [&] { onKeyDown(corvane::KeyLeft, 0); }, true);
            break;
        case 5:
            if (beat >= 16.0f) {
                ++step_;
                quit();
            }
            break;
        default:
            return;
        }
        const int buffers = tap().buffers.load();
        if (drawn.empty())
            movedAt_ = buffers; // the soundtrack has just started from 0
        ApplicationTest::frame();
        drawn.push_back({soundtrack->beat, buffers, movedAt_ == buffers});
    }

protected:
    bool loadContent() override { return true; }
    bool buildTimeline() override
    {
        Timeline& tl = Timeline::instance();
        tl.add(Ref<Part>(new orvo::test::FillPart(1, 0, 0)), 0, kSceneBeats);
        tl.add(Ref<Part>(new orvo::test::FillPart(0, 1, 0)), kSceneBeats, 2 * kSceneBeats);
        tl.add(Ref<Part>(new orvo::test::FillPart(0, 0, 1)), 2 * kSceneBeats, 3 * kSceneBeats);
        return true;
    }

private:
    // Presses the key with the output held between two buffers, so that
    // the count of buffers taken before the move is exact.
    template <typename Key>
    void act(const char* what, Key key, bool moves = false)
    {
        SDL_LockAudioDevice(tap().device);
        if (moves)
            movedAt_ = tap().buffers.load();
        key();
        SDL_UnlockAudioDevice(tap().device);
        actions.push_back(std::string(what) + " at beat " + std::to_string(soundtrack->updateBeat()));
        ++step_;
    }

    int step_ = 0;
    int movedAt_ = -1;
    std::chrono::steady_clock::time_point pausedAt_;
};

// Where each output buffer starts in the tune (in frames), found from the
// clicks the device took; empty for a buffer that carried no click (the
// silence of a pause).
std::vector<std::optional<long>> bufferPositions(const Tap& t, const std::vector<size_t>& clicks)
{
    // Onsets: the first sample above half scale after a quiet stretch.
    std::vector<long> onsets;
    long quietSince = 0;
    for (size_t i = 0; i < t.left.size(); ++i) {
        if (std::abs(t.left[i]) > 12000) {
            if (static_cast<long>(i) - quietSince > 300)
                onsets.push_back(static_cast<long>(i));
            quietSince = static_cast<long>(i);
        }
    }
    // An onset is placed in the tune by the click whose eight neighbours on
    // one side lie at the same distances as the onset's eight neighbours on
    // that side (within a few frames: the MP3 blurs an onset a little);
    // with fewer, a chance match turns up now and then. Either side: next
    // to a jump only the other side still matches.
    constexpr long kSlack = 12;
    constexpr long kNeighbours = 8;
    auto matches = [&](long onset, long click, long side) {
        for (long j = 1; j <= kNeighbours; ++j) {
            const long o = onset + side * j, c = click + side * j;
            if (o < 0 || o >= static_cast<long>(onsets.size()) || c < 0 || c >= static_cast<long>(clicks.size()))
                return false;
            const long d = (onsets[o] - onsets[onset]) - (static_cast<long>(clicks[c]) - static_cast<long>(clicks[click]));
            if (std::abs(d) > kSlack)
                return false;
        }
        return true;
    };
    std::vector<std::optional<long>> offsetOfOnset(onsets.size()); // tune frame - output frame
    for (long i = 0; i < static_cast<long>(onsets.size()); ++i)
        for (long k = 0; k < static_cast<long>(clicks.size()) && !offsetOfOnset[i]; ++k)
            if (matches(i, k, 1) || matches(i, k, -1))
                offsetOfOnset[i] = static_cast<long>(clicks[k]) - onsets[i];
    std::vector<std::optional<long>> positions(t.bufferStarts.size());
    size_t o = 0;
    for (size_t b = 0; b < t.bufferStarts.size(); ++b) {
        const long start = static_cast<long>(t.bufferStarts[b]);
        const long end = b + 1 < t.bufferStarts.size() ? static_cast<long>(t.bufferStarts[b + 1])
                                                       : static_cast<long>(t.left.size());
        while (o < onsets.size() && onsets[o] < start)
            ++o;
        for (size_t j = o; j < onsets.size() && onsets[j] < end; ++j)
            if (offsetOfOnset[j]) {
                positions[b] = start + *offsetOfOnset[j];
                break;
            }
    }
    return positions;
}

TEST(BeatClock, TheBeatDrawnFollowsTheSamplesTheDeviceTookThroughPauseSeekAndSceneJump)
{
    const fs::path dir = fs::temp_directory_path() / ("orvo_beatclock_" + std::to_string(getpid()));
    fs::create_directories(dir / "content");
    const std::vector<size_t> clicks = clickFrames();
    ASSERT_TRUE(orvo::test::writeMp3((dir / "content" / "Orvo_final.mp3").string(),
                                     orvo::test::clickTrack(kTuneFrames, clicks)));
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    {
        std::lock_guard<std::mutex> lock(tap().mutex);
        tap().recording = true;
    }
    CommandLine options;
    options.noSetup = true;
    options.width = 64;
    options.height = 48;
    auto* app = new ClockApplication(options);
    const bool ran = app->run();
    {
        std::lock_guard<std::mutex> lock(tap().mutex);
        tap().recording = false;
    }
    fs::current_path(previous);
    fs::remove_all(dir);
    const std::vector<DrawnFrame> drawn = app->drawn;
    const std::vector<std::string> actions = app->actions;
    delete app;
    ASSERT_TRUE(ran) << "the test needs SDL_AUDIODRIVER=dummy when there is no sound card";
    ASSERT_EQ(actions.size(), 5u) << "the run ended before every key was pressed";
    for (const std::string& a : actions)
        std::printf("%s\n", a.c_str());

    const Tap& t = tap();
    ASSERT_GT(t.bufferStarts.size(), 20u);
    const long bufferFrames = static_cast<long>(t.bufferStarts[1] - t.bufferStarts[0]);
    const std::vector<std::optional<long>> positions = bufferPositions(t, clicks);
    // Every buffer of the run but those of the pause carried the tune, and
    // the pause left silence behind it.
    int placed = 0, silent = 0;
    for (const auto& p : positions)
        (p ? placed : silent)++;
    std::printf("%zu frames drawn, %zu buffers of %ld frames: %d placed in the tune, %d without a click\n", drawn.size(),
                positions.size(), bufferFrames, placed, silent);
    EXPECT_GT(placed, 100);
    EXPECT_GT(silent, 5) << "a pause of 0.4 s leaves silent buffers";

    // The reference for a frame: the start of the latest buffer that carried
    // the tune; after a move with no buffer taken since, the start of the
    // next one, which the device plays from.
    int checked = 0, worst = 0;
    for (const DrawnFrame& f : drawn) {
        std::optional<long> reference;
        if (f.movedSinceLatestBuffer) {
            for (size_t b = static_cast<size_t>(f.buffers); b < positions.size() && !reference; ++b)
                reference = positions[b];
        } else {
            for (int b = f.buffers - 1; b >= 0 && !reference; --b)
                reference = positions[static_cast<size_t>(b)];
        }
        if (!reference)
            continue;
        const long drawnAt = std::lround(f.beat * kFramesPerBeat);
        const long off = drawnAt - *reference;
        worst = std::max(worst, static_cast<int>(std::abs(off)));
        ++checked;
        EXPECT_LE(std::abs(off), bufferFrames + 16)
            << "beat " << f.beat << " drawn with the device at tune frame " << *reference << " (after " << f.buffers
            << " buffers" << (f.movedSinceLatestBuffer ? ", just moved" : "") << ")";
    }
    std::printf("%d frames checked; the largest distance from the sound: %d frames (%.1f ms)\n", checked, worst,
                worst * 1000.0 / kRate);
    EXPECT_GT(checked, static_cast<int>(drawn.size()) * 9 / 10);
}

} // namespace
