// Frames of the Maskiner scene at 640 x 360 from its generated content:
// time per frame and per pipeline step (GL timer queries), the CPU time of
// the update walk (controllers, pipes, five particle streams), and heap
// allocations per frame. BM_ClearAndSwapFrame (RendererBench) is the floor
// to read them against.

#include "app/ContentCatalogue.h"
#include "bench/SceneFrames.h"
#include "gpu/Device.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scenes/maskiner/Cues.h"
#include "scenes/maskiner/Maskiner.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <filesystem>
#include <string>

namespace {

using namespace corvane;
using namespace orvo;
using namespace orvo::bench;

void BM_MaskinerFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    RendererContext context;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(ORVO_BIN_DIR); // the generated content tree
    std::string error;
    Perlin::create();
    const bool loaded = createRendererResources(width, height) && loadTextureCatalogue(&error) &&
                        loadModelCatalogue(&error);
    std::filesystem::current_path(previous);
    if (!loaded) {
        state.SkipWithError(("the content could not be loaded: " + error).c_str());
        destroyRegistries();
        return;
    }
    std::filesystem::current_path(ORVO_BIN_DIR);
    Ref<Device> device = makeRef<Device>();
    glBlendFunc(GL_ONE, GL_ONE); // the baseline the shell sets up with its device
    Ref<Maskiner> part = makeRef<Maskiner>();
    const bool built = part->init();
    std::filesystem::current_path(previous);
    if (!built) {
        state.SkipWithError("the Maskiner scene did not initialise");
        destroyRegistries();
        return;
    }
    // A frame every 0.3 beats through the scene, round again at its end.
    timeFrames(state, context, *device, *part, maskiner::kSceneStart, 0.3f, maskiner::kSceneEnd);

    part.reset();
    device.reset();
    destroyRegistries();
}
BENCHMARK(BM_MaskinerFrame)->Args({640, 360})->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
