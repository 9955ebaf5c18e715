/*
 * Tests the PNG and JPEG decoders and the loaders built on them. The decoder tests encode small
 * files in memory, run decodePNG or decodeJPEG into a DecodedImage and compare width, height,
 * texture format and pixel bytes, which come back bottom row first, or check that a refused file
 * yields an error naming the cause. The loader tests write files into a temporary directory and
 * check the textures made: one-row images become Texture1D and others Texture2D, failures create
 * no texture and print one line, and each loader matches its own extensions.
 */
#include "loaders/ImageLoader.h"
#include "loaders/JPEGLoader.h"
#include "loaders/PNGLoader.h"
#include "support/ContentFixtures.h"
#include "support/GLCallLog.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

using namespace corvane;
using namespace orvo::test;

namespace {

using Bytes = std::vector<uint8_t>;

// Rows of a picture, top row first, each row given as its bytes.
Bytes rows(std::initializer_list<Bytes> list)
{
    Bytes out;
    for (const Bytes& row : list)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

// A picture whose every byte differs from its neighbours.
Bytes pattern(size_t size, unsigned seed)
{
    // Byte i is (37·i + 101·seed + 13·(i / 32)) mod 256; stepping i adds 37, or 50 when i crosses
    // a multiple of 32, and neither is a multiple of 256, so adjacent bytes always differ.
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>((i * 37 + seed * 101 + (i >> 5) * 13) & 0xFF);
    return out;
}

// Rows of a packed image in reverse order: what a top-first picture looks
// like bottom row first.
Bytes flipRows(const Bytes& pixels, size_t rowBytes)
{
    // The counter runs from the row count down to 0 through row-- > 0, so the unsigned index never
    // wraps; six bytes with rowBytes 3 give bytes 3..5 then 0..2. A trailing partial row is
    // dropped.
    Bytes out;
    for (size_t row = pixels.size() / rowBytes; row-- > 0;)
        out.insert(out.end(), pixels.begin() + static_cast<long>(row * rowBytes),
                   pixels.begin() + static_cast<long>((row + 1) * rowBytes));
    return out;
}

std::string decodeError(ImageDecoder decode, const Bytes& bytes)
{
    // Requires the decode to fail and leave no pixels, then hands back the error text for the
    // caller's substring checks.
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(decode(bytes.data(), bytes.size(), image, &error));
    EXPECT_TRUE(image.pixels.empty());
    return error;
}

} // namespace

TEST(PNGDecode, FormatFollowsTheColourTypeAfterExpansionBottomRowFirst)
{
    struct Case {
        const char* what;
        PngFixture png;
        TextureFormat format;
        Bytes pixels; // bottom row first
    };
    PngFixture rgb =
        pngImage(2, 2, PNG_COLOR_TYPE_RGB, 8, rows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}));
    // Sixteen-bit samples are big-endian byte pairs, and only the high byte of each is kept: 0xAB
    // 0xCD becomes 0xAB.
    PngFixture rgba16 =
        pngImage(2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 16,
                 rows({{0xAB, 0xCD, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0, 1, 0, 2, 0, 3, 0, 4},
                       {0x80, 0x7F, 0x01, 0xFF, 0xFE, 0x01, 0x00, 0x00, 9, 9, 8, 8, 7, 7, 6, 6}}));
    PngFixture paletted = pngImage(2, 2, PNG_COLOR_TYPE_PALETTE, 8, rows({{0, 1}, {2, 0}}));
    paletted.paletteRGB = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // At four bits per index and two pixels per row, 0x01 holds indices 0 and 1 and 0x20 holds 2
    // and 0; alpha entries 0 and 128 cover palette entries 0 and 1.
    PngFixture palettedAlpha = pngImage(2, 2, PNG_COLOR_TYPE_PALETTE, 4, rows({{0x01}, {0x20}}));
    palettedAlpha.paletteRGB = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    palettedAlpha.paletteAlpha = {0, 128}; // entry 2 has none: opaque
    PngFixture grey = pngImage(2, 2, PNG_COLOR_TYPE_GRAY, 8, rows({{0, 100}, {200, 255}}));
    // One bit per pixel, four pixels per row: 0xA0 is 1010 and 0x50 is 0101, and each bit expands
    // to 255 or 0.
    PngFixture grey1 = pngImage(4, 2, PNG_COLOR_TYPE_GRAY, 1, rows({{0xA0}, {0x50}}));
    // Grey 7 is the transparent value, so it decodes with alpha 0 and every other grey with 255.
    PngFixture greyKey = pngImage(2, 2, PNG_COLOR_TYPE_GRAY, 8, rows({{7, 100}, {7, 255}}));
    greyKey.transparentGrey = 7;
    PngFixture greyAlpha =
        pngImage(2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, rows({{1, 2, 3, 4}, {5, 6, 7, 8}}));

    // Expected bytes are bottom row first: for RGB the second given row, 7..12, comes before 1..6,
    // and paletted rows {0,1},{2,0} expand to entries 2, 0, 0, 1.
    const Case cases[] = {
        {"RGB", rgb, TextureFormat::RGB, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
        {"16-bit RGBA, cut to the high bytes",
         rgba16,
         TextureFormat::RGBA,
         {0x80, 0x01, 0xFE, 0x00, 9, 8, 7, 6, 0xAB, 0x12, 0x56, 0xFF, 0, 0, 0, 0}},
        {"paletted",
         paletted,
         TextureFormat::RGB,
         {70, 80, 90, 10, 20, 30, 10, 20, 30, 40, 50, 60}},
        {"4-bit paletted with transparency",
         palettedAlpha,
         TextureFormat::RGBA,
         {70, 80, 90, 255, 10, 20, 30, 0, 10, 20, 30, 0, 40, 50, 60, 128}},
        {"grey", grey, TextureFormat::Luminance, {200, 255, 0, 100}},
        {"1-bit grey", grey1, TextureFormat::Luminance, {0, 255, 0, 255, 255, 0, 255, 0}},
        {"grey with a transparent value",
         greyKey,
         TextureFormat::LuminanceAlpha,
         {7, 0, 255, 255, 7, 0, 100, 255}},
        {"grey with alpha", greyAlpha, TextureFormat::LuminanceAlpha, {5, 6, 7, 8, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = encodePng(c.png);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(decodePNG(file.data(), file.size(), image, &error)) << error;
        EXPECT_EQ(image.width, c.png.width);
        EXPECT_EQ(image.height, c.png.height);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.pixels, c.pixels);
    }
}

TEST(PNGDecode, InterlacedImagesDecodeLikePlainOnes)
{
    // Odd sizes leave partial blocks in the interlace passes; the two files must differ, so the
    // flag really changed the encoding, yet both must decode to the same bytes.
    PngFixture plain = pngImage(13, 11, PNG_COLOR_TYPE_RGB_ALPHA, 8, pattern(13 * 11 * 4, 3));
    PngFixture interlaced = plain;
    interlaced.interlaced = true;
    const Bytes a = encodePng(plain), b = encodePng(interlaced);
    ASSERT_NE(a, b);
    DecodedImage first, second;
    ASSERT_TRUE(decodePNG(a.data(), a.size(), first, nullptr));
    ASSERT_TRUE(decodePNG(b.data(), b.size(), second, nullptr));
    EXPECT_EQ(first.pixels, flipRows(plain.rows, 13 * 4));
    EXPECT_EQ(second.pixels, first.pixels);
}

TEST(PNGDecode, RefusesDamagedAndOversizedFiles)
{
    const Bytes good = encodePng(pngImage(16, 16, PNG_COLOR_TYPE_RGB, 8, pattern(16 * 16 * 3, 1)));
    Bytes badChecksum = good;
    // Flipping one byte near the end damages the compressed data, which the error must report as
    // IDAT.
    badChecksum[good.size() - 20] ^= 0x55; // inside the image data
    Bytes huge = good;
    // 12000 × 12000 RGB pixels are 432,000,000 bytes, about 412 MiB: each side is within limits
    // but the total must be refused.
    setPngSize(huge, 12000, 12000); // sides allowed, 412 MiB of pixels
    Bytes wide = good;
    setPngSize(wide, kMaxImageSide + 1, 1);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* mentions;
    } cases[] = {
        {"empty", {}, "signature"},
        {"not a PNG", Bytes(64, 'x'), "signature"},
        {"the signature only", Bytes(good.begin(), good.begin() + 8), "ends early"},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 20), "ends early"},
        {"cut inside the pixels",
         Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), "ends early"},
        {"corrupt image data", badChecksum, "IDAT"},
        {"too many pixels", huge, "supported size"},
        {"too wide", wide, "supported size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On a mismatch the failure message decodes the bytes a second time to print the error
        // text.
        EXPECT_NE(decodeError(decodePNG, c.bytes).find(c.mentions), std::string::npos)
            << decodeError(decodePNG, c.bytes);
    }
}

