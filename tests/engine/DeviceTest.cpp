/*
 * Checks that Device sends GL only the calls a state change needs, and that GL ends up holding
 * what the device reports. Each test records the calls made inside a lambda with callsOf and
 * compares them with an expected GLCalls list, usually over a table of steps applied in order, so
 * each expectation depends on what the step before left; GL is then read back directly. The
 * fixture builds a fresh Device after GLCallTest's setup and drops it before GLCallTest's
 * teardown. Several tests also check which unit, matrix mode and binding the device leaves
 * current, and which references it keeps.
 */
#include "gpu/Device.h"
#include "support/GLCallLog.h"
#include "support/GLTestContext.h"
#include "support/ShaderFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace corvane;
using namespace orvo::test;

namespace {

class DeviceTest : public GLCallTest {
protected:
    // No Device is built when the base setup has already failed fatally. gtest then skips the test
    // body, so device stays empty.
    void SetUp() override
    {
        GLCallTest::SetUp();
        if (!HasFatalFailure())
            device = makeRef<Device>();
    }

    // The device is released first, so it is destroyed, together with the references it holds,
    // while the base fixture's setup is still in place.
    void TearDown() override
    {
        device.reset();
        GLCallTest::TearDown();
    }

    // Reads one integer GL state; v stays 0 if the query writes nothing.
    static GLint integer(GLenum pname)
    {
        GLint v = 0;
        glGetIntegerv(pname, &v);
        return v;
    }

    Ref<Device> device;
};

Ref<Texture2D> makeTexture(int width, int height, TextureFormat format = TextureFormat::RGBA)
{
    Ref<Texture2D> t = makeRef<Texture2D>();
    t->create(width, height, format);
    return t;
}

// EXPECT is used rather than ASSERT because ASSERT only works in functions returning void. A
// failed create is recorded, and the framebuffer is still returned.
Ref<Framebuffer> makeFramebuffer(int width, int height)
{
    Ref<Framebuffer> fb = makeRef<Framebuffer>();
    fb->attach(0, makeTexture(width, height));
    fb->setSize(width, height);
    EXPECT_TRUE(fb->create());
    return fb;
}

// NORMAL is the only input, so a program built from this shader declares neither POSITION nor
// TEXCOORD.
const char* const kNormalVS = R"(#version 150 compatibility
in vec3 NORMAL;
void main() { gl_Position = vec4(NORMAL, 1.0); }
)";

