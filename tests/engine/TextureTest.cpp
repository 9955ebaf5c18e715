/*
 * Exercises the texture, renderbuffer and framebuffer wrappers against a live GL context while a
 * call log records GL calls. Tests can therefore check both the resulting GL state and exactly
 * which calls produced it. Each test clears the log right before the step it measures, so setup
 * calls made by create or bind are not counted. Textures are bound before they are queried or
 * uploaded. Tests finish by checking glGetError, so a stray invalid call fails the test.
 */
#include "core/LeakCheckPause.h"
#include "gpu/Framebuffer.h"
#include "gpu/Mipmaps.h"
#include "gpu/Texture.h"
#include "support/GLCallLog.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace corvane;
using namespace orvo::test;

namespace {

// Fixture that adds two read-back helpers. Each returns 0 if the query writes nothing.
class TextureTest : public GLCallTest {
protected:
    // Reads a parameter of whatever texture is bound to target, so the caller must bind first.
    static GLint parameter(GLenum target, GLenum pname)
    {
        GLint v = 0;
        glGetTexParameteriv(target, pname, &v);
        return v;
    }

    // Reads a per-level parameter, needed for sizes and formats because GL keeps those per mip
    // level.
    static GLint levelParameter(GLenum target, GLint level, GLenum pname)
    {
        GLint v = 0;
        glGetTexLevelParameteriv(target, level, pname, &v);
        return v;
    }
};

// Creates a 2-D texture through create, which allocates level 0 for uncompressed formats only, as
// a later test shows.
Ref<Texture2D> makeTexture(int width, int height, TextureFormat format)
{
    Ref<Texture2D> t = makeRef<Texture2D>();
    t->create(width, height, format);
    return t;
}

TEST_F(TextureTest, NewTextureMirrorsItsSamplerStateAndSkipsRedundantParameters)
{
    Ref<Texture2D> t = makeTexture(4, 4, TextureFormat::RGBA);
    EXPECT_NE(t->name(), 0u);
    EXPECT_EQ(t->samplerParams().minFilter, TextureFilter::Linear);
    EXPECT_EQ(t->samplerParams().magFilter, TextureFilter::Linear);

    t->bind();
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    // Passing the current params back changes no field, yet the compare mode is still sent.
    log->clear();
    t->setSamplerParams(t->samplerParams());
    EXPECT_EQ(log->calls(),
              (GLCalls{{"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE}}}))
        << "only the compare mode is sent again";

    // Changing two fields sends exactly those two, min filter before wrap T, followed by the
    // compare mode.
    SamplerParams p = t->samplerParams();
    p.wrapT = TextureWrap::ClampToEdge;
    p.minFilter = TextureFilter::LinearMipmapLinear;
    log->clear();
    t->setSamplerParams(p);
    EXPECT_EQ(log->calls(),
              (GLCalls{{"glTexParameteri",
                      {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR}},
                     {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}},
                     {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE}}}));
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
    t->unbind();
    // unbind leaves GL_TEXTURE_2D disabled as a fixed-function enable.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The integer depth formats turn comparison on by default. The float depth formats and every 1-D
// texture leave it off.
TEST_F(TextureTest, FormatsAllocateLevelZeroAndDepthFormatsCompare)
{
    struct Case {
        TextureFormat format;
        GLenum internalFormat;
        bool compare;
    };
    // Green and Blue are left out: GL has no such internal formats.
    const Case cases[] = {
        {TextureFormat::Red, GL_RED, false},
        {TextureFormat::Alpha, GL_ALPHA, false},
        {TextureFormat::Luminance, GL_LUMINANCE, false},
        {TextureFormat::Intensity, GL_INTENSITY, false},
        {TextureFormat::LuminanceAlpha, GL_LUMINANCE_ALPHA, false},
        {TextureFormat::RGB, GL_RGB, false},
        {TextureFormat::RGBA, GL_RGBA, false},
        {TextureFormat::Depth16, GL_DEPTH_COMPONENT16, true},
        {TextureFormat::Depth24, GL_DEPTH_COMPONENT24, true},
        {TextureFormat::Depth32, GL_DEPTH_COMPONENT32, true},
        {TextureFormat::Depth24Stencil8, GL_DEPTH24_STENCIL8, true},
        {TextureFormat::Luminance16F, GL_LUMINANCE16F_ARB, false},
        {TextureFormat::Luminance32F, GL_LUMINANCE32F_ARB, false},
        {TextureFormat::Depth32F, GL_DEPTH_COMPONENT32F, false},
        {TextureFormat::RGBA16F, GL_RGBA16F_ARB, false},
        {TextureFormat::RGBA32F, GL_RGBA32F_ARB, false},
        {TextureFormat::Depth32FStencil8, GL_DEPTH32F_STENCIL8, false},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags each failure with the format's enum value.
        SCOPED_TRACE(static_cast<int>(c.format));
        Ref<Texture2D> t = makeTexture(8, 4, c.format);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(t->samplerParams().compare, c.compare);
        t->bind();
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT),
                  static_cast<GLint>(c.internalFormat));
        // A width of 8 confirms that level 0 was allocated at the requested size.
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 8);
        EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE),
                  c.compare ? GL_COMPARE_R_TO_TEXTURE : GL_NONE);
        t->unbind();

