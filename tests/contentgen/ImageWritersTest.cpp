// The image toolkit's writers and noise, read back with independent readers.

#include "ImageFiles.h"

#include "image/Noise.h"
#include "image/Writers.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>

namespace orvo::test {
namespace {

using contentgen::img::Color;
using contentgen::img::Dxt;
using contentgen::img::Image;
using contentgen::img::PngLayout;

// A picture with smooth colour and alpha ramps.
Image ramps(int w, int h)
{
    Image im(w, h);
    im.fill([&](int x, int y) {
        // Samples at pixel centres keep u and v inside (0, 1): for w = 12, x = 11 gives u = 11.5 /
        // 12 ≈ 0.958, and alpha runs from 0.25 up towards 1 down the picture.
        float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
        return Color(u, v, 1.0f - u * v, 0.25f + 0.75f * v);
    });
    return im;
}

// A gentle warm ramp, all its colours on one line (as DXT stores a block),
// with a gentle alpha ramp the other way.
Image warmRamp(int w, int h)
{
    Image im(w, h);
    im.fill([&](int x, int y) {
        // Each colour is t times (1, 0.8, 0.5), so every pixel lies on one line through black; t
        // spans 0.2 to 0.8 and alpha 0.3 to 0.9.
        float t = 0.2f + 0.6f * (x + 0.5f) / w;
        return Color(t, 0.8f * t, 0.5f * t, 0.3f + 0.6f * (y + 0.5f) / h);
    });
    return im;
}

TEST(ImageWriters, PngKeepsLayoutAndPixels)
{
    const Image im = ramps(12, 6);
    struct Case {
        PngLayout layout;
        int colorType, channels;
    };
    // Each layout is paired with the libpng colour type and channel count the file must report.
    for (const Case& c : {Case{PngLayout::Gray, PNG_COLOR_TYPE_GRAY, 1}, Case{PngLayout::GrayAlpha, PNG_COLOR_TYPE_GRAY_ALPHA, 2},
                          Case{PngLayout::Rgb, PNG_COLOR_TYPE_RGB, 3}, Case{PngLayout::Rgba, PNG_COLOR_TYPE_RGBA, 4}}) {
        SCOPED_TRACE(c.channels);
        // The encoder's bytes go straight to the in-memory reader, with no file in between.
        PngFile f = readPng(contentgen::img::encodePng(im, c.layout));
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.colorType, c.colorType);
        ASSERT_EQ(f.picture.channels, c.channels);
        ASSERT_EQ(f.picture.width, 12);
        ASSERT_EQ(f.picture.height, 6);
        // Top row first: the first row read is the picture's top row.
        const Color& topRight = im.at(11, 0);
        if (c.channels >= 3) {
            EXPECT_EQ(f.picture.at(11, 0)[0], contentgen::img::toByte(topRight.r));
            EXPECT_EQ(f.picture.at(11, 0)[1], contentgen::img::toByte(topRight.g));
            // Row 5 is the bottom row, so a flipped image would fail here even if the top row
            // matched.
            EXPECT_EQ(f.picture.at(11, 5)[1], contentgen::img::toByte(im.at(11, 5).g));
        }
        if (c.channels == 2 || c.channels == 4) {
            // Alpha is the last channel both in gray+alpha and in RGBA.
            EXPECT_EQ(f.picture.at(3, 5)[c.channels - 1], contentgen::img::toByte(im.at(3, 5).a));
        }
    }
}

TEST(ImageWriters, DdsTwoDimensionalInEveryFormat)
{
    const Image im = warmRamp(64, 32);
    for (Dxt format : {Dxt::Dxt1, Dxt::Dxt3, Dxt::Dxt5}) {
        SCOPED_TRACE(static_cast<int>(format));
        // A single face makes a 2-D texture, which is why caps2 must stay zero.
        DdsFile d = readDds(contentgen::img::encodeDds({im}, format));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.caps2, 0u) << "a 2-D texture";
        EXPECT_EQ(d.width, 64u);
        EXPECT_EQ(d.height, 32u);
        // The longer side sets the count: 64, 32, 16, 8, 4, 2, 1 gives seven levels, the 32 side
        // reaching 1 a level early.
        EXPECT_EQ(d.mipCount, 7u) << "64x32 down to 1x1";
        ASSERT_EQ(d.faces.size(), 1u);
        const int blockBytes = format == Dxt::Dxt1 ? 8 : 16;
        // The top level holds 16 by 8 blocks of 4x4 pixels, so 128 blocks: 1024 bytes at 8 per
        // block for DXT1, 2048 at 16 for DXT3 and DXT5.
        EXPECT_EQ(d.linearSize, static_cast<uint32_t>(16 * 8 * blockBytes));
        // The encoder's own mip chain is the reference each decoded level is compared against.
        std::vector<Image> chain = contentgen::img::mipChain(im);
        ASSERT_EQ(chain.size(), 7u);
        for (size_t level = 0; level < chain.size(); ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            const Picture& p = d.faces[0][level];
            ASSERT_EQ(p.width, chain[level].width());
            ASSERT_EQ(p.height, chain[level].height());
            double meanError[4] = {0, 0, 0, 0};
            int worst[4] = {0, 0, 0, 0};
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const Color& c = chain[level].at(x, y);
                    const int want[4] = {contentgen::img::toByte(c.r), contentgen::img::toByte(c.g),
                                         contentgen::img::toByte(c.b),
                                         format == Dxt::Dxt1 ? 255 : contentgen::img::toByte(c.a)};
                    for (int k = 0; k < 4; ++k) {
                        // The bytes are promoted to int before subtracting, so the difference can
                        // go negative and be made absolute.
                        int e = std::abs(p.at(x, y)[k] - want[k]);
                        meanError[k] += e;
                        worst[k] = std::max(worst[k], e);
                    }
                }
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE("channel " + std::to_string(k));
                EXPECT_LT(meanError[k] / (p.width * p.height), 5.0);
                // Four colours per block (565), 16 alpha steps (DXT3), 8 interpolated (DXT5).
                EXPECT_LE(worst[k], k < 3 ? 16 : (format == Dxt::Dxt1 ? 0 : (format == Dxt::Dxt3 ? 9 : 8)));
            }
        }
    }
}

