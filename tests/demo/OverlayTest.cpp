/*
 * Tests the overlay effect on a GL test context. Each test registers, or leaves out, a scanline
 * texture and the "texture_blit" program under the names the overlay finds in the resource
 * registries, then runs init, update and render over a cleared offscreen frame and reads pixels
 * back. TearDown empties both registries so a test sees nothing the previous one added.
 */
#include "effects/Overlay.h"

#include "gpu/Device.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "support/GLTestContext.h"
#include "support/OffscreenTarget.h"
#include "loaders/ShaderLoader.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

using namespace corvane;
using orvo::test::GLTest;

namespace {

// The demo's own "texture_blit", from the shader files beside the tests.
Ref<Program> textureBlit()
{
    // The paths are relative, so this only works when the working directory holds content/shaders;
    // a missing shader or a failed link gives null.
    ShaderLoader loader;
    loader.setIncludeDirectory("content/shaders/");
    Ref<Program> program(new Program());
    program->setName("texture_blit");
    Ref<Shader> vs = loader.loadFromFile("content/shaders/texture_blit.vs", ShaderKind::Vertex);
    Ref<Shader> fs = loader.loadFromFile("content/shaders/texture_blit.fs", ShaderKind::Fragment);
    if (!vs || !fs)
        return nullptr;
    program->setVertexShader(vs);
    program->setFragmentShader(fs);
    return program->link() ? program : nullptr;
}

class OverlayTest : public GLTest {
protected:
    void TearDown() override
    {
        // The registries otherwise keep the texture and program across tests, and the second test
        // relies on finding neither.
        ResourceRegistry::destroyInstance(Registry::Textures);
        ResourceRegistry::destroyInstance(Registry::Programs);
        GLTest::TearDown();
    }
};

TEST_F(OverlayTest, MultipliesTheFrameByTheScanlinesAndClearsAlpha)
{
    // Texels: white, black, half grey, red.
    const uint8_t texels[] = {255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255, 255, 0, 0, 255};
    Ref<Texture2D> scanlines(new Texture2D());
    // Four texels across the 64-pixel frame: each texel covers a 16-pixel quarter.
    scanlines->create(4, 1, TextureFormat::RGBA);
    scanlines->bind();
    scanlines->upload(texels);
    SamplerParams nearest;
    nearest.magFilter = TextureFilter::Nearest;
    nearest.minFilter = TextureFilter::Nearest;
    // Nearest filtering keeps each quarter a single texel's value, with no blend between
    // neighbours at the sample points.
    scanlines->setSamplerParams(nearest);
    scanlines->unbind();
    ResourceRegistry::instance(Registry::Textures).add("scanlines.png", scanlines);
    Ref<Program> blit = textureBlit();
    ASSERT_TRUE(blit);
    ResourceRegistry::instance(Registry::Programs).add("texture_blit", blit);

    // A frame of one colour, and a depth buffer at the near plane, so that a
    // depth-tested quad could not pass.
    Ref<Device> device(new Device());
    orvo::test::OffscreenTarget frame(64);
    ASSERT_TRUE(frame.ok());
    frame.begin(*device);
    glClearColor(0.4f, 0.8f, 0.2f, 1.0f);
    glClearDepth(0.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DepthStencilState tested; // what a scene may leave behind
    tested.depthTest = true;
    // If the overlay left this depth test on, its quad would fail against the depth of 0 and the
    // frame would keep the clear colour.
    device->applyDepthStencilState(tested);

    Ref<orvo::Overlay> overlay(new orvo::Overlay());
    ASSERT_TRUE(overlay->init());
    // One binding shows that the overlay found the registered scanline texture.
    ASSERT_EQ(overlay->samplers->bindings().size(), 1u);
    overlay->update(10.0f);
    overlay->render(device, 10.0f);

    frame.end(*device);
    // Row 32 is the middle of the frame; x 8, 24, 40 and 56 are the centres of the four quarters.
    // The clear colour is (102, 204, 51) in bytes; half grey 128/255 gives about (51, 102, 25.6),
    // hence the tolerance of 2.
    auto at = [&](int x) { return frame.pixel(x, 32); };
    struct Case {
        int x;
        int r, g, b;
    } cases[] = {
        {8, 102, 204, 51},  // white: unchanged
        {24, 0, 0, 0},      // black: black
        {40, 51, 102, 25},  // half grey: halved
        {56, 102, 0, 0},    // red: only the red channel stays
    };
    for (const Case& c : cases) {
        const uint8_t* p = at(c.x);
        EXPECT_NEAR(p[0], c.r, 2) << c.x;
        EXPECT_NEAR(p[1], c.g, 2) << c.x;
        EXPECT_NEAR(p[2], c.b, 2) << c.x;
        // The clear alpha was 1, so a 0 here comes from the overlay's drawing.
        EXPECT_EQ(p[3], 0) << c.x; // alpha becomes 0
    }
}

TEST_F(OverlayTest, WithoutItsTextureOrProgramItStillInitialises)
{
    Ref<orvo::Overlay> overlay(new orvo::Overlay());
    // Nothing is registered, so init still succeeds but has no program and no sampler binding.
    EXPECT_TRUE(overlay->init());
    EXPECT_FALSE(overlay->program);
    ASSERT_TRUE(overlay->samplers);
    EXPECT_TRUE(overlay->samplers->bindings().empty());
    // release drops the sampler set as well.
    overlay->release();
    EXPECT_FALSE(overlay->samplers);
}

} // namespace
