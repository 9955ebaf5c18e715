// Frames of the Electric chair at 640 x 360 from its generated content:
// time per frame and per pipeline step (GL timer queries), the CPU time of
// the update walk (controllers, particles, worms streaming into their
// buffers) and heap allocations per frame. BM_ClearAndSwapFrame
// (RendererBench) is the floor to read them against.

#include "bench/SceneFrames.h"
#include "scenes/electricchair/Cues.h"
#include "scenes/electricchair/ElectricChair.h"

namespace {

using namespace orvo;

// A frame every 0.8 beat through the scene, round again at its end.
void BM_ElectricChairFrame(benchmark::State& state)
{
    bench::timeScene<electricchair::ElectricChair>(state, "the Electric chair", electricchair::kSceneStart, electricchair::kSceneStart, 0.8f,
                                                   electricchair::kSceneEnd);
}
BENCHMARK(BM_ElectricChairFrame)->Args({640, 360})->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
