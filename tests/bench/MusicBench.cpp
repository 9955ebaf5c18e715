// Rendering speed of the music: how many seconds of music one second of
// processor time makes (the generator runs on one core). The soundtrack's
// run also reports its arc as a listener hears it: the MP3 decoded as the
// demo decodes it, the median short-term loudness of every scene (LUFS) and
// the limiter's deepest gain reduction (dB) with the beat where it is.

#include "music/Arc.h"
#include "music/Music.h"
#include "sound/Mp3Decoder.h"

#include <benchmark/benchmark.h>

namespace {

void reportRatio(benchmark::State& state, const contentgen::music::Rendered& r)
{
    state.counters["music_s"] = r.musicSeconds;
    state.counters["synth_s"] = r.synthSeconds;
    state.counters["master_s"] = r.renderSeconds - r.synthSeconds;
    state.counters["encode_s"] = r.encodeSeconds;
    state.counters["x_realtime"] = r.ratio();
}

void BM_Soundtrack(benchmark::State& state)
{
    contentgen::music::Rendered r;
    for (auto _ : state) {
        r = contentgen::music::makeSoundtrack(false);
        benchmark::DoNotOptimize(r.mp3.data());
    }
    reportRatio(state, r);
    state.counters["limiter_db"] = r.master.limitedDb;
    state.counters["limiter_beat"] = static_cast<double>(r.master.limitedAt) / contentgen::music::kSamplesPerBeat;
    corvane::PcmBuffer pcm;
    if (!corvane::decodeMp3Memory(r.mp3.data(), r.mp3.size(), pcm)) {
        state.SkipWithError("the soundtrack's MP3 does not decode");
        return;
    }
    for (const auto& a : contentgen::music::measureArc(
             contentgen::music::soundtrackLoudness(pcm.samples.data(), pcm.frames())))
        state.counters[a.name] = a.medianLufs;
}
BENCHMARK(BM_Soundtrack)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime();

void BM_LoadingTune(benchmark::State& state)
{
    contentgen::music::Rendered r;
    for (auto _ : state) {
        r = contentgen::music::makeLoadingTune(false);
        benchmark::DoNotOptimize(r.mp3.data());
    }
    reportRatio(state, r);
}
BENCHMARK(BM_LoadingTune)->Unit(benchmark::kSecond)->Iterations(2)->MeasureProcessCPUTime();

} // namespace

