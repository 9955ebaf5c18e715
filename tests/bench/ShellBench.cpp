// The per-frame cost of the shell: reading the beat from the soundtrack's
// position and walking the timeline.

#include "gpu/Device.h"
#include "sound/Audio.h"
#include "sound/Song.h"
#include "support/Mp3Fixture.h"
#include "timeline/Timeline.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace corvane;

// Opens the audio layer with no sound device at 44100, writes a click track to a file of its own
// and plays it as a song, so that the loop times only updateBeat reading the beat from the
// channel's position.
void BM_SongUpdateBeat(benchmark::State& state)
{
    audio::init(audio::kNoSoundDevice, 44100, 0);
    // The process id in the name keeps benchmark runs that overlap from writing the same file.
    std::string path = "/tmp/orvo_bench_" + std::to_string(getpid()) + ".mp3";
    orvo::test::writeMp3(path, orvo::test::clickTrack(44100, {0}));
    {
        Ref<Song> song = Song::open(path);
        // 0.0023333333 beats per millisecond is 140 beats per minute.
        song->beatsPerMillisecond = 0.0023333333f;
        audio::channelPlay(song->channel, true);
        audio::renderOffline(nullptr, 12345);
        for (auto _ : state)
            benchmark::DoNotOptimize(song->updateBeat());
    }
    std::remove(path.c_str());
    audio::free();
}
BENCHMARK(BM_SongUpdateBeat);

// A part with no work: DoNotOptimize keeps its calls from being optimized away, so the timing is
// the timeline's own walk.
class EmptyPart : public orvo::Part {
public:
    bool init() override { return true; }
    void release() override {}
    void update(float beat) override { benchmark::DoNotOptimize(beat); }
    void render(Ref<Device>&, float beat) override { benchmark::DoNotOptimize(beat); }
};

void BM_TimelineRender(benchmark::State& state)
{
    orvo::Timeline& tl = orvo::Timeline::instance();
    // Eight parts end to end over 0 to 632, plus one over the whole range, so every beat falls in
    // two parts.
    const float bounds[] = {0, 128, 192, 256, 336, 384, 448, 560, 632};
    for (int i = 0; i < 8; ++i)
        tl.add(Ref<orvo::Part>(new EmptyPart()), bounds[i], bounds[i + 1]);
    tl.add(Ref<orvo::Part>(new EmptyPart()), 0, 632);
    Ref<Device> device;
    float beat = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tl.render(device, beat));
        // Steps of 0.37 beat sweep every part's range, then wrap to 0 past beat 631.
        beat = beat > 631.0f ? 0.0f : beat + 0.37f;
    }
    // Destroying the singleton drops the nine parts added above.
    orvo::Timeline::destroy();
}
BENCHMARK(BM_TimelineRender);

} // namespace

