// The device's cache read back against GL: whatever GL held before, and
// whatever the engine did outside the device, the device's idea of the
// state must be GL's, or it skips calls that were needed.

#include "gpu/Device.h"
#include "support/DeviceStateCheck.h"
#include "support/GLTestContext.h"
#include "support/OffscreenTarget.h"
#include "support/ShaderFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace corvane;
using namespace orvo::test;

namespace {

// Every state the device caches set away from its default.
void scrambleGL()
{
    // Each call moves a cached value away from where a new or reset device puts it. A device that
    // assumed GL's defaults instead of writing every cached value would then disagree with GL at
    // the next check.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_DST_COLOR, GL_ONE, GL_ONE);
    glBlendEquation(GL_MAX);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_CLAMP);
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_ZERO, GL_INCR, GL_DECR);
    glStencilMask(0x3);
    glStencilFunc(GL_EQUAL, 2, 0x3);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
    glEnable(GL_SCISSOR_TEST);
    glPointSize(3.0f);
    glLineWidth(2.0f);
    glClampColor(GL_CLAMP_VERTEX_COLOR, GL_FALSE);
    glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_TRUE);
    glClampColor(GL_CLAMP_READ_COLOR, GL_TRUE);
    // Unit 5 is left active and the texture matrix stack current. Any matrix or texture call that
    // trusts an assumed active unit or matrix mode then lands on the wrong target.
    glActiveTexture(GL_TEXTURE5);
    glMatrixMode(GL_TEXTURE);
}

// deviceDisagreements yields one line per cached value that differs from GL, so an empty list
// means agreement, and describe turns the lines into the failure message after the label. The
// do-while(false) wrapper makes the macro a single statement, usable even after an unbraced if.
#define EXPECT_AGREES(device, what)                                                  \
    do {                                                                             \
        const std::vector<std::string> lines = deviceDisagreements(device);          \
        EXPECT_TRUE(lines.empty()) << (what) << describe(lines);                     \
    } while (false)

Ref<Texture2D> makeTexture(int size)
{
    Ref<Texture2D> t = makeRef<Texture2D>();
    t->create(size, size, TextureFormat::RGBA);
    return t;
}


class DeviceStateTest : public GLTest {};

TEST_F(DeviceStateTest, CreationAndResetGiveGLEveryCachedValue)
{
    // The device does not exist yet when GL is scrambled, so its constructor has to write every
    // cached value rather than assume GL's defaults.
    scrambleGL();
    Ref<Device> device = makeRef<Device>();
    EXPECT_AGREES(*device, "right after creation");

    // GL is scrambled again under a live device, so this time resetState, not construction, has to
    // bring the cache and GL back together.
    scrambleGL();
    device->resetState();
    EXPECT_AGREES(*device, "after a reset");

    // The state a frame starts from: additive blending adds at once.
    BlendState additive = BlendState::additive();
    // scrambleGL left the destination colour factor at GL_DST_COLOR. If the cache already claimed
    // additive's factors without GL having them, this call would be skipped and the query would
    // still read GL_DST_COLOR.
    device->applyBlendState(additive);
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Float targets keep values outside [0, 1] however often clamping is
// switched: clamping on clamps fixed-point targets only, as GL starts out.
TEST_F(DeviceStateTest, ClampingSwitchedOffAndOnLeavesFloatTargetsUnclamped)
{
    Ref<Device> device = makeRef<Device>();
    RasterState unclamped;
    // All three clamps are switched off first. Returning to RasterState() then has to send a
    // glClampColor call for each, and those calls carry the values under test.
    unclamped.clampVertexColor = unclamped.clampFragmentColor = unclamped.clampReadColor = false;
    device->applyRasterState(unclamped);
    device->applyRasterState(RasterState());
    EXPECT_AGREES(*device, "clamping off and on again");

    // A 32-bit float colour target can hold -0.5 and 2.5, so any clamping left on shows up in the
    // read-back.
    Ref<Texture2D> target = makeRef<Texture2D>();
    target->create(4, 4, TextureFormat::RGBA32F);
    Ref<Framebuffer> fb = makeRef<Framebuffer>();
    fb->attach(0, target);
    fb->setSize(4, 4);
    ASSERT_TRUE(fb->create());
    device->bindFramebuffer(fb);
    // These are compatibility-profile shaders, so the immediate-mode vertices below reach
    // gl_Vertex. The fragment colour's red and green lie outside [0, 1].
    Ref<Program> program = linkProgram(R"(#version 150 compatibility
void main() { gl_Position = gl_Vertex; }
)", R"(#version 150 compatibility
void main() { gl_FragColor = vec4(-0.5, 2.5, 0.25, 1.0); }
)");
    ASSERT_TRUE(program);
    device->useProgram(program);
    // One triangle with corners (-1,-1), (3,-1) and (-1,3) contains the whole [-1, 1] square, so
    // every pixel of the 4x4 target is written, including (1, 1).
    glBegin(GL_TRIANGLES);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(3.0f, -1.0f);
    glVertex2f(-1.0f, 3.0f);
    glEnd();
    float texel[4] = {};
    // glReadPixels is itself subject to read colour clamping. Red and green staying at -0.5 and
    // 2.5 therefore shows that neither the fragment clamp nor the read clamp touched float data.
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_FLOAT, texel);
    EXPECT_FLOAT_EQ(texel[0], -0.5f);
    EXPECT_FLOAT_EQ(texel[1], 2.5f);
    // The device's bindings are cleared and GL goes back to the window's framebuffer before
    // target, fb and program are released at the end of the test.
    device->resetState();
    device->bindBackBuffer(4, 4);
}