TEST(JPEGDecode, GreyBecomesLuminanceAndColourRGBBottomRowFirst)
{
    // Flat 8×8 blocks survive compression almost exactly.
    Bytes grey(16 * 16, 0);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = (i / 16) < 8 ? 40 : 220; // top half dark
    Bytes colour(16 * 16 * 3);
    for (size_t i = 0; i < 16 * 16; ++i) {
        const bool top = (i / 16) < 8;
        colour[3 * i] = top ? 250 : 10;
        colour[3 * i + 1] = 128;
        colour[3 * i + 2] = top ? 10 : 250;
    }
    struct Case {
        int components;
        const Bytes& pixels;
        TextureFormat format;
    } cases[] = {{1, grey, TextureFormat::Luminance}, {3, colour, TextureFormat::RGB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const Bytes file = encodeJpeg(16, 16, c.components, c.pixels);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(decodeJPEG(file.data(), file.size(), image, &error)) << error;
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, 16);
        EXPECT_EQ(image.height, 16);
        ASSERT_EQ(image.pixels.size(), c.pixels.size());
        // Compression blurs colour across the edge: compare away from it.
        const size_t rowBytes = 16 * static_cast<size_t>(c.components);
        const Bytes expected = flipRows(c.pixels, rowBytes);
        for (size_t i = 0; i < expected.size(); ++i) {
            // Flipping keeps the edge between memory rows 7 and 8; rows 5 to 10, three on each
            // side, are skipped and every other byte must be within 4 of the input.
            if (i / rowBytes >= 5 && i / rowBytes <= 10)
                continue;
            ASSERT_NEAR(image.pixels[i], expected[i], 4) << "byte " << i;
        }
        EXPECT_TRUE(image.warning.empty()) << image.warning;
    }
}

