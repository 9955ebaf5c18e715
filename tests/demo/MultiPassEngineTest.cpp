// The blur and the light streaks: passes, targets, blending and the
// uniform values they hand their programs, and what the programs make of a
// single bright texel.

#include "gpu/Device.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/MultiPassEngine.h"
#include "renderer/RenderTargets.h"
#include "support/GLCallLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace corvane;
using namespace orvo;
using namespace orvo::test;

namespace {

class MultiPassEngineTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(loadPrograms());
        device = makeRef<Device>();
        // The device's cache starts at the blend factors (ONE, ONE); the
        // shell puts GL there when it creates its device.
        glBlendFunc(GL_ONE, GL_ONE);
    }
    void TearDown() override
    {
        device.reset();
        ResourceRegistry::destroyInstance(Registry::Programs);
        GLTest::TearDown();
    }

    static Ref<Program> program(const char* name)
    {
        return ResourceRegistry::instance(Registry::Programs).findAs<Program>(name);
    }
    static Ref<Texture2D> texture(int w, int h, const std::vector<uint8_t>* pixels = nullptr)
    {
        Ref<Texture2D> t = makeRef<Texture2D>();
        t->create(w, h, TextureFormat::RGBA);
        t->bind();
        if (pixels)
            t->upload(pixels->data());
        SamplerParams params = t->samplerParams();
        params.wrapS = params.wrapT = TextureWrap::ClampToEdge;
        t->setSamplerParams(params);
        t->unbind();
        return t;
    }
    static std::vector<uint8_t> read(const Texture2D& t)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(t.width() * t.height() * 4));
        glBindTexture(GL_TEXTURE_2D, t.name());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }
    // The float arguments of the calls to one uniform entry point that set
    // the named uniform of the program.
    static std::vector<std::vector<double>> uniformCalls(const GLCallLog& log, const char* entry, const Program& p,
                                                         const char* uniform)
    {
        std::vector<std::vector<double>> values;
        const ShaderVariable* u = p.findUniform(uniform);
        if (!u)
            return values;
        for (const GLCall& c : log.callsTo(entry))
            if (c.args[0] == u->location)
                values.emplace_back(c.args.begin() + 1, c.args.end());
        return values;
    }

    Ref<Device> device;
};

TEST_F(MultiPassEngineTest, BlurStepsTwoTexelsAcrossThenDownAndEndsInTheTarget)
{
    Ref<BlurEngine> blur = makeRef<BlurEngine>();
    Ref<Texture2D> scratch = texture(512, 384), target = texture(512, 384);
    ASSERT_TRUE(blur->init(program("blur"), scratch, target));
    EXPECT_EQ(blur->scratchFramebuffer()->width(), 512);
    EXPECT_EQ(blur->targetFramebuffer()->height(), 384);

    std::vector<uint8_t> dot(512 * 384 * 4, 0);
    const int cx = 200, cy = 100;
    for (int c = 0; c < 3; ++c)
        dot[(cy * 512 + cx) * 4 + c] = 255;
    Ref<Texture2D> source = texture(512, 384, &dot);

    GLCallLog log;
    blur->run(*device, source, 1);
    const auto texel = uniformCalls(log, "glUniform2f", *blur->program(), "TexelSize");
    ASSERT_EQ(texel.size(), 2u);
    EXPECT_FLOAT_EQ(static_cast<float>(texel[0][0]), 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(texel[0][1]), 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(texel[1][0]), 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(texel[1][1]), 1.0f / 192.0f);
    EXPECT_EQ(device->framebuffer(), blur->targetFramebuffer());
    EXPECT_FALSE(device->blendState().enabled);

    // The dot is spread evenly in both directions.
    const std::vector<uint8_t> out = read(*target);
    auto at = [&](int x, int y) { return static_cast<int>(out[(y * 512 + x) * 4]); };
    EXPECT_GT(at(cx, cy), 0);
    EXPECT_GT(at(cx + 4, cy), 0);
    EXPECT_NEAR(at(cx + 4, cy), at(cx, cy + 4), 1);
    EXPECT_EQ(at(cx + 40, cy), 0);

    // No pass draws nothing.
    log.clear();
    blur->run(*device, source, 0);
    EXPECT_TRUE(uniformCalls(log, "glUniform2f", *blur->program(), "TexelSize").empty());
}

