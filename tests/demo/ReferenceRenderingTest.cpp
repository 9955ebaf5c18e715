// The renderer's shortcuts leave the picture as it was: beats of every
// scene, drawn at 640 x 360 from the generated content once with reference
// rendering (the plain programs and passes) and once without, must agree
// to a PSNR of at least 40 dB. Both frames are drawn in the test from the
// same update; nothing is stored. Set ORVO_TEST_PICTURES to a directory
// to keep both frames of every beat there.

#include "app/ContentCatalogue.h"
#include "bench/FrameTiming.h"
#include "gpu/Device.h"
#include "image/PngWriter.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scenes/cathedral/Cathedral.h"
#include "scenes/cubestormer/CubeStormer.h"
#include "scenes/cubeworld/CubeWorld.h"
#include "scenes/cylinderworld/CylinderWorld.h"
#include "scenes/electricchair/ElectricChair.h"
#include "scenes/flowers/Flowers.h"
#include "scenes/maskiner/Maskiner.h"
#include "scenes/outro/Outro.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::test;
using namespace corvane;

constexpr int kWidth = 640, kHeight = 360;

// Peak signal-to-noise ratio of two RGB pictures of equal size, in dB;
// infinite when they are equal.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double squares = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        squares += d * d;
    }
    if (squares == 0.0)
        return std::numeric_limits<double>::infinity();
    const double mse = squares / static_cast<double>(a.size());
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST(Psnr, EqualPicturesAreInfiniteAndOneLevelOffIsAbout48dB)
{
    const std::vector<uint8_t> grey(300, 100), lighter(300, 101);
    std::vector<uint8_t> speck = grey;
    speck[0] = 255;
    EXPECT_TRUE(std::isinf(psnr(grey, grey)));
    EXPECT_NEAR(psnr(grey, lighter), 48.13, 0.01);
    EXPECT_NEAR(psnr(grey, speck), 10.0 * std::log10(255.0 * 255.0 * 300.0 / (155.0 * 155.0)), 1e-9);
}

// How lit an RGB picture is: its mean level, and the share of its pixels
// with a channel above 48 (a dark grey).
struct LitShare {
    double mean = 0.0;
    double share = 0.0;
};

LitShare litShare(const std::vector<uint8_t>& rgb)
{
    LitShare s;
    size_t lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        s.mean += rgb[i] + rgb[i + 1] + rgb[i + 2];
        if (std::max({rgb[i], rgb[i + 1], rgb[i + 2]}) > 48)
            ++lit;
    }
    const size_t pixels = rgb.size() / 3;
    s.mean /= static_cast<double>(rgb.size());
    s.share = static_cast<double>(lit) / static_cast<double>(pixels);
    return s;
}

struct SceneBeat {
    const char* scene;
    std::function<Ref<DeferredScenePart>()> make;
    std::vector<float> beats;
};

TEST(ReferenceRendering, EveryScenesPictureMatchesThePlainPath)
{
    GLTestContext gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Perlin::create();
    ASSERT_TRUE(createRendererResources(kWidth, kHeight));
    std::string error;
    ASSERT_TRUE(loadTextureCatalogue(&error)) << error;
    ASSERT_TRUE(loadModelCatalogue(&error)) << error;
    Ref<Device> device = makeRef<Device>();

    const SceneBeat cases[] = {
        {"Cube world", [] { return makeRef<cubeworld::CubeWorld>(); }, {40.0f, 100.0f}},
        {"Cylinder world", [] { return makeRef<cylinderworld::CylinderWorld>(); }, {140.0f}},
        {"Maskiner", [] { return makeRef<maskiner::Maskiner>(); }, {230.0f}},
        {"Electric chair", [] { return makeRef<electricchair::ElectricChair>(); }, {290.0f, 320.0f}},
        {"Cathedral", [] { return makeRef<cathedral::Cathedral>(); }, {345.0f, 370.0f}},
        {"Flowers", [] { return makeRef<flowers::Flowers>(); }, {400.0f, 430.0f}},
        {"Cube stormer", [] { return makeRef<cubestormer::CubeStormer>(); }, {470.0f, 499.5f, 540.0f}},
        {"Outro", [] { return makeRef<outro::Outro>(); }, {590.0f, 615.0f}},
    };
    // The frame as the shell draws it, read back from the back buffer before
    // the swap.
    auto drawFrame = [&](DeferredScenePart& part, float beat, bool reference) {
        DeferredScenePart::setReferenceRendering(reference);
        drawShellFrame(device, part, beat);
        std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        gl.swap();
        return rgb;
    };
    for (const SceneBeat& c : cases) {
        Ref<DeferredScenePart> part = c.make();
        ASSERT_TRUE(part->init()) << c.scene;
        for (float beat : c.beats) {
            part->update(beat);
            const std::vector<uint8_t> plain = drawFrame(*part, beat, true);
            const std::vector<uint8_t> fast = drawFrame(*part, beat, false);
            const std::vector<uint8_t> again = drawFrame(*part, beat, true);
            ASSERT_EQ(plain, again) << c.scene << " at beat " << beat << " draws differently the second time";
            if (const char* keep = std::getenv("ORVO_TEST_PICTURES")) {
                const std::string stem = std::string(keep) + "/reference_" + std::to_string(static_cast<int>(beat * 10.0f));
                corvane::writePng(stem + "_plain.png", kWidth, kHeight, 3, plain.data(), true);
                corvane::writePng(stem + "_fast.png", kWidth, kHeight, 3, fast.data(), true);
            }
            // The comparison means something only on a lit picture: two
            // near-black frames agree to any PSNR.
            const LitShare lit = litShare(plain);
            std::printf("%s, beat %.1f: mean %.1f, %.1f %% lit\n", c.scene, static_cast<double>(beat), lit.mean,
                        100.0 * lit.share);
            EXPECT_GT(lit.mean, 6.0) << c.scene << " at beat " << beat << " is (nearly) black: nothing to compare";
            EXPECT_GT(lit.share, 0.05) << c.scene << " at beat " << beat << " has hardly a lit pixel: nothing to compare";
            EXPECT_GE(psnr(plain, fast), 40.0) << c.scene << " at beat " << beat;
            std::printf("%s, beat %.1f: %.2f dB\n", c.scene, static_cast<double>(beat), psnr(plain, fast));
        }
    }
    DeferredScenePart::setReferenceRendering(false);
    device.reset();
    for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
        ResourceRegistry::destroyInstance(r);
}

} // namespace