TEST(JPEGDecode, ACutOffFileStillDecodesWithAWarning)
{
    // A flat top and a busy rest, so that most of the file is the rest.
    const int size = 256;
    // The first 16 rows are a flat 200 and the rest a busy pattern; a file cut at 60 percent still
    // holds the top, which the decoder must return with a warning instead of failing.
    Bytes grey = pattern(size * size, 11);
    std::fill(grey.begin(), grey.begin() + 16 * size, 200);
    const Bytes whole = encodeJpeg(size, size, 1, grey);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 6 / 10));
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(decodeJPEG(cut.data(), cut.size(), image, &error)) << error;
    EXPECT_EQ(image.width, size);
    EXPECT_EQ(image.height, size);
    EXPECT_FALSE(image.warning.empty());
    // The top of the picture (the last rows in memory) came before the cut.
    const uint8_t* top = image.pixels.data() + static_cast<size_t>(size - 1) * size;
    EXPECT_NEAR(top[size / 2], 200, 4);
}

TEST(JPEGDecode, RefusesCMYKDamagedAndOversizedFiles)
{
    const Bytes rgb = encodeJpeg(16, 16, 3, pattern(16 * 16 * 3, 2));
    Bytes wide = rgb;
    // Only the size in the header is changed; both files must be refused with a size error.
    setJpegSize(wide, 20000, 16);
    Bytes huge = rgb;
    setJpegSize(huge, 16000, 16000);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* mentions;
    } cases[] = {
        {"CMYK", encodeJpeg(16, 16, 4, pattern(16 * 16 * 4, 5)), "CMYK"},
        {"empty", {}, "JPEG"},
        {"not a JPEG", Bytes(64, 'x'), "Not a JPEG"},
        {"cut before the image data", Bytes(rgb.begin(), rgb.begin() + 30), "JPEG"},
        {"too wide", wide, "supported size"},
        {"too many pixels", huge, "supported size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = decodeError(decodeJPEG, c.bytes);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

class ImageLoaderTest : public GLCallTest {
protected:
    TempDir dir{"image_loaders"};

    // Returns the GL name bound at the given binding point; -1 remains only if the query writes
    // nothing.
    static GLint textureBinding(GLenum binding)
    {
        GLint name = -1;
        glGetIntegerv(binding, &name);
        return name;
    }
};

TEST_F(ImageLoaderTest, OneRowImagesBecomeTexture1DOthersTexture2D)
{
    const Bytes line = pattern(256 * 3, 7);
    const Bytes picture = pattern(3 * 5 * 3, 8); // rows of 9 bytes: not a multiple of 4
    writeFile(dir.file("line.png"), encodePng(pngImage(256, 1, PNG_COLOR_TYPE_RGB, 8, line)));
    writeFile(dir.file("picture.png"), encodePng(pngImage(3, 5, PNG_COLOR_TYPE_RGB, 8, picture)));
    writeFile(dir.file("line.jpg"), encodeJpeg(32, 1, 1, Bytes(32, 90)));

    PNGLoader png;
    // A 256×1 PNG must come back as a Texture1D, with no texture left bound and GL_TEXTURE_1D left
    // disabled.
    Ref<Texture1D> wide = dynamicRefCast<Texture1D>(png.loadFromFile(dir.file("line.png")));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width(), 256);
    EXPECT_EQ(wide->format(), TextureFormat::RGB);
    EXPECT_EQ(textureBinding(GL_TEXTURE_BINDING_1D), 0) << "left unbound";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    Bytes back(line.size());
    wide->bind();
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    wide->unbind();
    EXPECT_EQ(back, line);

    Ref<Texture2D> flat = dynamicRefCast<Texture2D>(png.loadFromFile(dir.file("picture.png")));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->width(), 3);
    EXPECT_EQ(flat->height(), 5);
    EXPECT_EQ(textureBinding(GL_TEXTURE_BINDING_2D), 0);
    back.assign(picture.size(), 0);
    flat->bind();
    // Rows of 9 bytes are not 4-aligned, so readback packs with alignment 1 and restores the
    // default of 4 afterwards; the bytes read are bottom row first, hence the comparison with the
    // flipped picture.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    flat->unbind();
    EXPECT_EQ(back, flipRows(picture, 9)) << "GL row 0 is the picture's bottom row";

    JPEGLoader jpeg;
    // A one-row JPEG also becomes a Texture1D, in Luminance for its single component.
    Ref<Texture1D> jpegLine = dynamicRefCast<Texture1D>(jpeg.loadFromFile(dir.file("line.jpg")));
    ASSERT_TRUE(jpegLine);
    EXPECT_EQ(jpegLine->width(), 32);
    EXPECT_EQ(jpegLine->format(), TextureFormat::Luminance);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageLoaderTest, PNGLoadsFromFileStreamAndMemoryJPEGOnlyFromFile)
{
    const Bytes pixels = pattern(4 * 4 * 4, 9);
    const Bytes pngFile = encodePng(pngImage(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, pixels));
    writeFile(dir.file("a.png"), pngFile);
    const Bytes jpegFile = encodeJpeg(8, 8, 3, pattern(8 * 8 * 3, 4));
    writeFile(dir.file("a.jpg"), jpegFile);

    PNGLoader png;
    std::istringstream stream(std::string(pngFile.begin(), pngFile.end()));
    // The same file loaded from a path, a stream and memory must each time give a 4×4 RGBA
    // Texture2D.
    for (Ref<Texture> t : {png.loadFromFile(dir.file("a.png")), png.loadFromStream(stream),
                           png.loadFromMemory(pngFile.data(), pngFile.size())}) {
        Ref<Texture2D> flat = dynamicRefCast<Texture2D>(t);
        ASSERT_TRUE(flat);
        EXPECT_EQ(flat->format(), TextureFormat::RGBA);
        EXPECT_EQ(flat->width(), 4);
    }

    JPEGLoader jpeg;
    EXPECT_TRUE(jpeg.loadFromFile(dir.file("a.jpg")));
    std::istringstream jpegStream(std::string(jpegFile.begin(), jpegFile.end()));
    // The JPEG loader returns nothing for stream and memory input; only file loading works.
    EXPECT_FALSE(jpeg.loadFromStream(jpegStream));
    EXPECT_FALSE(jpeg.loadFromMemory(jpegFile.data(), jpegFile.size()));
}