        Ref<Texture1D> line = makeRef<Texture1D>();
        line->create(16, c.format);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_FALSE(line->samplerParams().compare);
    }
}

// Compressed formats get a GL name and sampler parameters but no storage. Their levels come only
// from uploadCompressed.
TEST_F(TextureTest, CompressedFormatsAllocateNothing)
{
    log->clear();
    Ref<Texture2D> t = makeTexture(16, 16, TextureFormat::DXT5);
    Ref<TextureCube> cube = makeRef<TextureCube>();
    cube->create(16, 16, TextureFormat::DXT1);
    EXPECT_NE(t->name(), 0u);
    EXPECT_NE(cube->name(), 0u);
    EXPECT_EQ(log->count("glTexImage2D"), 0);
    EXPECT_EQ(log->count("glTexParameteri"), 2 + 5)
        << "the 2-D texture sets min filter and compare mode, the cube also its three wraps";
    t->bind();
    // A width of 0 at level 0 shows that no image was allocated.
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 0);
    t->unbind();

    log->clear();
    Ref<TextureCube> rgba = makeRef<TextureCube>();
    rgba->create(4, 4, TextureFormat::RGBA);
    // The second allocation targets +Y, while GL's enum order puts −X second, so the engine's face
    // order differs from GL's.
    EXPECT_EQ(log->callsTo("glTexImage2D").size(), 6u);
    EXPECT_EQ(log->callsTo("glTexImage2D")[1].args[0], GL_TEXTURE_CUBE_MAP_POSITIVE_Y)
        << "uncompressed faces are allocated in the engine's face order";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, CompressedLevelsShrinkToOneTexelAndConsumeTheirBlocks)
{
    Ref<Texture2D> t = makeTexture(7, 5, TextureFormat::DXT1);
    std::vector<uint8_t> data(64, 0x55);
    t->bind();
    log->clear();
    // Levels halve and round down, 7×5 to 3×2 to 1×1. DXT1 takes 8 bytes per 4×4 block, so level 0
    // is 2×2 blocks (32 bytes) and each later level is one block (8 bytes), 48 in all. The return
    // value is the number of bytes consumed.
    EXPECT_EQ(t->uploadCompressed(3, data.data(), data.size()), 48u);
    // The data pointer is logged as a number, so offsets into data appear as base plus a byte
    // count.
    const double base = static_cast<double>(reinterpret_cast<uintptr_t>(data.data()));
    const GLenum dxt1 = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    EXPECT_EQ(log->calls(),
              (GLCalls{{"glCompressedTexImage2D", {GL_TEXTURE_2D, 0, dxt1, 7, 5, 0, 32, base}},
                     {"glCompressedTexImage2D", {GL_TEXTURE_2D, 1, dxt1, 3, 2, 0, 8, base + 32}},
                     {"glCompressedTexImage2D", {GL_TEXTURE_2D, 2, dxt1, 1, 1, 0, 8, base + 40}}}));
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH), 3);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 2, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), 8);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A level count of 0 counts as one level.
    EXPECT_EQ(t->uploadCompressed(0, data.data(), data.size()), 32u);
    // Data that ends inside a level stops the chain before that level.
    log->clear();
    // 47 bytes cover levels 0 and 1 (40 bytes) but not all of level 2, so only two levels are
    // uploaded.
    EXPECT_EQ(t->uploadCompressed(3, data.data(), 47), 40u);
    EXPECT_EQ(log->count("glCompressedTexImage2D"), 2);
    // 31 bytes fall short of level 0's 32, so nothing is uploaded and 0 is returned.
    EXPECT_EQ(t->uploadCompressed(1, data.data(), 31), 0u);
    t->unbind();
}