TEST_F(DeviceStateTest, WorkOutsideTheDeviceLeavesItsCacheTrue)
{
    Ref<Device> device = makeRef<Device>();
    // Each texture reaches GL by a different path: input is bound outside any sampler set, bound
    // lives only in the set on unit 2, and edited is changed directly through the texture.
    Ref<Texture2D> input = makeTexture(4);
    Ref<Texture2D> bound = makeTexture(4);
    Ref<Texture2D> edited = makeTexture(4);
    Ref<SamplerSet> set = makeRef<SamplerSet>();
    set->add(bound, 2);
    Ref<Program> program = linkProgram(kPositionTexcoordVertexShader, kUvFragmentShader);
    ASSERT_TRUE(program);
    Ref<IndexBuffer> indices = makeRef<IndexBuffer>();
    indices->generate();
    Ref<VertexBuffer> vertices = makeRef<VertexBuffer>();
    // Stride 20 holds three position floats (12 bytes) followed by two texture coordinate floats
    // from byte 12 on: 12 + 8 = 20.
    vertices->setStride(20);
    vertices->addAttribute(VertexSemantic::Position, 0, 3);
    vertices->addAttribute(VertexSemantic::TexCoord, 12, 2);
    vertices->generate();
    // In the column-major matrix read back after the loop, the x translation of 3 lands in element
    // 12. That tells unit 0's matrix apart from an untouched one.
    const Matrix4 shift = Matrix4::translation({3.0f, 0.0f, 0.0f});

    struct Step {
        const char* what;
        std::function<void()> action;
    };
    // The steps run in order on one device, so each starts from the bindings and cache that the
    // steps before it left.
    const Step steps[] = {
        {"program, buffers and sampler set bound",
         [&] {
             device->useProgram(program);
             device->bindVertexBuffer(vertices);
             device->bindIndexBuffer(indices);
             device->bindSamplerSet(set);
         }},
        {"a post effect's input on unit 3, then the texture matrix of unit 0",
         [&] {
             // Binding on unit 3 leaves unit 3 active in GL. The texture matrix for unit 0 then
             // has to switch units first, which the read-back after the loop checks.
             device->bindTexture(3, *input);
             device->setTextureMatrix(0, shift);
         }},
        {"a texture edited and another's mipmaps built on the sampler set's unit",
         [&] {
             // These calls go through the texture itself, not the device, and change GL's texture
             // binding and parameters without the device taking part. The check after this step
             // needs the cache to have stayed true regardless.
             edited->bind();
             SamplerParams nearest = edited->samplerParams();
             nearest.magFilter = TextureFilter::Nearest;
             edited->setSamplerParams(nearest);
             edited->unbind();
             input->generateMipmaps();
         }},
        {"a texture made while the set is bound", [&] { makeTexture(8); }},
        {"a program linked while another is in use",
         [&] { EXPECT_TRUE(linkProgram(kPositionVertexShader, kWhiteFragmentShader)); }},
        {"buffers filled through mappings while others are bound",
         [&] {
             Ref<IndexBuffer> streamedIndices = makeRef<IndexBuffer>();
             Ref<VertexBuffer> streamedVertices = makeRef<VertexBuffer>();
             // Both buffer kinds go through the same BufferObject sequence: 64 bytes of storage
             // with no initial data, then a mapping that must succeed and is released at once. All
             // of this happens while the device's buffers from the first step are still bound.
             for (BufferObject* b : {static_cast<BufferObject*>(streamedIndices.get()),
                                     static_cast<BufferObject*>(streamedVertices.get())}) {
                 b->generate();
                 b->bind();
                 b->setData(BufferUsage::StreamDraw, 64, nullptr);
                 EXPECT_TRUE(b->map());
                 b->unmap();
                 b->unbind();
             }
         }},
        {"the frame's reset", [&] { device->resetState(); }},
    };
    // Checking after every step names the first step that left the cache out of line with GL, not
    // just the end result.
    for (const Step& step : steps) {
        step.action();
        EXPECT_AGREES(*device, step.what);
    }

    // The texture matrix went to unit 0, not to the unit last made active.
    GLfloat m[16];
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 3.0f);
    // Unit 3 was the active unit when setTextureMatrix(0) ran. A value of 0 in element 12 shows
    // the translation did not land here.
    glActiveTexture(GL_TEXTURE3);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Buffer A supplies POSITION and TEXCOORD, buffer B only POSITION. Drawn
