// Frames of the cube stormer at 640 x 360 from the generated content: time
// per frame and per pipeline step (GL timer queries), CPU time of the
// update walk (controllers, 10 worms, 1,024 burst particles) and heap
// allocations per frame. Played at 60 frames per second from beat 499, so
// that the first burst and the worms are in the frames. Compare with
// BM_ClearAndSwapFrame.

#include "bench/SceneFrames.h"
#include "scenes/cubestormer/CubeStormer.h"

namespace {

using namespace orvo;

void BM_CubeStormerFrame(benchmark::State& state)
{
    bench::timeScene<cubestormer::CubeStormer>(state, "the cube stormer", 448.0f, 499.0f, 140.0f / 3600.0f, 0.0f);
}
BENCHMARK(BM_CubeStormerFrame)->Args({640, 360})->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