TEST_F(TextureTest, CubeFacesUploadInDdsOrderAndMaskedOutFacesAreAllocatedEmpty)
{
    // 8×8 DXT5 with two levels: 64 + 16 bytes per face, each face its own byte.
    Ref<TextureCube> cube = makeRef<TextureCube>();
    cube->create(8, 8, TextureFormat::DXT5);
    // DXT5 takes 16 bytes per 4×4 block. Level 0 at 8×8 is 2×2 blocks (64 bytes) and level 1 at
    // 4×4 is one block (16 bytes).
    std::vector<uint8_t> data(6 * 80);
    // The bytes of face k hold k+1, so a read-back shows which block of data reached which face.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i / 80 + 1);
    cube->bind();
    log->clear();
    // Mask bits 0 and 1 select the first two faces in data order. Only those consume data, 2 × 80
    // = 160 bytes, while the other four faces are allocated as empty RGBA levels.
    EXPECT_EQ(cube->uploadCompressed(0b000011, 2, data.data(), data.size()), 160u);

    const GLCalls calls = log->calls();
    // Two levels for each of six faces: 4 compressed uploads plus 8 empty allocations.
    ASSERT_EQ(calls.size(), 4u + 8u);
    const double targets[] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                              GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                              GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    for (size_t i = 0; i < calls.size(); ++i) {
        const size_t face = i / 2;
        const double level = static_cast<double>(i % 2);
        // Calls come in pairs per face, level 0 then level 1, with faces in the targets order.
        EXPECT_EQ(calls[i].name, face < 2 ? "glCompressedTexImage2D" : "glTexImage2D");
        EXPECT_EQ(calls[i].args[0], targets[face]) << "call " << i;
        EXPECT_EQ(calls[i].args[1], level) << "call " << i;
        if (face >= 2) {
            EXPECT_EQ(calls[i].args[2], GL_RGBA);
        }
    }

    // The data offset runs on across levels and faces.
    const double base = static_cast<double>(reinterpret_cast<uintptr_t>(data.data()));
    // Face 0 level 1 starts at 64, face 1 level 0 at 80, and face 1 level 1 at 80 + 64 = 144.
    EXPECT_EQ(calls[1].args[7], base + 64);
    EXPECT_EQ(calls[2].args[7], base + 80);
    EXPECT_EQ(calls[3].args[7], base + 144);
    std::vector<uint8_t> back(64);
    glGetCompressedTexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_X, 0, back.data());
    EXPECT_EQ(back[0], 2) << "−X comes second in the data";
    // Level 1 of a masked-out face still has width 4, half of 8.
    EXPECT_EQ(levelParameter(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 1, GL_TEXTURE_WIDTH), 4);
    cube->unbind();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, RowsOfAnyWidthUploadTightlyPacked)
{
    // 3 RGB texels make 9-byte rows, which GL's default alignment of 4 would misread.
    const std::vector<uint8_t> pixels = {1,  2,  3,  4,  5,  6,  7,  8,  9,
                                         10, 11, 12, 13, 14, 15, 16, 17, 18};
    Ref<Texture2D> t = makeTexture(3, 2, TextureFormat::RGB);
    t->bind();
    t->upload(pixels.data());
    std::vector<uint8_t> back(pixels.size());
    // The pack alignment is 1 only for this read-back, so the 9-byte rows come back unpadded. It
    // is then set back to 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(back, pixels);
    t->unbind();

    GLint alignment = 0;
    // upload must leave the default unpack alignment of 4 in place for later uploads.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4) << "the unpack alignment is put back";

    Ref<Texture1D> line = makeRef<Texture1D>();
    line->create(3, TextureFormat::RGB);
    line->bind();
    line->upload(pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // A 3-texel 1-D texture holds only the first 9 bytes, so only those are compared.
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 9, pixels.begin()));
    line->unbind();
}

// Releasing the last Ref deletes the GL object, which glIsTexture and glIsRenderbuffer then no
// longer report. A renderbuffer created from a size alone gets Depth24.
TEST_F(TextureTest, DestroyingTexturesDeletesTheirGLObjects)
{
    Ref<Texture2D> t = makeTexture(2, 2, TextureFormat::RGBA);
    Ref<RenderBuffer> rb = makeRef<RenderBuffer>();
    rb->create(4, 4);
    const GLuint texture = t->name();
    const GLuint renderbuffer = rb->name();
    EXPECT_EQ(rb->format(), TextureFormat::Depth24);
    EXPECT_TRUE(glIsRenderbuffer(renderbuffer));
    t.reset();
    rb.reset();
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsRenderbuffer(renderbuffer));
}

