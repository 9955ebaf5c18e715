// Frames of the Cylinder world over its busiest stretch (a wave of
// cylinders with flashes and flares, walls, cubes, sparks) and of the
// Outro (two trails with their lights, swarms and streams, the spline
// shapes), on the generated content.

#include "bench/SceneFrames.h"
#include "scenes/cylinderworld/CylinderWorld.h"
#include "scenes/outro/Outro.h"

namespace {

using namespace orvo;

void BM_CylinderWorldFrame(benchmark::State& state)
{
    bench::timeScene<cylinderworld::CylinderWorld>(state, "the Cylinder world", 128.0f, 136.0f, 0.1f, 144.0f);
}
BENCHMARK(BM_CylinderWorldFrame)->Args({640, 360})->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_OutroFrame(benchmark::State& state)
{
    // From 604 on, when the warm-up frames already draw the spline shapes:
    // their program's first drawing makes llvmpipe compile its variant
    // through this binary's counting operator new.
    bench::timeScene<outro::Outro>(state, "the Outro", 560.0f, 604.0f, 0.4f, 630.0f);
}
BENCHMARK(BM_OutroFrame)->Args({640, 360})->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
