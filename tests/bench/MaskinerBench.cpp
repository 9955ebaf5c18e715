// Frames of the Maskiner scene at 640 x 360 from its generated content:
// time per frame and per pipeline step (GL timer queries), the CPU time of
// the update walk (controllers, pipes, five particle streams), and heap
// allocations per frame. BM_ClearAndSwapFrame (RendererBench) is the floor
// to read them against.

#include "bench/SceneFrames.h"
#include "scenes/maskiner/Cues.h"
#include "scenes/maskiner/Maskiner.h"

namespace {

using namespace orvo;

// A frame every 0.3 beats through the scene, round again at its end.
void BM_MaskinerFrame(benchmark::State& state)
{
    bench::timeScene<maskiner::Maskiner>(state, "the Maskiner scene", maskiner::kSceneStart, maskiner::kSceneStart, 0.3f, maskiner::kSceneEnd);
}
BENCHMARK(BM_MaskinerFrame)->Args({640, 360})->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