// from B under the same program, TEXCOORD must be the generic attribute
// value, not A's texture coordinates.
TEST_F(DeviceStateTest, AVertexBufferDisablesTheArraysItDoesNotSupply)
{
    OffscreenTarget target(16);
    ASSERT_TRUE(target.ok());
    Ref<Device> device = makeRef<Device>();
    Ref<Program> program = linkProgram(kPositionTexcoordVertexShader, kUvFragmentShader);
    ASSERT_TRUE(program);
    const ShaderVariable* texcoord = program->attribute(VertexSemantic::TexCoord);
    ASSERT_TRUE(texcoord);

    // A: one off-screen triangle whose texture coordinates are (1, 0): red.
    const float a[] = {5, 5, 0, 1, 0, 6, 5, 0, 1, 0, 5, 6, 0, 1, 0};
    // B: a triangle over the whole target.
    const float b[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    // Each buffer is filled and then unbound, so during the draws the only buffer bindings are the
    // ones the device makes.
    auto fill = [](VertexBuffer& buffer, const float* data, size_t bytes) {
        buffer.generate();
        buffer.bind();
        buffer.setData(BufferUsage::StaticDraw, bytes, data);
        buffer.unbind();
    };
    Ref<VertexBuffer> withUv = makeRef<VertexBuffer>();
    withUv->setStride(20);
    withUv->addAttribute(VertexSemantic::Position, 0, 3);
    withUv->addAttribute(VertexSemantic::TexCoord, 12, 2);
    fill(*withUv, a, sizeof a);
    Ref<VertexBuffer> positionsOnly = makeRef<VertexBuffer>();
    positionsOnly->setStride(12);
    positionsOnly->addAttribute(VertexSemantic::Position, 0, 3);
    fill(*positionsOnly, b, sizeof b);

    target.begin(*device);
    device->useProgram(program);
    device->bindVertexBuffer(withUv);
    // This draw enables TEXCOORD's array, pointing it into A. A's triangle lies outside clip
    // space, so the draw writes no pixels.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Rebinding to B must switch TEXCOORD's array off. If it stayed on, the next draw would read
    // texture coordinates through A's layout instead of the generic value.
    device->bindVertexBuffer(positionsOnly);
    GLint enabled = 1;
    glGetVertexAttribiv(static_cast<GLuint>(texcoord->location), GL_VERTEX_ATTRIB_ARRAY_ENABLED,
                        &enabled);
    EXPECT_EQ(enabled, 0);
    EXPECT_AGREES(*device, "after binding the buffer without TEXCOORD");
    // A generic attribute value applies only while the array is disabled. The values (0.25, 0.75)
    // are what the pixel checks below expect in red and green.
    glVertexAttrib2f(static_cast<GLuint>(texcoord->location), 0.25f, 0.75f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    device->resetState();
    target.end(*device);
    target.save("device_generic_texcoord");

    // Nine pixels are sampled across the corners and middle of the 16x16 target, all covered by
    // B's triangle. 0.25 * 255 = 63.75 and 0.75 * 255 = 191.25, hence 64 and 191 within 2.
    for (int y : {2, 8, 13})
        for (int x : {2, 8, 13}) {
            const uint8_t* p = target.pixel(x, y);
            EXPECT_NEAR(p[0], 64, 2) << x << "," << y;
            EXPECT_NEAR(p[1], 191, 2) << x << "," << y;
        }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