TEST_F(DeviceTest, BlendStatesIssueOnlyTheCallsThatChangeGL)
{
    // Only the enable flag and the four factors are set; equation and colour mask keep
    // BlendState's defaults.
    auto blend = [](bool on, BlendFactor sc, BlendFactor dc, BlendFactor sa, BlendFactor da) {
        BlendState s;
        s.enabled = on;
        s.srcColor = sc;
        s.dstColor = dc;
        s.srcAlpha = sa;
        s.dstAlpha = da;
        return s;
    };
    using F = BlendFactor;
    BlendState alpha = blend(true, F::SrcAlpha, F::OneMinusSrcAlpha, F::Zero, F::One);
    BlendState additive = BlendState::additive();
    // The factors are additive's and only the equation changes, so this step expects
    // glBlendEquation alone.
    BlendState subtract = additive;
    subtract.equation = BlendEquation::Subtract;
    // This is the default BlendState, which the blending-off step shows to be disabled, with green
    // and alpha writes masked.
    BlendState offMasked;
    offMasked.colorMask[1] = offMasked.colorMask[3] = false;
    // Blending is still off and the mask matches offMasked, but the factors differ. The step
    // expects no calls, because factors are not compared while blending is off.
    BlendState offOtherFactors = blend(false, F::DstColor, F::Zero, F::Zero, F::Zero);
    offOtherFactors.colorMask[1] = offOtherFactors.colorMask[3] = false;

    struct Step {
        const char* what;
        BlendState state;
        GLCalls expected;
    };
    // Alpha factors of (Zero, One) let the device use glBlendFunc with the colour factors.
    // Additive's (Zero, Zero) needs glBlendFuncSeparate instead, and no glEnable, since alpha
    // already enabled blending. "On again" expects only glEnable because switching blending off
    // left the factors in place in both GL and the cache.
    const Step steps[] = {
        {"alpha factors (Zero, One) use glBlendFunc with the colour factors", alpha,
         {{"glEnable", {GL_BLEND}}, {"glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}}}},
        {"alpha factors (Zero, Zero) use glBlendFuncSeparate", additive,
         {{"glBlendFuncSeparate", {GL_ONE, GL_ONE, GL_ZERO, GL_ZERO}}}},
        {"the same state again", additive, {}},
        {"blending off", BlendState(), {{"glDisable", {GL_BLEND}}}},
        {"on again with the same factors", additive, {{"glEnable", {GL_BLEND}}}},
        {"another equation", subtract, {{"glBlendEquation", {GL_FUNC_SUBTRACT}}}},
        {"off with a colour mask", offMasked,
         {{"glDisable", {GL_BLEND}}, {"glColorMask", {1, 0, 1, 0}}}},
        {"factors are ignored while off", offOtherFactors, {}},
    };
    for (const Step& step : steps)
        EXPECT_EQ(callsOf([&] { device->applyBlendState(step.state); }), step.expected)
            << step.what;

    // The cache keeps One, the factor last sent to GL, rather than offOtherFactors' DstColor, and
    // GL agrees.
    EXPECT_EQ(device->blendState().srcColor, BlendFactor::One);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE);
    // The alpha factors of Zero come from additive's glBlendFuncSeparate call, and no later step
    // changed them.
    EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), GL_ZERO);
    EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), GL_ZERO);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);
    GLboolean mask[4];
    // The mask (true, false, true, false) comes from offMasked; offOtherFactors' identical mask
    // sent nothing.
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_TRUE);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(mask[2], GL_TRUE);
    EXPECT_EQ(mask[3], GL_FALSE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, DepthStencilStatesIssueOnlyTheCallsThatChangeGL)
{
    // A single state is edited step by step, so each change lambda works on whatever the earlier
    // steps left in s.
    DepthStencilState s;
    struct Step {
        const char* what;
        std::function<void(DepthStencilState&)> change;
        GLCalls expected;
    };
    // In the stencil steps, one mask field feeds both glStencilMask and the compare mask of
    // glStencilFunc, which starts at 0xFFFFFFFF. A change to the mask or the reference resends
    // glStencilFunc with all three arguments.
    const Step steps[] = {
        {"depth test on with another function",
         [](DepthStencilState& d) {
             d.depthTest = true;
             d.depthFunc = CompareFunction::LessEqual;
         },
         {{"glEnable", {GL_DEPTH_TEST}}, {"glDepthFunc", {GL_LEQUAL}}}},
        {"the function is not applied while the test is off",
         [](DepthStencilState& d) {
             d.depthTest = false;
             d.depthFunc = CompareFunction::Greater;
         },
         {{"glDisable", {GL_DEPTH_TEST}}}},
        {"depth writes off, clamping on",
         [](DepthStencilState& d) {
             d.depthWrite = false;
             d.depthClamp = true;
         },
         {{"glDepthMask", {GL_FALSE}}, {"glEnable", {GL_DEPTH_CLAMP}}}},
        {"stencil test on",
         [](DepthStencilState& d) {
             d.stencilTest = true;
             d.depthPass = StencilOperation::Replace;
             d.stencilRef = 1;
         },
         {{"glEnable", {GL_STENCIL_TEST}},
          {"glStencilOp", {GL_KEEP, GL_KEEP, GL_REPLACE}},
          {"glStencilFunc", {GL_ALWAYS, 1, 0xFFFFFFFFu}}}},
        {"only the mask changes", [](DepthStencilState& d) { d.stencilMask = 0x0F; },
         {{"glStencilMask", {0x0F}}, {"glStencilFunc", {GL_ALWAYS, 1, 0x0F}}}},
        {"nothing changes", [](DepthStencilState&) {}, {}},
        {"only the reference changes", [](DepthStencilState& d) { d.stencilRef = 3; },
         {{"glStencilFunc", {GL_ALWAYS, 3, 0x0F}}}},
        {"stencil test off; operations are left alone",
         [](DepthStencilState& d) {
             d.stencilTest = false;
             d.stencilFail = StencilOperation::Invert;
         },
         {{"glDisable", {GL_STENCIL_TEST}}}},
    };
    for (const Step& step : steps) {
        step.change(s);
        EXPECT_EQ(callsOf([&] { device->applyDepthStencilState(s); }), step.expected)
            << step.what;
    }

    // The depth function is LessEqual in both the cache and GL, because Greater was set only while
    // the test was off and never reached GL.
    EXPECT_EQ(device->depthStencilState().depthFunc, CompareFunction::LessEqual);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_CLAMP));
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0x0F);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(integer(GL_STENCIL_REF), 3);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    // GL_STENCIL_FAIL stays GL_KEEP because the last step's Invert came with the stencil test off.
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_KEEP);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, RasterStatesChangeSizesOnlyBeyondATenth)
{
    RasterState s;
    struct Step {
        const char* what;
        std::function<void(RasterState&)> change;
        GLCalls expected;
    };
    // Line width is compared with the width last sent to GL, not the one last requested. 1.05 is
    // 0.05 from 1.0 and sends nothing; 1.2 is 0.2 away and is sent; 1.25 is only 0.05 from 1.2 and
    // sends nothing. Point size 1.5 is 0.5 from 1.0 and is sent.
    const Step steps[] = {
        {"line width 0.05 wider", [](RasterState& r) { r.lineWidth = 1.05f; }, {}},
        {"line width 0.2 wider", [](RasterState& r) { r.lineWidth = 1.2f; },
         {{"glLineWidth", {1.2f}}}},
        {"0.05 away from the last width set", [](RasterState& r) { r.lineWidth = 1.25f; }, {}},
        {"point size 0.5 larger", [](RasterState& r) { r.pointSize = 1.5f; },
         {{"glPointSize", {1.5f}}}},
        {"culling, winding, scissor and vertex colour clamping",
         [](RasterState& r) {
             r.cullEnabled = false;
             r.frontFace = FrontFace::Clockwise;
             r.cullMode = CullMode::Front;
             r.scissorTest = true;
             r.clampVertexColor = false;
         },
         {{"glDisable", {GL_CULL_FACE}},
          {"glFrontFace", {GL_CW}},
          {"glCullFace", {GL_FRONT}},
          {"glEnable", {GL_SCISSOR_TEST}},
          {"glClampColorARB", {GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE}}}},
        {"fragment and read colour clamping",
         [](RasterState& r) {
             // Each clamp target gets its own glClampColorARB call, so changing two of them gives
             // two calls.
             r.clampFragmentColor = false;
             r.clampReadColor = false;
         },
         {{"glClampColorARB", {GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FALSE}},
          {"glClampColorARB", {GL_CLAMP_READ_COLOR_ARB, GL_FALSE}}}},
        {"nothing changes", [](RasterState&) {}, {}},
    };
    for (const Step& step : steps) {
        step.change(s);
        EXPECT_EQ(callsOf([&] { device->applyRasterState(s); }), step.expected) << step.what;
    }

    // The cache reports 1.2, the width GL holds, even though the last applied state asked for
    // 1.25.
    EXPECT_FLOAT_EQ(device->rasterState().lineWidth, 1.2f);
    GLfloat width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 1.2f);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(integer(GL_CLAMP_READ_COLOR), GL_FALSE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, FramebufferBindingAndReturnToTheBackBuffer)
{
    // The viewport is set directly to a width of 3. With no framebuffer bound, bindBackBuffer
    // issues nothing at all, so the width stays 3 despite the 100x50 passed.
    glViewport(1, 2, 3, 4);
    EXPECT_EQ(callsOf([&] { device->bindBackBuffer(100, 50); }), GLCalls{})
        << "no framebuffer bound: nothing at all";
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 3);

    Ref<Framebuffer> fb = makeFramebuffer(16, 8);
    // Expected arguments are doubles, so the draw buffer list is compared by the address the
    // framebuffer hands out, not by its contents.
    const double list = static_cast<double>(reinterpret_cast<uintptr_t>(fb->drawBuffers()));
    // Binding a framebuffer means binding it, setting its draw buffers, then setting viewport and
    // scissor to its 16x8 size.
    const GLCalls bind = {{"glBindFramebuffer", {GL_FRAMEBUFFER, static_cast<double>(fb->name())}},
                        {"glDrawBuffers", {1, list}},
                        {"glViewport", {0, 0, 16, 8}},
                        {"glScissor", {0, 0, 16, 8}}};
    // Leaving a framebuffer means binding 0 and pointing the draw and read buffers back at
    // GL_BACK.
    const GLCalls leave = {{"glBindFramebuffer", {GL_FRAMEBUFFER, 0}},
                         {"glDrawBuffer", {GL_BACK}},
                         {"glReadBuffer", {GL_BACK}}};
    EXPECT_EQ(callsOf([&] { device->bindFramebuffer(fb); }), bind);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(fb->name()));
    EXPECT_EQ(integer(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0);

    // Rebinding the framebuffer that is already bound is not skipped: the device leaves it first
    // and then binds it again.
    GLCalls again = leave;
    again.insert(again.end(), bind.begin(), bind.end());
    EXPECT_EQ(callsOf([&] { device->bindFramebuffer(fb); }), again)
        << "binding the bound framebuffer goes through every step";
    // Two references are held: the test's and the device's.
    EXPECT_EQ(fb->refCount(), 2);

    GLCalls back = leave;
    back.push_back({"glViewport", {0, 0, 100, 50}});
    back.push_back({"glScissor", {0, 0, 100, 50}});
    EXPECT_EQ(callsOf([&] { device->bindBackBuffer(100, 50); }), back);
    EXPECT_FALSE(device->framebuffer());
    // Back on the window, the device has released its reference.
    EXPECT_EQ(fb->refCount(), 1);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
    // The viewport array is reused to read the scissor box, which bindBackBuffer set to 100x50.
    glGetIntegerv(GL_SCISSOR_BOX, viewport);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewport[3], 50);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// With a stand-in, every way back to the window lands on the stand-in with
