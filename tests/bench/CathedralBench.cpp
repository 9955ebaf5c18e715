// Frames of the Cathedral at 640 x 360 from its generated content: time per
// frame and per pipeline step (GL timer queries), the CPU time of the update
// walk (six spring chains, twelve mud streams, four cube swarms, twelve
// worms), and heap allocations per frame. BM_ClearAndSwapFrame
// (RendererBench) is the floor to read them against.

#include "bench/SceneFrames.h"
#include "scenes/cathedral/Cathedral.h"
#include "scenes/cathedral/Cues.h"

namespace {

using namespace orvo;

// A frame every 0.3 beats through the scene, round again at its end.
void BM_CathedralFrame(benchmark::State& state)
{
    bench::timeScene<cathedral::Cathedral>(state, "the Cathedral", cathedral::kSceneStart, cathedral::kSceneStart + 0.1f, 0.3f,
                                           cathedral::kSceneEnd);
}
BENCHMARK(BM_CathedralFrame)->Args({640, 360})->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