TEST(ImageWriters, DdsRefusesWhatItCannotLayOut)
{
    // The encoder signals refusal with an empty byte vector; 48 is not a power of two.
    EXPECT_TRUE(contentgen::img::encodeDds({ramps(48, 32)}, Dxt::Dxt1).empty()) << "not a power of two";
    EXPECT_TRUE(contentgen::img::encodeDds(std::vector<Image>(6, ramps(32, 16)), Dxt::Dxt1).empty()) << "cube faces must be square";
    EXPECT_TRUE(contentgen::img::encodeDds(std::vector<Image>(3, ramps(16, 16)), Dxt::Dxt1).empty()) << "1 or 6 faces";
}

TEST(ImageWriters, JpegRoundTripsWithinQualityLoss)
{
    const Image im = ramps(64, 48);
    std::vector<uint8_t> bytes = contentgen::img::encodeJpeg(im, false, 90);
    ASSERT_FALSE(bytes.empty());
    // The JPEG reader only takes a path, so the bytes are written to a temporary file first.
    std::string path = ::testing::TempDir() + "ramps.jpg";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    JpegFile j = readJpeg(path);
    ASSERT_TRUE(j.ok);
    ASSERT_EQ(j.picture.width, 64);
    ASSERT_EQ(j.picture.height, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            EXPECT_NEAR(j.picture.at(x, y)[0], im.at(x, y).r * 255, 6);
}

TEST(Noise, RepeatsWithThePictureAndStaysInRange)
{
    using namespace contentgen::img;
    FbmParams p;
    p.cellsX = 3;
    p.cellsY = 5;
    p.octaves = 5;
    for (float u : {0.0f, 0.13f, 0.5f, 0.91f})
        for (float v : {0.0f, 0.27f, 0.66f}) {
            // Moving u and v by whole numbers must give the same value, so each noise repeats with
            // period 1 across the picture.
            EXPECT_NEAR(gradientNoise(u, v, 3, 5, 1), gradientNoise(u + 1, v - 2, 3, 5, 1), 1e-4f);
            EXPECT_NEAR(valueNoise(u, v, 4, 4, 2), valueNoise(u - 1, v + 1, 4, 4, 2), 1e-4f);
            EXPECT_NEAR(fbm(u, v, p, 3), fbm(u + 2, v + 1, p, 3), 1e-4f);
            Cell a = worley(u, v, 6, 6, 4), b = worley(u + 1, v + 1, 6, 6, 4);
            EXPECT_NEAR(a.f1, b.f1, 1e-4f);
            // The nearest cell's id must repeat too, not only its distance.
            EXPECT_EQ(a.id, b.id);
        }
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 4000; ++i) {
        // Hashed coordinates spread 4000 samples over the picture in a repeatable way.
        float n = gradientNoise(hashFloat(i, 0, 9), hashFloat(i, 1, 9), 8, 8, 5);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 1.0f);
    // Both extremes passing ±0.5 shows the noise spreads across most of [-1, 1] instead of staying
    // near zero.
    EXPECT_LT(lo, -0.5f) << "the range is used";
    EXPECT_GT(hi, 0.5f);
}

} // namespace
} // namespace orvo::test