// its own draw and read buffers, and what is drawn there reaches its
// texture, not the window; taking the stand-in away returns to the window.
TEST_F(DeviceTest, AStandInTakesTheWindowsPlace)
{
    // Its size differs from target's, so the later viewport check shows which size was applied.
    Ref<Framebuffer> standIn = makeFramebuffer(32, 16);
    Ref<Framebuffer> target = makeFramebuffer(16, 8);
    const GLint standInName = static_cast<GLint>(standIn->name());
    // Setting it binds it at once, yet device->framebuffer() stays empty: the device treats it as
    // the window, not as a bound framebuffer.
    device->setWindowStandIn(standIn);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), standInName);
    EXPECT_FALSE(device->framebuffer());

    const std::vector<std::pair<const char*, std::function<void()>>> returns = {
        {"bindBackBuffer", [&] { device->bindBackBuffer(32, 16); }},
        {"bindFramebuffer(none)", [&] { device->bindFramebuffer({}); }},
    };
    // Each pass binds target first, so both ways back start from a bound framebuffer. The draw and
    // read buffers then become COLOR_ATTACHMENT0 rather than GL_BACK, because the destination is a
    // framebuffer object rather than the window.
    for (const auto& [how, leave] : returns) {
        device->bindFramebuffer(target);
        EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(target->name())) << how;
        leave();
        EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), standInName) << how;
        EXPECT_EQ(integer(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0) << how;
        EXPECT_EQ(integer(GL_READ_BUFFER), GL_COLOR_ATTACHMENT0) << how;
        EXPECT_FALSE(device->framebuffer()) << how;
    }

    // A clear on the way back reaches the stand-in's texture.
    device->bindFramebuffer(target);
    device->bindBackBuffer(32, 16);
    // A green clear, read back at (5, 5) from the bound standIn framebuffer, shows that the clear
    // went to its texture.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {};
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The width of 32 comes from the size passed to bindBackBuffer.
    EXPECT_EQ(viewport[2], 32);

    // Clearing it returns GL to framebuffer 0 with GL_BACK and drops the device's reference,
    // leaving only the test's.
    device->setWindowStandIn({});
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(integer(GL_DRAW_BUFFER), GL_BACK);
    EXPECT_EQ(standIn->refCount(), 1);
    // Later ways back now land on the window again.
    device->bindFramebuffer(target);
    device->bindBackBuffer(32, 16);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, DisabledProgramBindingIgnoresUseProgramUntilTheNextReset)
{
    Ref<Program> first = linkProgram(kPositionTexcoordVertexShader, kUvFragmentShader);
    Ref<Program> second = linkProgram(kNormalVS, kWhiteFragmentShader);
    ASSERT_TRUE(first && second);

    device->useProgram(first);
    // While binding is disabled, useProgram issues no calls and keeps first in the cache. It also
    // takes no reference to second, whose count stays at the test's 1.
    device->setProgramBindingEnabled(false);
    EXPECT_EQ(callsOf([&] { device->useProgram(second); }), GLCalls{});
    EXPECT_EQ(device->program(), first);
    EXPECT_EQ(second->refCount(), 1);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(first->handle()));

    // The reset turns binding back on and unbinds the program, so the next useProgram takes
    // effect.
    device->resetState();
    EXPECT_TRUE(device->programBindingEnabled());
    EXPECT_FALSE(device->program());
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    device->useProgram(second);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(second->handle()));
}