TEST_F(MultiPassEngineTest, StreaksRunAnEvenNumberOfGrowingStepsAndEndInTheTarget)
{
    const float weights[4] = {0.25f, 0.1875f, 0.125f, 0.06f};
    Ref<LightStreaksEngine> streaks = makeRef<LightStreaksEngine>(1.0f, 1.0f, -1.0f, 1.0f, weights);
    Ref<Texture2D> scratch = texture(256, 256), target = texture(256, 256);
    ASSERT_TRUE(streaks->init(program("lightstreaks"), scratch, target));
    const Program& p = *streaks->program();

    // A bright 5 x 5 spot.
    std::vector<uint8_t> dot(256 * 256 * 4, 0);
    const int c = 128;
    for (int y = c - 2; y <= c + 2; ++y)
        for (int x = c - 2; x <= c + 2; ++x)
            for (int k = 0; k < 3; ++k)
                dot[(y * 256 + x) * 4 + k] = 255;
    Ref<Texture2D> source = texture(256, 256, &dot);

    // Passes round up to an even number of steps; each step draws both
    // directions with the same scale, 1, 3, 5, ...
    const struct {
        int passes;
        std::vector<double> scales;
    } cases[] = {
        {1, {1, 1, 3, 3}},
        {3, {1, 1, 3, 3, 5, 5, 7, 7}},
        {4, {1, 1, 3, 3, 5, 5, 7, 7}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.passes);
        GLCallLog log;
        streaks->run(*device, source, k.passes);
        std::vector<double> scales;
        for (const auto& v : uniformCalls(log, "glUniform1f", p, "B"))
            scales.push_back(v[0]);
        EXPECT_EQ(scales, k.scales);
        const auto directions = uniformCalls(log, "glUniform2f", p, "Direction");
        ASSERT_EQ(directions.size(), k.scales.size());
        EXPECT_EQ(directions[0], (std::vector<double>{1, 1}));
        EXPECT_EQ(directions[1], (std::vector<double>{-1, 1}));
        const auto w = uniformCalls(log, "glUniform4f", p, "Weights");
        ASSERT_FALSE(w.empty());
        EXPECT_FLOAT_EQ(static_cast<float>(w[0][1]), 0.1875f);
        // Every step's first draw replaces, the second adds.
        EXPECT_EQ(device->framebuffer(), streaks->targetFramebuffer());
        EXPECT_FALSE(device->blendState().enabled);
    }

    // Four passes make a cross of diagonal streaks through the spot.
    streaks->run(*device, source, 4);
    const std::vector<uint8_t> out = read(*target);
    auto at = [&](int x, int y) { return static_cast<int>(out[(y * 256 + x) * 4]); };
    EXPECT_GT(at(c, c), 0);
    for (int d : {8, 16}) {
        SCOPED_TRACE(d);
        EXPECT_GT(at(c + d, c + d), 0);
        EXPECT_GT(at(c - d, c + d), 0);
        EXPECT_GT(at(c + d, c - d), 0);
        const int across = (d * 141 + 50) / 100; // the same distance along an axis
        EXPECT_GT(at(c + d, c + d), 2 * at(c + across, c) + 1) << "more along the diagonal than across";
        EXPECT_GT(at(c + d, c + d), 2 * at(c, c + across) + 1) << "more along the diagonal than across";
    }

    // With no pass the target is only cleared.
    GLCallLog log;
    streaks->run(*device, source, 0);
    EXPECT_TRUE(uniformCalls(log, "glUniform1f", p, "B").empty());
    const std::vector<uint8_t> cleared = read(*target);
    int lit = 0;
    for (size_t i = 0; i < cleared.size(); i += 4)
        lit += cleared[i] + cleared[i + 1] + cleared[i + 2] > 0;
    EXPECT_EQ(lit, 0);
}

