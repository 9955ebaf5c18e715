// Frames of the Flowers at 640 x 360 from their generated content: time per
// frame and per pipeline step (GL timer queries), the CPU time of the
// update walk (28 growing worms, 106 point lights), and heap allocations
// per frame. BM_ClearAndSwapFrame (RendererBench) is the floor to read them
// against.

#include "bench/SceneFrames.h"
#include "scenes/flowers/Cues.h"
#include "scenes/flowers/Flowers.h"

namespace {

using namespace orvo;

// A frame every 0.3 beats through the scene, round again at its end.
void BM_FlowersFrame(benchmark::State& state)
{
    bench::timeScene<flowers::Flowers>(state, "the Flowers", flowers::kSceneStart, flowers::kSceneStart, 0.3f, flowers::kSceneEnd);
}
BENCHMARK(BM_FlowersFrame)->Args({640, 360})->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