TEST_F(DeviceTest, VertexBufferEnablesOnlyTheAttributesTheProgramDeclares)
{
    Ref<Program> program = linkProgram(kPositionTexcoordVertexShader, kUvFragmentShader);
    ASSERT_TRUE(program);
    const ShaderVariable* position = program->attribute(VertexSemantic::Position);
    const ShaderVariable* texcoord = program->attribute(VertexSemantic::TexCoord);
    ASSERT_TRUE(position && texcoord);
    EXPECT_FALSE(program->hasAttribute(VertexSemantic::Tangent));

    Ref<VertexBuffer> vb = makeRef<VertexBuffer>();
    // Stride 36 covers position floats at bytes 0 to 11, four tangent floats at 12 to 27 and two
    // texture coordinate floats at 28 to 35.
    vb->setStride(36);
    vb->addAttribute(VertexSemantic::Position, 0, 3);
    vb->addAttribute(VertexSemantic::Tangent, 12, 4);
    vb->addAttribute(VertexSemantic::TexCoord, 28, 2);
    vb->generate();

    device->useProgram(program);
    // Locations are converted to doubles to match the recorded call arguments.
    const double pos = position->location;
    const double tex = texcoord->location;
    // Tangent is in the buffer but not in the program, so it gets neither a pointer nor an enable.
    // Offsets 0 and 28 are passed as pointer values.
    EXPECT_EQ(callsOf([&] { device->bindVertexBuffer(vb); }),
              (GLCalls{{"glBindBuffer", {GL_ARRAY_BUFFER, static_cast<double>(vb->name())}},
                     {"glVertexAttribPointer", {pos, 3, GL_FLOAT, GL_FALSE, 36, 0}},
                     {"glEnableVertexAttribArray", {pos}},
                     {"glVertexAttribPointer", {tex, 2, GL_FLOAT, GL_FALSE, 36, 28}},
                     {"glEnableVertexAttribArray", {tex}}}));
    GLint maxAttributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes);
    // Across every attribute slot, only the program's two attributes are enabled.
    for (GLint i = 0; i < maxAttributes; ++i) {
        GLint enabled = 0;
        glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled != 0, i == position->location || i == texcoord->location)
            << "attribute " << i;
    }

    // Changing the program disables the arrays of the previous one.
    Ref<Program> other = linkProgram(kNormalVS, kWhiteFragmentShader);
    ASSERT_TRUE(other);
    // Switching programs disables the two arrays the old program used, and glUseProgramObjectARB
    // is issued last.
    GLCalls change = callsOf([&] { device->useProgram(other); });
    EXPECT_EQ(log->count("glDisableVertexAttribArray"), 2);
    EXPECT_EQ(change.back(),
              (GLCall{"glUseProgramObjectARB", {static_cast<double>(other->handle())}}));
    for (GLint location : {position->location, texcoord->location}) {
        GLint enabled = 1;
        glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED,
                            &enabled);
        EXPECT_EQ(enabled, 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, IndexSizeTwoDrawsShortsAnyOtherSizeInts)
{
    struct Case {
        int32_t size;
        GLenum type;
        int32_t bytes;
    };
    // Size 2 selects 16-bit indices, while 4 and also 1 select 32-bit ones. The final 2 checks the
    // switch back from 32 to 16 bits.
    for (Case c : {Case{2, GL_UNSIGNED_SHORT, 2}, Case{4, GL_UNSIGNED_INT, 4},
                   Case{1, GL_UNSIGNED_INT, 4}, Case{2, GL_UNSIGNED_SHORT, 2}}) {
        Ref<IndexBuffer> ib = makeRef<IndexBuffer>();
        ib->setIndexSize(c.size);
        ib->generate();
        device->bindIndexBuffer(ib);
        EXPECT_EQ(device->indexType(), c.type) << "index size " << c.size;
        EXPECT_EQ(device->indexSize(), c.bytes) << "index size " << c.size;
        EXPECT_EQ(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(ib->name()));
    }
}