// Both directions of a step in one pass: half the draws, none of them
// blended, and the streaks of the two-pass form but for the rounding of the
// 8-bit targets (a level per step at most).
TEST_F(MultiPassEngineTest, StreakStepsInOnePassMatchTheTwoPassForm)
{
    // Scattered bright and dim texels over black, as glow sprites leave them.
    std::vector<uint8_t> glows(160 * 90 * 4, 0);
    for (size_t i = 0; i < glows.size(); i += 4)
        if ((i * 2654435761u >> 27) == 0)
            for (size_t k = 0; k < 3; ++k)
                glows[i + k] = static_cast<uint8_t>((i * 40503u + k * 977u) >> 4);
    Ref<Texture2D> source = texture(160, 90, &glows);
    const float weights[4] = {0.25f, 0.1875f, 0.125f, 0.06f};
    const struct {
        const char* what;
        float dx1, dy1, dx2, dy2;
        int lit; // colour levels above 16 at the least, so that the streaks are there to compare
    } cases[] = {
        {"whole diagonals", 1.0f, 1.0f, -1.0f, 1.0f, 1000},
        {"quarter steps", 0.25f, 0.25f, -0.25f, 0.25f, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<LightStreaksEngine> streaks = makeRef<LightStreaksEngine>(c.dx1, c.dy1, c.dx2, c.dy2, weights);
        Ref<Texture2D> target = texture(160, 90);
        ASSERT_TRUE(streaks->init(program("lightstreaks"), texture(160, 90), target));
        streaks->run(*device, source, 4);
        const std::vector<uint8_t> twoPasses = read(*target);

        streaks->bothDirectionsInOnePass = true;
        GLCallLog log;
        streaks->run(*device, source, 4);
        const std::vector<uint8_t> onePass = read(*target);
        const Program& p = *streaks->program();
        EXPECT_EQ(uniformCalls(log, "glUniform1f", p, "B").size(), 4u) << "one draw a step";
        EXPECT_EQ(uniformCalls(log, "glUniform1f", p, "BothDirections"),
                  (std::vector<std::vector<double>>(4, std::vector<double>{1.0})));
        for (const GLCall& call : log.callsTo("glEnable"))
            EXPECT_NE(call.args[0], static_cast<double>(GL_BLEND)) << "nothing blended";

        int worst = 0, lit = 0;
        for (size_t i = 0; i < onePass.size(); i += 4)
            for (size_t k = 0; k < 3; ++k) {
                worst = std::max(worst, std::abs(onePass[i + k] - twoPasses[i + k]));
                lit += twoPasses[i + k] > 16;
            }
        EXPECT_LE(worst, 4);
        EXPECT_GE(lit, c.lit);

        // Switched off again, the uniform that adds the second direction is
        // reset, so the two-pass form draws as before.
        streaks->bothDirectionsInOnePass = false;
        streaks->run(*device, source, 4);
        EXPECT_EQ(read(*target), twoPasses);
    }
}

TEST_F(MultiPassEngineTest, TapsOnWholeTexelsAreReadUnfilteredWithTheSameResult)
{
    // A scattered pattern, so that filtering between texels would show.
    std::vector<uint8_t> pattern(128 * 96 * 4);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    Ref<Texture2D> source = texture(128, 96, &pattern);
    const float weights[4] = {0.25f, 0.1875f, 0.125f, 0.06f};

    // The unit the engines' nearest sampler went to, or -1; and whether
    // every unit was given back its texture's own filtering at the end.
    struct Samplers {
        int unfilteredDraws = 0;
        bool restored = true;
    };
    auto samplers = [](const GLCallLog& log) {
        Samplers s;
        for (const GLCall& c : log.callsTo("glBindSampler")) {
            s.unfilteredDraws += c.args[1] != 0.0;
            s.restored = c.args[1] == 0.0;
        }
        return s;
    };
    const struct {
        const char* what;
        Ref<MultiPassEngine> engine;
        const char* program;
        bool unfiltered; // whether the engine may read unfiltered
    } cases[] = {
        {"blur", makeRef<BlurEngine>(), "blur", true},
        {"streaks along whole diagonals", makeRef<LightStreaksEngine>(1.0f, 1.0f, -1.0f, 1.0f, weights),
         "lightstreaks", true},
        {"streaks in quarter steps", makeRef<LightStreaksEngine>(0.25f, 0.25f, -0.25f, 0.25f, weights),
         "lightstreaks", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<Texture2D> scratch = texture(128, 96), target = texture(128, 96);
        ASSERT_TRUE(c.engine->init(program(c.program), scratch, target));
        c.engine->unfilteredWholeTexelTaps = false;
        c.engine->run(*device, source, 4);
        const std::vector<uint8_t> filtered = read(*target);

        c.engine->unfilteredWholeTexelTaps = true;
        GLCallLog log;
        c.engine->run(*device, source, 4);
        const std::vector<uint8_t> out = read(*target);
        const Samplers s = samplers(log);
        EXPECT_EQ(s.unfilteredDraws > 0, c.unfiltered);
        EXPECT_TRUE(s.restored);
        size_t differing = 0;
        for (size_t i = 0; i < out.size(); ++i)
            differing += out[i] != filtered[i];
        EXPECT_EQ(differing, 0u);
    }

    // An input of another size than its destination is always filtered.
    Ref<BlurEngine> blur = makeRef<BlurEngine>();
    ASSERT_TRUE(blur->init(program("blur"), texture(64, 48), texture(64, 48)));
    GLCallLog log;
    blur->run(*device, source, 1);
    EXPECT_EQ(samplers(log).unfilteredDraws, 1) << "only the vertical pass reads its own size";
    EXPECT_TRUE(samplers(log).restored);
}

} // namespace