TEST_F(TextureTest, FramebufferDrawBuffersFollowTheColourSlotsInUse)
{
    Ref<Texture2D> colour0 = makeTexture(8, 8, TextureFormat::RGBA);
    Ref<TextureCube> colour2 = makeRef<TextureCube>();
    colour2->create(8, 8, TextureFormat::RGBA);
    Ref<RenderBuffer> depth = makeRef<RenderBuffer>();
    depth->create(8, 8);

    Ref<Framebuffer> fb = makeRef<Framebuffer>();
    fb->attach(0, colour0);
    fb->attach(2, colour2, 0, static_cast<int32_t>(CubeFace::NegativeY));
    // Slot 4 with a renderbuffer is attached as GL_DEPTH_ATTACHMENT, as the log check below shows.
    fb->attach(4, depth);
    fb->setSize(8, 8);
    log->clear();
    ASSERT_TRUE(fb->create());
    EXPECT_NE(fb->name(), 0u);
    // Only slots with colour attachments get draw buffers, in slot order and with no entry for the
    // empty slot 1.
    ASSERT_EQ(fb->drawBufferCount(), 2);
    EXPECT_EQ(fb->drawBuffers()[0], static_cast<GLenum>(GL_COLOR_ATTACHMENT0));
    EXPECT_EQ(fb->drawBuffers()[1], static_cast<GLenum>(GL_COLOR_ATTACHMENT2));
    EXPECT_EQ(log->callsTo("glFramebufferTexture2D"),
              (GLCalls{{"glFramebufferTexture2D",
                      {GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                       static_cast<double>(colour0->name()), 0}},
                     {"glFramebufferTexture2D",
                      {GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                       static_cast<double>(colour2->name()), 0}}}));
    EXPECT_EQ(log->callsTo("glFramebufferRenderbuffer"),
              (GLCalls{{"glFramebufferRenderbuffer",
                      {GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                       static_cast<double>(depth->name())}}}));
    // The framebuffer holds its own reference to each attached texture, so colour0's count is 2.
    EXPECT_EQ(colour0->refCount(), 2);

    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "create leaves no framebuffer bound";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, IncompleteFramebufferFailsAndDeletesItsGLObject)
{
    struct Case {
        const char* what;
        Ref<Texture> texture;
        int32_t slot;
    };
    // The compressed texture has no level-0 storage, and a depth format cannot back a colour
    // attachment, so each case leaves the framebuffer incomplete.
    const Case cases[] = {
        {"no attachment at all", nullptr, 0},
        {"a compressed texture without storage", makeTexture(8, 8, TextureFormat::DXT5), 0},
        {"a depth texture on a colour point", makeTexture(8, 8, TextureFormat::Depth24), 1},
    };
    for (const Case& c : cases) {
        Ref<Framebuffer> fb = makeRef<Framebuffer>();
        if (c.texture)
            fb->attach(c.slot, c.texture);
        fb->setSize(8, 8);
        log->clear();
        EXPECT_FALSE(fb->create()) << c.what;
        EXPECT_EQ(fb->name(), 0u) << c.what;
        EXPECT_EQ(fb->drawBufferCount(), 0) << c.what;
        // A failed create deletes its GL framebuffer exactly once, and resets its name and draw
        // buffers while keeping its attachments.
        EXPECT_EQ(log->count("glDeleteFramebuffers"), 1) << c.what;
        if (c.texture) {
            EXPECT_EQ(fb->attachment(c.slot).texture, c.texture) << "attachments are kept";
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The driver keeps part of the first mipmap generation of a context for
// good; in a sanitized build that must not count as a leak of ours.
TEST_F(TextureTest, GeneratedMipmapsAverageLevelZeroAndLeaveNoLeak)
{
    // Every byte is 200, so any average over level 0 is also 200, and checking the first and last
    // bytes of level 1 is enough.
    const std::vector<uint8_t> pixels(16 * 8 * 4, 200);
    Ref<Texture2D> t = makeTexture(16, 8, TextureFormat::RGBA);
    t->bind();
    t->upload(pixels.data());
    generateBoundMipmaps(GL_TEXTURE_2D);
    // Level 1 of a 16×8 texture is 8×4, hence 8 × 4 × 4 bytes of RGBA.
    std::vector<uint8_t> level1(8 * 4 * 4, 0);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
    t->unbind();
    EXPECT_EQ(level1.front(), 200);
    EXPECT_EQ(level1.back(), 200);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
#ifdef CORVANE_LEAK_CHECK
    // A recoverable leak check returns nonzero instead of ending the process, so the failure is
    // reported against this test.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak report is above";
#endif
}

} // namespace