TEST_F(DeviceTest, SamplerSetsUnbindThePreviousSetAndBindTheirUnits)
{
    Ref<Texture2D> a = makeTexture(2, 2);
    Ref<Texture2D> b = makeTexture(2, 2);
    Ref<TextureCube> cube = makeRef<TextureCube>();
    cube->create(2, 2, TextureFormat::RGBA);
    Ref<SamplerSet> first = makeRef<SamplerSet>();
    first->add(a, 0);
    first->add(cube, 2);
    Ref<SamplerSet> second = makeRef<SamplerSet>();
    second->add(b, 1);

    const double aName = a->name(), bName = b->name(), cubeName = cube->name();
    // For each unit in the set, the device makes the unit active, enables the texture target for
    // fixed-function texturing, and then binds the texture.
    EXPECT_EQ(callsOf([&] { device->bindSamplerSet(first); }),
              (GLCalls{{"glActiveTexture", {GL_TEXTURE0}},
                     {"glEnable", {GL_TEXTURE_2D}},
                     {"glBindTexture", {GL_TEXTURE_2D, aName}},
                     {"glActiveTexture", {GL_TEXTURE2}},
                     {"glEnable", {GL_TEXTURE_CUBE_MAP}},
                     {"glBindTexture", {GL_TEXTURE_CUBE_MAP, cubeName}}}));
    EXPECT_EQ(a->refCount(), 2) << "the set holds the texture";
    // Binding second first undoes first unit by unit, disabling each target and binding 0, and
    // only then binds its own texture. Unit 1 is not touched by the undo.
    EXPECT_EQ(callsOf([&] { device->bindSamplerSet(second); }),
              (GLCalls{{"glActiveTexture", {GL_TEXTURE0}},
                     {"glDisable", {GL_TEXTURE_2D}},
                     {"glBindTexture", {GL_TEXTURE_2D, 0}},
                     {"glActiveTexture", {GL_TEXTURE2}},
                     {"glDisable", {GL_TEXTURE_CUBE_MAP}},
                     {"glBindTexture", {GL_TEXTURE_CUBE_MAP, 0}},
                     {"glActiveTexture", {GL_TEXTURE1}},
                     {"glEnable", {GL_TEXTURE_2D}},
                     {"glBindTexture", {GL_TEXTURE_2D, bName}}}));
    // The active unit stays at the last one bound, which is unit 1.
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(b->name()));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // Unit 2 is made active to check that its cube target was unbound and disabled.
    glActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_CUBE_MAP), 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
}

