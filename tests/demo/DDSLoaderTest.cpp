/*
 * Tests DDS reading at two levels: parseDDS on bytes that makeDds builds from a DdsFixture, and
 * DDSLoader reading files through a GL context whose calls are logged. The parse tests compare
 * each header field and the data after the 128-byte prefix with what the fixture asked for. They
 * also check that every malformed file fails with an empty image and an error naming the fault.
 * The loader tests count logged uploads, read back filters, level widths and face bytes, and check
 * the single line printed for a refused file.
 */
#include "formats/DDSLoader.h"
#include "support/ContentFixtures.h"
#include "support/GLCallLog.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace corvane;
using namespace orvo;
using namespace orvo::test;

namespace {

using Bytes = std::vector<uint8_t>;

// The cases below use 0x200 as the cube bit and 0xFC00 as all six face flags, which parse to a
// face mask of 0x3F; the face flags alone leave the image 2-D.
constexpr uint32_t kCubeAllFaces = 0x200 | 0xFC00;

// Stepping by 7 gives neighbouring bytes different values, so a slice read from the wrong offset
// fails the comparison; values wrap modulo 256, e.g. first 0, i 37 gives 259, stored as 3.
Bytes numbered(size_t size, uint8_t first = 0)
{
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(first + i * 7);
    return out;
}

// The pixel data is sized exactly for the whole level chain of every face. DXT1 blocks are 8 bytes
// and the other formats 16. A zero side is sized as 1, which matches the "zero sides read as 1"
// case.
DdsFixture dds(const char* fourCC, uint32_t width, uint32_t height, uint32_t mipCount,
               uint32_t caps2 = 0, size_t faces = 1)
{
    DdsFixture f;
    std::snprintf(f.fourCC, sizeof f.fourCC, "%s", fourCC);
    f.width = width;
    f.height = height;
    f.mipCount = mipCount;
    f.caps2 = caps2;
    // Any fourCC other than "DXT1" gets 16-byte blocks, so "DXT2", "ATI2" and an empty code still
    // get data of a plausible size and are refused only for their format.
    const size_t block = std::string(fourCC) == "DXT1" ? 8 : 16;
    f.data =
        numbered(faces * dxtChainBytes(width ? width : 1, height ? height : 1, mipCount, block));
    return f;
}

} // namespace

TEST(DDSParse, ReadsTheFormatFacesAndLevelsOfTheHeader)
{
    struct Case {
        const char* what;
        DdsFixture file;
        TextureFormat format;
        int32_t components;
        int32_t width, height, mipCount;
        uint32_t faceMask;
        // The expected count of image bytes, which must equal the bytes right after the 128-byte
        // prefix: for DXT1 8×4 with one level that is two 4×4 blocks of 8 bytes, 16.
        size_t dataBytes;
    } cases[] = {
        {"DXT1", dds("DXT1", 8, 4, 1), TextureFormat::DXT1, 3, 8, 4, 1, 0, 16},
        {"DXT3", dds("DXT3", 8, 4, 0), TextureFormat::DXT3, 4, 8, 4, 0, 0, 32},
        {"DXT5 with 9 levels", dds("DXT5", 256, 256, 9), TextureFormat::DXT5, 4, 256, 256, 9, 0,
         dxtChainBytes(256, 256, 9, 16)},
        {"zero sides read as 1", dds("DXT5", 0, 0, 1), TextureFormat::DXT5, 4, 1, 1, 1, 0, 16},
        {"cube with six faces", dds("DXT1", 8, 8, 4, kCubeAllFaces, 6), TextureFormat::DXT1, 3, 8,
         8, 4, 0x3F, 6 * dxtChainBytes(8, 8, 4, 8)},
        {"cube with +X and -X", dds("DXT5", 4, 4, 1, 0x200 | 0x400 | 0x800, 2), TextureFormat::DXT5,
         4, 4, 4, 1, 0x03, 32},
        {"face flags without the cube bit: 2-D", dds("DXT5", 4, 4, 1, 0xFC00), TextureFormat::DXT5,
         4, 4, 4, 1, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = makeDds(c.file);
        DDSImage image;
        std::string error;
        ASSERT_TRUE(parseDDS(file.data(), file.size(), image, &error)) << error;
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.components, c.components);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.mipCount, c.mipCount);
        EXPECT_EQ(image.faceMask, c.faceMask);
        // Comparing with a slice of the written file, not with c.file.data, also checks that the
        // parser starts reading exactly at byte 128.
        EXPECT_EQ(image.data,
                  Bytes(file.begin() + 128, file.begin() + 128 + static_cast<long>(c.dataBytes)));
    }
}

