// The outro played frame by frame at 60 per second over its whole range on
// the generated content, as the shell draws it: no allocation of our own
// code in any frame's update or drawing.

#include "app/ContentCatalogue.h"
#include "bench/FrameTiming.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scenes/outro/Cues.h"
#include "scenes/outro/Outro.h"
#include "support/GLTestContext.h"
#include "support/HeapCount.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>

namespace {

using namespace orvo;
using namespace orvo::outro;
using namespace orvo::test;
using namespace corvane;

constexpr int kWidth = 320, kHeight = 180;
constexpr float kFrameBeats = 140.0f / 3600.0f;

TEST(OutroFrames, NoFrameOfTheRangeAllocates)
{
    ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW();
    GLTestContext gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Perlin::create();
    ASSERT_TRUE(createRendererResources(kWidth, kHeight));
    std::string error;
    ASSERT_TRUE(loadTextureCatalogue(&error)) << error;
    ASSERT_TRUE(loadModelCatalogue(&error)) << error;
    Ref<Device> device = makeRef<Device>();
    glBlendFunc(GL_ONE, GL_ONE); // the shell's baseline
    Ref<Outro> part = makeRef<Outro>();
    ASSERT_TRUE(part->init());

    auto draw = [&](float beat) {
        drawShellFrame(device, *part, beat);
        gl.swap();
    };
    // Every frame is updated; every 24th is drawn twice and the second
    // drawing counted: the first drawing of a new state lets llvmpipe
    // compile a shader variant through this binary's allocator. The first
    // frame is drawn twice more before counting starts: the pipeline's
    // first frames reach states that later frames do not.
    const float first = outro::kStart + 0.01f;
    part->update(first);
    draw(first);
    draw(first);
    long inUpdate = 0, inDrawing = 0;
    int frame = 0;
    for (float beat = first; beat < outro::kEnd; beat += kFrameBeats, ++frame) {
        long before = programHeapAllocations();
        part->update(beat);
        inUpdate += programHeapAllocations() - before;
        if (frame % 24 == 0) {
            draw(beat);
            before = programHeapAllocations();
            draw(beat);
            inDrawing += programHeapAllocations() - before;
        }
    }
    EXPECT_EQ(inUpdate, 0);
    EXPECT_EQ(inDrawing, 0);

    part.reset();
    device.reset();
    for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
        ResourceRegistry::destroyInstance(r);
    Perlin::destroy();
}

} // namespace