TEST_F(DeviceTest, MatrixModeSwitchesOnlyWhenNeeded)
{
    const Matrix4 p = Matrix4::perspective(60.0f, 1.5f, 0.5f, 64.0f);
    const Matrix4 t = Matrix4::translation({1.0f, 2.0f, 3.0f});
    // The expected load carries the address of the matrix the device stores, so the device loads
    // from its own copy. The transpose query at the end matches p.m element by element.
    auto loads = [&](const Matrix4& m) {
        return GLCall{"glLoadTransposeMatrixf",
                      {static_cast<double>(reinterpret_cast<uintptr_t>(m.data()))}};
    };
    EXPECT_EQ(callsOf([&] { device->setModelViewMatrix(t); }),
              GLCalls{loads(device->modelViewMatrix())})
        << "the device starts in model-view mode";
    // Projection needs a mode switch first. Setting it again switches nothing but still reloads,
    // because the matrix itself is not compared.
    EXPECT_EQ(callsOf([&] { device->setProjectionMatrix(p); }),
              (GLCalls{{"glMatrixMode", {GL_PROJECTION}}, loads(device->projectionMatrix())}));
    EXPECT_EQ(callsOf([&] { device->setProjectionMatrix(p); }),
              GLCalls{loads(device->projectionMatrix())});
    // A texture matrix switches mode, then selects the unit, then loads. Unit 1 is left active,
    // which is why the texture matrix query below reads unit 1's.
    EXPECT_EQ(callsOf([&] { device->setTextureMatrix(1, t); }),
              (GLCalls{{"glMatrixMode", {GL_TEXTURE}},
                     {"glActiveTexture", {GL_TEXTURE1}},
                     loads(device->textureMatrix(1))}));

    GLfloat m[16];
    glGetFloatv(GL_TRANSPOSE_PROJECTION_MATRIX, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], p.m[i]);
    glGetFloatv(GL_TEXTURE_MATRIX, m); // column-major: the translation is m[12..14]
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    EXPECT_FLOAT_EQ(m[13], 2.0f);
}