TEST_F(ImageLoaderTest, AFailedLoadMakesNoTextureAndPrintsOneLineNamingTheFile)
{
    writeFile(dir.file("broken.png"), Bytes(100, 0x42));
    writeFile(dir.file("cmyk.jpg"), encodeJpeg(8, 8, 4, pattern(8 * 8 * 4, 6)));
    PNGLoader png;
    JPEGLoader jpeg;
    struct Case {
        ImageLoader* loader;
        std::string path;
        const char* mentions;
    } cases[] = {
        {&png, dir.file("broken.png"), "signature"},
        {&png, dir.file("missing.png"), "cannot open"},
        {&jpeg, dir.file("cmyk.jpg"), "CMYK"},
        {&jpeg, dir.file("missing.jpg"), "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The call log and the stderr capture are reset for each case; a failure must make no
        // glGenTextures call and print exactly the prefix, lastError and a newline.
        log->clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.loader->loadFromFile(c.path));
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log->count("glGenTextures"), 0);
        EXPECT_EQ(printed, "orvo: " + c.loader->lastError() + "\n");
        // rfind at position 0 tests for a prefix: the error must start with the path followed by a
        // colon and a space.
        EXPECT_EQ(c.loader->lastError().rfind(c.path + ": ", 0), 0u) << c.loader->lastError();
        EXPECT_NE(c.loader->lastError().find(c.mentions), std::string::npos)
            << c.loader->lastError();
    }
    // A later success clears the error.
    writeFile(dir.file("good.png"), encodePng(pngImage(1, 2, PNG_COLOR_TYPE_GRAY, 8, {1, 2})));
    EXPECT_TRUE(png.loadFromFile(dir.file("good.png")));
    EXPECT_EQ(png.lastError(), "");
}

TEST(ImageLoaders, AcceptTheirExtensions)
{
    PNGLoader png;
    JPEGLoader jpeg;
    struct Case {
        const Loader& loader;
        const char* name;
        bool accepted;
    } cases[] = {
        {png, "a.png", true},   {png, "A.PNG", true},      {png, "a.Png", false},
        {png, ".png", true},    {png, "png", false},       {jpeg, "a.jpg", true},
        {jpeg, "a.jpeg", true}, {jpeg, "a.jif", true},     {jpeg, "a.jfif", true},
        {jpeg, "a.JPG", false}, {jpeg, "a.png.jpg", true},
    };
    // Only the last extension counts: .png in lower or full upper case is accepted but mixed case
    // is not, a bare ".png" counts while "png" does not, and the JPEG loader takes jpg, jpeg, jif
    // and jfif but rejects upper-case JPG.
    for (const Case& c : cases)
        EXPECT_EQ(c.loader.accepts(c.name), c.accepted) << c.name;
}