TEST(DDSParse, RefusesWhatItCannotUpload)
{
    auto withHeader = [](DdsFixture f, void (*change)(DdsFixture&)) {
        change(f);
        return makeDds(f);
    };
    auto cut = [](DdsFixture f, size_t missing) {
        f.data.resize(f.data.size() - missing);
        return makeDds(f);
    };
    const DdsFixture small = dds("DXT5", 4, 4, 1);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* mentions;
    } cases[] = {
        {"empty", {}, "magic"},
        {"another magic",
         [&] {
             Bytes b = makeDds(small);
             b[3] = '_';
             return b;
         }(),
         "magic"},
        {"cut inside the header",
         [&] {
             Bytes b = makeDds(small);
             b.resize(100);
             return b;
         }(),
         "header"},
        {"header size 0", withHeader(small, [](DdsFixture& f) { f.headerSize = 0; }),
         "header size 0"},
        {"DXT2", makeDds(dds("DXT2", 4, 4, 1)), "\"DXT2\" is not supported"},
        {"ATI2", makeDds(dds("ATI2", 4, 4, 1)), "\"ATI2\""},
        {"no FourCC", withHeader(small, [](DdsFixture& f) { f.fourCC[0] = 0; }), "not supported"},
        {"one byte short of level 0", cut(small, 1), "need 16"},
        {"no image data", cut(small, 16), "holds 0 bytes"},
        {"one byte short of the last level", cut(dds("DXT5", 256, 256, 9), 1), "levels need"},
        {"one face short", cut(dds("DXT1", 8, 8, 1, kCubeAllFaces, 6), 8), "levels need"},
        {"more levels than the image has", makeDds(dds("DXT5", 256, 256, 10)), "only 9"},
        {"an absurd level count", withHeader(small, [](DdsFixture& f) { f.mipCount = 0xFFFFFFFF; }),
         "only 3"},
        {"too wide", withHeader(small, [](DdsFixture& f) { f.width = 16385; }), "larger than"},
        {"too high", withHeader(small, [](DdsFixture& f) { f.height = 0x80000000; }),
         "larger than"},
        {"cube faces not square", makeDds(dds("DXT5", 8, 4, 1, kCubeAllFaces, 6)), "not square"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DDSImage image;
        std::string error;
        EXPECT_FALSE(parseDDS(c.bytes.data(), c.bytes.size(), image, &error));
        // A refused parse must leave the image's data empty, not partly filled.
        EXPECT_TRUE(image.data.empty());
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    // Bytes after the last level are not needed and not kept.
    DdsFixture longer = small;
    // The data grows from 16 to 100 bytes; only the 16 that the single 4×4 DXT5 level needs may be
    // kept.
    longer.data.resize(100, 0xEE);
    const Bytes file = makeDds(longer);
    DDSImage image;
    EXPECT_TRUE(parseDDS(file.data(), file.size(), image, nullptr));
    EXPECT_EQ(image.data.size(), 16u);
}

class DDSLoaderTest : public GLCallTest {
protected:
    TempDir dir{"dds_loader"};
    DDSLoader loader;

    // Writes the fixture to the scratch directory so that the loader goes through its file path.
    Ref<Texture> load(const DdsFixture& f, const std::string& name = "t.dds")
    {
        writeFile(dir.file(name), makeDds(f));
        return loader.loadFromFile(dir.file(name));
    }

    // Reads a parameter of whatever texture is bound to target, so the caller must bind the
    // texture first.
    static GLint parameter(GLenum target, GLenum pname)
    {
        GLint v = 0;
        glGetTexParameteriv(target, pname, &v);
        return v;
    }
};

TEST_F(DDSLoaderTest, MipmappedFilesMinifyTrilinearlySingleLevelsLinearly)
{
    struct Case {
        uint32_t mipCount;
        TextureFilter minFilter;
        GLint glMinFilter;
        int uploads;
    } cases[] = {
        {9, TextureFilter::LinearMipmapLinear, GL_LINEAR_MIPMAP_LINEAR, 9},
        {1, TextureFilter::Linear, GL_LINEAR, 1},
        {0, TextureFilter::Linear, GL_LINEAR, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mipCount);
        log->clear();
        Ref<Texture2D> texture = dynamicRefCast<Texture2D>(load(dds("DXT5", 256, 256, c.mipCount)));
        ASSERT_TRUE(texture) << loader.lastError();
        EXPECT_EQ(texture->format(), TextureFormat::DXT5);
        EXPECT_EQ(texture->width(), 256);
        EXPECT_EQ(log->count("glCompressedTexImage2D"), c.uploads);
        EXPECT_EQ(log->count("glTexImage2D"), 0);
        EXPECT_EQ(texture->samplerParams().minFilter, c.minFilter);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        // Loading must restore binding 0, so texture state is not left bound for later GL calls.
        EXPECT_EQ(bound, 0) << "left unbound";
        texture->bind();
        EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), c.glMinFilter);
        GLint lastWidth = 0;
        // The last uploaded level must be the 1×1 end of the chain for 9 levels: 256 >> 8 = 1.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, c.uploads - 1, GL_TEXTURE_WIDTH, &lastWidth);
        EXPECT_EQ(lastWidth, 256 >> (c.uploads - 1));
        texture->unbind();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DDSLoaderTest, CubeFacesUploadInDDSOrder)
{
    // Six 4×4 DXT1 faces of one block each, every face's block different.
    DdsFixture f = dds("DXT1", 4, 4, 1, kCubeAllFaces, 6);
    Ref<TextureCube> cube = dynamicRefCast<TextureCube>(load(f));
    ASSERT_TRUE(cube) << loader.lastError();
    const GLenum order[] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                            GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                            GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    const std::vector<GLCall> uploads = log->callsTo("glCompressedTexImage2D");
    ASSERT_EQ(uploads.size(), 6u);
    cube->bind();
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(uploads[i].args[0], order[i]);
        Bytes back(8);
        glGetCompressedTexImage(order[i], 0, back.data());
        // Each face is one 8-byte DXT1 block, so face i must read back as bytes 8i to 8i + 8 of
        // the fixture data.
        EXPECT_EQ(back, Bytes(f.data.begin() + static_cast<long>(8 * i),
                              f.data.begin() + static_cast<long>(8 * (i + 1))));
    }
    EXPECT_EQ(parameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    cube->unbind();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DDSLoaderTest, ReadsFilesAndStreamsNotMemoryAndReportsFailures)
{
    const Bytes file = makeDds(dds("DXT3", 8, 8, 2));
    std::istringstream stream(std::string(file.begin(), file.end()));
    EXPECT_TRUE(dynamicRefCast<Texture2D>(loader.loadFromStream(stream)));
    // The loader reads files and streams but not memory, so the call must fail even on this valid
    // file.
    EXPECT_FALSE(loader.loadFromMemory(file.data(), file.size()));

    DdsFixture shortFile = dds("DXT5", 16, 16, 3);
    // Removing 16 bytes drops the last 4×4 level: 256 + 64 + 16 = 336 bytes are needed for 16×16
    // DXT5 with 3 levels.
    shortFile.data.resize(shortFile.data.size() - 16);
    for (const std::string& name : {std::string("short.dds"), std::string("missing.dds")}) {
        SCOPED_TRACE(name);
        if (name == "short.dds")
            writeFile(dir.file(name), makeDds(shortFile));
        log->clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loader.loadFromFile(dir.file(name)));
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log->count("glGenTextures"), 0) << "no texture is made for a refused file";
        // The printed line must be exactly lastError with the "orvo: " prefix and one newline, and
        // the error must begin with the file's path and ": ".
        EXPECT_EQ(printed, "orvo: " + loader.lastError() + "\n");
        EXPECT_EQ(loader.lastError().rfind(dir.file(name) + ": ", 0), 0u) << loader.lastError();
    }
    EXPECT_TRUE(loader.accepts("sky.dds"));
    EXPECT_TRUE(loader.accepts("sky.DDS"));
    // Only an all-lowercase or all-uppercase extension is accepted; mixed case is refused.
    EXPECT_FALSE(loader.accepts("sky.Dds"));
}