TEST_F(DeviceTest, TextureMatrixIsReloadedOnItsOwnUnitAfterASamplerSetMovedTheActiveUnit)
{
    Ref<SamplerSet> set = makeRef<SamplerSet>();
    set->add(makeTexture(2, 2), 0);
    set->add(makeTexture(2, 2), 1);
    const Matrix4 first = Matrix4::translation({1.0f, 0.0f, 0.0f});
    const Matrix4 second = Matrix4::translation({5.0f, 0.0f, 0.0f});

    device->setTextureMatrix(0, first);
    device->bindSamplerSet(set); // leaves unit 1 active
    // With unit 1 left active by the sampler set, the device must select unit 0 again rather than
    // rely on the unit it chose for the earlier texture matrix. The test fixes the call count at
    // three and requires the unit switch to be the second call.
    GLCalls calls = callsOf([&] { device->setTextureMatrix(0, second); });
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], (GLCall{"glActiveTexture", {GL_TEXTURE0}}));

    GLfloat m[16];
    glActiveTexture(GL_TEXTURE0);
    glGetFloatv(GL_TEXTURE_MATRIX, m); // column-major: the translation is m[12..14]
    EXPECT_FLOAT_EQ(m[12], 5.0f);
    glActiveTexture(GL_TEXTURE1);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.0f) << "unit 1's texture matrix is untouched";
}

