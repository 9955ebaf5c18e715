// Rendering speed of the music: how many seconds of music one second of
// processor time makes (the generator runs on one core).

#include "music/Music.h"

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