TEST_F(DeviceTest, ResetReturnsToTheDefaultsAndKeepsTheFramebuffer)
{
    Ref<Program> program = linkProgram(kPositionTexcoordVertexShader, kUvFragmentShader);
    ASSERT_TRUE(program);
    Ref<Framebuffer> fb = makeFramebuffer(8, 8);
    Ref<VertexBuffer> vb = makeRef<VertexBuffer>();
    vb->setStride(12);
    vb->addAttribute(VertexSemantic::Position, 0, 3);
    vb->generate();
    Ref<IndexBuffer> ib = makeRef<IndexBuffer>();
    ib->setIndexSize(4);
    ib->generate();
    Ref<Texture2D> texture = makeTexture(2, 2);
    Ref<SamplerSet> set = makeRef<SamplerSet>();
    set->add(texture, 3);

    device->bindFramebuffer(fb);
    device->useProgram(program);
    device->bindVertexBuffer(vb);
    device->bindIndexBuffer(ib);
    device->bindSamplerSet(set);
    // Every kind of state the device tracks is moved off its default before the reset, including
    // program binding, which is disabled.
    device->applyBlendState(BlendState::multiplicative());
    DepthStencilState depth;
    depth.depthTest = true;
    device->applyDepthStencilState(depth);
    RasterState raster;
    raster.cullEnabled = false;
    device->applyRasterState(raster);
    device->setProjectionMatrix(Matrix4::perspective(60.0f, 1.0f, 1.0f, 10.0f));
    device->setModelViewMatrix(Matrix4::translation({0.0f, 0.0f, -4.0f}));
    device->setProgramBindingEnabled(false);

    // The reset starts by disabling blending, ends with glColorMaterial, and never rebinds the
    // framebuffer.
    const GLCalls calls = callsOf([&] { device->resetState(); });
    EXPECT_EQ(calls.front(), (GLCall{"glDisable", {GL_BLEND}}));
    EXPECT_EQ(calls.back(),
              (GLCall{"glColorMaterial", {GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE}}));
    EXPECT_EQ(log->count("glBindFramebuffer"), 0);

    EXPECT_EQ(device->framebuffer(), fb);
    // Program, buffers and sampler set are dropped from the cache, and the device's references to
    // them are released.
    EXPECT_FALSE(device->program() || device->vertexBuffer() || device->indexBuffer()
                 || device->samplerSet());
    EXPECT_EQ(program->refCount(), 1);
    EXPECT_EQ(texture->refCount(), 2) << "held by the test and the set, not by the device";
    EXPECT_EQ(device->indexType(), static_cast<GLenum>(GL_UNSIGNED_INT))
        << "the index type stays";
    EXPECT_TRUE(device->programBindingEnabled());
    EXPECT_EQ(device->matrixMode(), Device::ModelViewMode);

    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(fb->name()));
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    // The active unit stays at 3, where unbinding the set's only unit left it, and that unit's 2D
    // target is unbound and disabled.
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // Culling and colour material are both back on, the values the reset applies.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
    GLfloat m[16];
    // This is an identity check: i % 5 == 0 holds for 0, 5, 10 and 15, the diagonal of a 4x4
    // matrix.
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
    // The translation of -4 along z would sit in element 14; the reset loaded 0 there.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[14], 0.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
