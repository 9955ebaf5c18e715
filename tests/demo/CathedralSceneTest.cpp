// The Cathedral with its real content on llvmpipe: its focus, its chains'
// releases, its windows of swarms and streams, what its frames show (lit,
// blurred off the focus plane, grass cut into strands, worms drawn), that
// a frame allocates nothing, and how it refuses content that lacks what it
// reads.

#include "app/ContentCatalogue.h"
#include "effects/PathStream.h"
#include "effects/PathWorm.h"
#include "gpu/Device.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scenes/cathedral/Cathedral.h"
#include "scenes/cathedral/CathedralChains.h"
#include "scenes/cathedral/CathedralDrawables.h"
#include "scenes/cathedral/CathedralNodes.h"
#include "scenes/cathedral/CathedralParticles.h"
#include "scenes/cathedral/Cues.h"
#include "support/GLTestContext.h"
#include "support/HeapCount.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using namespace corvane;
using namespace orvo;
using namespace orvo::cathedral;
using namespace orvo::test;

namespace {

namespace fs = std::filesystem;

// Checks the Cathedral scene in three layers: pure functions (the focus envelope, the swarm
// windows, the mesh light flicker) sampled at chosen beats, then a GL fixture that loads the
// scene's textures and models, builds the scene with start() and draws it with frame(), and
// finally a fault fixture that makes init() read damaged copies of the scene file. Rendered frames
// are read back as luminance by picture() and compared through mean(), detail() and changed().
// nodesOf() finds nodes by type in the built tree, so tests index lights, streams and chains in
// tree order. start() must run before frame() or any tree query.
constexpr int kWidth = 256, kHeight = 144;

// Loaded into the texture catalogue by SetUp before any Cathedral is built; the grass test also
// takes white.png from here for its solid cards.
const std::vector<std::string> kSceneTextures = {
    "stone_blocks.jpg", "stone_blocks_specular.jpg", "flagstones.jpg", "flagstones_specular.jpg",
    "railing.jpg",      "railing_specular.jpg",      "blue_ground.jpg", "blue_ground_specular.jpg",
    "grass_ground.jpg", "black.png",                 "clowns.jpg",     "mountains.jpg",
    "floor.jpg",        "floor_specular.jpg",        "grass_strands.png", "white.png",
    "mud.jpg",          "green.png",                 "perlin_noise_seamless.jpg",
};
// The fault test swaps katedral-1.rmsh for the chains mesh to give the scene too few bins.
const std::vector<std::string> kSceneModels = {"katedral-1.rmsh", "chains-1.rmsh"};

TEST(CathedralFocus, TheFocusGlidesAndJumpsOnItsBeats)
{
    const Ref<Envelope> focus = makeFocusEnvelope();
    const struct {
        float beat, focus;
    } cases[] = {
        {330.0f, 19.25f}, {336.0f, 19.25f}, {340.1875f, 22.75f}, {344.374f, 26.2479f}, {344.5f, 18.75f},
        {348.0f, 18.75f}, {352.0f, 10.0f},  {356.0f, 10.0f},     {360.0f, 32.5f},     {367.875f, 30.0f},
        {368.0f, 15.0f},  {376.0f, 10.0f},  {380.0f, 6.0f},      {384.0f, 2.0f},      {390.0f, 2.0f},
    };
    // The 2e-3 tolerance absorbs float rounding along the glides.
    for (const auto& c : cases)
        EXPECT_NEAR(focus->evaluate(c.beat), c.focus, 2e-3f) << "beat " << c.beat;
}

// The cases place the swarm windows at (344.5, 352) and (360, 384); each bound itself reads as
// hidden.
TEST(CathedralWindows, SwarmsShowInTheirTwoWindows)
{
    const float end = 384.0f;
    const struct {
        float beat;
        bool shown;
    } cases[] = {
        {344.0f, false}, {344.5f, false}, {344.6f, true}, {351.9f, true}, {352.0f, false}, {356.0f, false},
        {360.0f, false}, {360.1f, true},  {383.9f, true}, {384.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CathedralCubeSystem::shownAt(c.beat, end), c.shown) << "beat " << c.beat;
}

// Beats step by 0.37 so the samples fall off whole beats. Rows 0 to 2 keep fixed first entries 10,
// 2 and 0.5, while the second entries of rows 1 and 2 must stay within [0, 0.25] and [0, 0.5].
TEST(CathedralWindows, MeshLightFlickerStaysInItsRange)
{
    Perlin::create();
    for (float beat = 336.0f; beat < 384.0f; beat += 0.37f) {
        const Cathedral::MeshLightParams p = Cathedral::meshLightParams(beat);
        EXPECT_EQ(p.params[0][0], 10.0f);
        EXPECT_EQ(p.params[0][1], 0.0f);
        EXPECT_EQ(p.params[0][2], 0.0f);
        EXPECT_GE(p.params[1][1], 0.0f);
        EXPECT_LE(p.params[1][1], 0.25f);
        EXPECT_GE(p.params[2][1], 0.0f);
        EXPECT_LE(p.params[2][1], 0.5f);
        EXPECT_EQ(p.params[1][0], 2.0f);
        EXPECT_EQ(p.params[2][0], 0.5f);
    }
    Perlin::destroy();
}

// The nodes of one kind in the built tree, in tree order.
template <class T>
std::vector<T*> nodesOf(const Scene& scene)
{
    std::vector<T*> found;
    // Visits each node, then its children, then its next sibling, so results come in depth-first
    // pre-order, the order the tests index by.
    std::function<void(Node*)> walk = [&](Node* n) {
        for (; n; n = n->nextSibling().get()) {
            if (auto* t = dynamic_cast<T*>(n))
                found.push_back(t);
            walk(n->firstChild().get());
        }
    };
    walk(scene.root().get());
    return found;
}

class CathedralSceneTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // The render targets are created at 256 × 144 before any content loads; picture() reads
        // frames at that same size.
        ASSERT_TRUE(createRendererResources(kWidth, kHeight));
        Perlin::create();
        std::string error;
        ASSERT_TRUE(loadTextureCatalogue(kTextureDirectory, kSceneTextures, &error)) << error;
        ASSERT_TRUE(loadModelCatalogue(kModelDirectory, kSceneModels, &error)) << error;
        device = makeRef<Device>();
        // frame() sets this blend function again after every render, so each frame starts from the
        // same blend state.
        glBlendFunc(GL_ONE, GL_ONE); // the shell's baseline
    }
    void TearDown() override
    {
        // The part is released while the device, registries and Perlin still exist; they are torn
        // down only after it.
        if (part)
            part->release();
        part.reset();
        device.reset();
        for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
        Perlin::destroy();
        GLTest::TearDown();
    }

    void start()
    {
        part = makeRef<Cathedral>();
        part->setFirstBeat(kSceneStart); // as on the demo's timeline
        ASSERT_TRUE(part->init());
    }

    // One frame as the shell draws it; `adjust` runs between the update and
    // the render.
    void frame(float beat, const std::function<void()>& adjust = nullptr)
    {
        // All three buffers are cleared so nothing from the previous frame, stencil included,
        // reaches this one.
        device->resetState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        part->update(beat);
        if (adjust)
            adjust();
        part->render(device, beat);
        // Puts back depth test, depth writes and blending as the shell leaves them, so state a
        // render changed doesn't carry into the next frame.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }

    // The frame's luminance, bottom row first.
    std::vector<float> picture() const
    {
        std::vector<uint8_t> p(static_cast<size_t>(kWidth * kHeight * 3));
        // With a pack alignment of 1, rows are tightly packed, so the buffer of width × height × 3
        // bytes fits the read for any width.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        std::vector<float> l(static_cast<size_t>(kWidth * kHeight));
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = (p[3 * i] + p[3 * i + 1] + p[3 * i + 2]) / 3.0f;
        return l;
    }
    static double mean(const std::vector<float>& l)
    {
        double sum = 0.0;
        for (float v : l)
            sum += v;
        return sum / static_cast<double>(l.size());
    }
    // Detail: the mean difference between horizontal and vertical
    // neighbours. Blur lowers it.
    static double detail(const std::vector<float>& l)
    {
        double sum = 0.0;
        for (int y = 0; y + 1 < kHeight; ++y)
            for (int x = 0; x + 1 < kWidth; ++x) {
                const float c = l[static_cast<size_t>(y * kWidth + x)];
                sum += std::fabs(c - l[static_cast<size_t>(y * kWidth + x + 1)]) +
                       std::fabs(c - l[static_cast<size_t>((y + 1) * kWidth + x)]);
            }
        // Each of the 255 × 143 positions adds two differences, so a checkerboard of 0 and 255
        // scores 510.
        return sum / ((kWidth - 1) * (kHeight - 1));
    }
    // Pixels that differ by more than `by` between two pictures.
    static int changed(const std::vector<float>& a, const std::vector<float>& b, float by = 6.0f)
    {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += std::fabs(a[i] - b[i]) > by ? 1 : 0;
        return n;
    }

    Ref<Device> device;
    Ref<Cathedral> part;
};

TEST_F(CathedralSceneTest, TheTreeHasEveryLightStreamSwarmChainAndWorm)
{
    start();
    const Scene& scene = *part->scene();
    // The 89 lights come first in tree order, then 96 path lights, 24 for each of four paths,
    // which the loop below reads from index 89 on.
    EXPECT_EQ(nodesOf<PointLight>(scene).size(), 89u + 96u);
    EXPECT_EQ(nodesOf<AmbientLight>(scene).size(), 1u);
    EXPECT_EQ(nodesOf<PathStream>(scene).size(), 12u);
    EXPECT_EQ(nodesOf<CathedralCubeSystem>(scene).size(), 4u);
    EXPECT_EQ(nodesOf<CathedralChains>(scene).size(), 6u);
    EXPECT_EQ(nodesOf<PathWorm>(scene).size(), 12u);
    EXPECT_EQ(nodesOf<CathedralGrass>(scene).size(), 1u);
    // Every path light lies 2 from its path in the xz-plane, at its height.
    const std::vector<PointLight*> lights = nodesOf<PointLight>(scene);
    const std::vector<PathStream*> streams = nodesOf<PathStream>(scene);
    for (int s = 0; s < 4; ++s) {
        // Streams 8 to 11 carry the four paths those lights follow.
        const EnvelopePath& path = streams[static_cast<size_t>(8 + s)]->path();
        const float start = path.firstKeyTime(), range = path.lastKeyTime() - start;
        for (int k = 0; k < 24; ++k) {
            const float t = static_cast<float>(k) / 24.0f * range + start;
            const Vector3 on = path.at(t);
            const Vector3 light = lights[static_cast<size_t>(89 + 24 * s + k)]->transform().position;
            EXPECT_NEAR(std::hypot(light.x - on.x, light.z - on.z), 2.0f, 1e-3f) << "path " << s << " light " << k;
            EXPECT_NEAR(light.y, on.y, 1e-4f);
            // 1.5707964 is π/2, so the z offset runs through a full turn every four time units: at
            // t = 2 it is 2·cos(π) = -2, so the x offset is 0.
            EXPECT_NEAR(light.z - on.z, 2.0f * std::cos(t * 1.5707964f), 1e-3f);
        }
    }
}

TEST_F(CathedralSceneTest, EachChainLetsGoOfItsLastLinkOnItsBeatAndNotBefore)
{
    start();
    const std::vector<CathedralChains*> chains = nodesOf<CathedralChains>(*part->scene());
    ASSERT_EQ(chains.size(), 6u);
    // The release beats in tree order; chain 3 lets go first, at 344.
    const float releases[6] = {360.0f, 362.0f, 368.0f, 344.0f, 352.0f, 366.0f};
    std::vector<Vector3> anchor0, anchor13;
    for (CathedralChains* c : chains) {
        anchor0.push_back(c->springs()->masses()[0].position);
        anchor13.push_back(c->springs()->masses()[13].position);
    }
    for (size_t c = 0; c < chains.size(); ++c)
        EXPECT_EQ(chains[c]->releaseTime(), releases[c]);
    // Updates only (no drawing): every frame from the start to the end.
    for (float beat = 336.05f; beat < 384.0f; beat += 0.05f) {
        part->update(beat);
        for (size_t c = 0; c < chains.size(); ++c) {
            const Vector3 first = chains[c]->springs()->masses()[0].position;
            const Vector3 last = chains[c]->springs()->masses()[13].position;
            EXPECT_EQ(first, anchor0[c]) << "chain " << c << " mass 0 at beat " << beat;
            // Up to its release beat mass 13 must sit exactly where init put it. The half beat
            // after release is left unchecked while it starts to move, and after that it must be
            // more than 0.05 away.
            if (beat <= releases[c]) {
                // ASSERT ends the test at the first failing frame instead of reporting every later
                // one.
                ASSERT_EQ(last, anchor13[c]) << "chain " << c << " let go before its beat, at " << beat;
            } else if (beat > releases[c] + 0.5f) {
                ASSERT_GT((last - anchor13[c]).length(), 0.05f) << "chain " << c << " still holds at " << beat;
            }
        }
    }
    // By the end every freed end has swung well down.
    for (size_t c = 0; c < chains.size(); ++c)
        EXPECT_LT(chains[c]->springs()->masses()[13].position.y, anchor13[c].y - 5.0f) << "chain " << c;
    // The links follow their masses: link 13 spans masses 12 to 13.
    for (CathedralChains* c : chains) {
        // Link 13's world matrix must sit at mass 12, with its first column along the direction
        // from mass 12 to mass 13.
        const Matrix4& m = c->links()[13]->transform().worldMatrix;
        const Vector3 p12 = c->springs()->masses()[12].position, p13 = c->springs()->masses()[13].position;
        const Vector3 along = (p13 - p12).normalized();
        EXPECT_LT((m.translation() - p12).length(), 1e-4f);
        EXPECT_NEAR(m(0, 0), along.x, 1e-4f);
        EXPECT_NEAR(m(1, 0), along.y, 1e-4f);
        EXPECT_NEAR(m(2, 0), along.z, 1e-4f);
        EXPECT_GE(p13.y, -1e-3f) << "a fallen chain lies on the floor, not under it";
    }
}

TEST_F(CathedralSceneTest, StreamsShowStrictlyInsideTheirPathsAndRideAhead)
{
    start();
    const std::vector<PathStream*> streams = nodesOf<PathStream>(*part->scene());
    ASSERT_EQ(streams.size(), 12u);
    for (PathStream* s : streams) {
        const float a = s->startTime(), b = s->endTime();
        const struct {
            float beat;
            bool shown;
        } cases[] = {{a - 0.5f, false}, {a, false}, {a + 0.25f, true}, {(a + b) * 0.5f, true}, {b, false}};
        for (const auto& c : cases) {
            // Beats outside the scene's span, 336 to 384, are skipped.
            if (c.beat < 336.0f || c.beat >= 384.0f)
                continue;
            s->update(c.beat);
            EXPECT_EQ(s->visible(), c.shown) << "stream from " << a << " at " << c.beat;
            if (c.shown) {
                // The emitter rides the path at the last step's time, which
                // runs kStreamLead ahead of the beat.
                EXPECT_LE(s->lastTime(), c.beat + kStreamLead);
                // Together these bound lastTime to (beat + lead - step, beat + lead], one step of
                // the clock.
                EXPECT_GT(s->lastTime(), c.beat + kStreamLead - StepClock::kStep);
                EXPECT_EQ(s->sphere().center, s->path().at(s->lastTime()));
            }
        }
    }
}

TEST_F(CathedralSceneTest, EveryStretchOfTheSceneIsLitAndNoneBlownOut)
{
    start();
    for (float beat : {336.5f, 340.0f, 344.0f, 348.0f, 352.0f, 356.0f, 360.5f, 364.0f, 368.5f, 372.0f, 376.5f,
                       380.0f, 383.9f}) {
        frame(beat);
        const double b = mean(picture());
        // Mean luminance on the 0 to 255 scale must lie between 10 and 190.
        EXPECT_GT(b, 10.0) << "beat " << beat << " is black";
        EXPECT_LT(b, 190.0) << "beat " << beat << " is blown out";
    }
}

TEST_F(CathedralSceneTest, DepthOfFieldBlursWhatLiesOffTheFocusPlane)
{
    start();
    // The same frame sharp (strength 0) and as the scene draws it: at 352.5
    // the focus lies 10 ahead and most of the nave far beyond it; at 383.5
    // on the grass 2 ahead, with everything behind it.
    for (float beat : {352.5f, 383.5f}) {
        // adjust runs after update, so the strength of 0 set here is what render uses for this
        // frame.
        frame(beat, [&] { part->dofParams[0] = 0.0f; });
        const double sharp = detail(picture());
        frame(beat);
        const double blurred = detail(picture());
        // The blurred frame must keep under 80% of the sharp frame's detail without going flat.
        EXPECT_LT(blurred, sharp * 0.8) << "beat " << beat;
        EXPECT_GT(blurred, 0.0) << "beat " << beat;
    }
}

TEST_F(CathedralSceneTest, GrassIsCutIntoStrandsNotDrawnAsSolidCards)
{
    start();
    CathedralGrass* grass = nodesOf<CathedralGrass>(*part->scene()).front();
    auto* material = dynamic_cast<SamplerSetNode*>(grass->parent());
    ASSERT_NE(material, nullptr);
    const Ref<SamplerSet> strands = material->samplerSet();
    // The same cards with an opaque texture: what a solid card covers.
    SamplerSetBuilder builder;
    builder.setProgram(ResourceRegistry::instance(Registry::Programs).findAs<Program>("deferred_geometry"));
    builder.newSet();
    builder.add("diffuse", ResourceRegistry::instance(Registry::Textures).findAs<Texture>("white.png"));
    builder.add("specular", ResourceRegistry::instance(Registry::Textures).findAs<Texture>("white.png"));
    const Ref<SamplerSet> solid = builder.set();

    const float beat = 382.0f; // close on the grass at a pier's foot
    auto hideGrass = [&] { grass->setVisible(false); };
    frame(beat, hideGrass);
    const std::vector<float> without = picture();
    grass->setVisible(true);
    frame(beat);
    // Three frames against one baseline: grass hidden, grass with its strand texture, and the same
    // cards drawn solid.
    const int cut = changed(without, picture());
    material->setSamplerSet(solid);
    frame(beat);
    const int cards = changed(without, picture());
    // The strand set goes back so later frames draw the grass as the scene built it.
    material->setSamplerSet(strands);
    // Over 1/50 of the frame (736 pixels) must change, and under three quarters of what the solid
    // cards change.
    EXPECT_GT(cut, kWidth * kHeight / 50) << "the grass shows";
    EXPECT_LT(cut, cards * 3 / 4) << "strands cover clearly less than their cards";
}

TEST_F(CathedralSceneTest, WormsAreDrawnWhereTheyCrawl)
{
    start();
    // At 359 the first floor worm ends its crawl in view (at 350, where
    // this looked before, the chain let go at 344 hangs in front of them
    // once the scene has played there); hiding the worms changes the
    // picture, and the worms drawn after the cathedral's bins (with their
    // own, smaller vertex layout) leave no specks.
    const std::vector<PathWorm*> worms = nodesOf<PathWorm>(*part->scene());
    const float beat = 359.0f;
    frame(beat, [&] {
        for (PathWorm* w : worms)
            w->setVisible(false);
    });
    const std::vector<float> without = picture();
    frame(beat);
    const std::vector<float> with = picture();
    EXPECT_GT(changed(without, with), 100) << "the worms show";
    int specks = 0;
    for (int y = 1; y + 1 < kHeight; ++y)
        for (int x = 1; x + 1 < kWidth; ++x) {
            const float c = with[static_cast<size_t>(y * kWidth + x)];
            bool alone = true;
            // A pixel counts as a speck only if it differs by more than 120 from all four
            // neighbours.
            for (int d : {-1, 1})
                alone = alone && std::fabs(c - with[static_cast<size_t>(y * kWidth + x + d)]) > 120.0f &&
                        std::fabs(c - with[static_cast<size_t>((y + d) * kWidth + x)]) > 120.0f;
            specks += alone ? 1 : 0;
        }
    // Fewer than 1/500 of the frame (73 pixels) may be specks.
    EXPECT_LT(specks, kWidth * kHeight / 500);
}

TEST_F(CathedralSceneTest, AFrameAllocatesNothingAcrossTheScene)
{
    // Skips the test when the heap counter cannot see allocations.
    ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW();
    start();
    // A first pass lets the driver compile what each stretch of the scene
    // draws; the second counts.
    for (int pass = 0; pass < 2; ++pass)
        for (float beat = 336.1f; beat < 384.0f; beat += 1.1f) {
            const long before = programHeapAllocations();
            frame(beat);
            if (pass == 1) {
                EXPECT_EQ(programHeapAllocations() - before, 0) << "beat " << beat;
            }
        }
}

// The scene file as text, cut into its items, to write faulty copies.
std::vector<std::string> sceneItems(const std::string& text, std::string& header)
{
    std::vector<std::string> items;
    size_t at = text.find("\nLoadObjectLayer");
    header = text.substr(0, at + 1);
    for (++at; at < text.size();) {
        size_t next = std::string::npos;
        for (const char* start : {"\nLoadObjectLayer", "\nAddLight", "\nAddCamera"})
            next = std::min(next, text.find(start, at));
        next = next == std::string::npos ? text.size() : next + 1;
        items.push_back(text.substr(at, next - at));
        at = next;
    }
    return items;
}

class CathedralContentFaultTest : public CathedralSceneTest {
protected:
    std::string initWith(const std::string* sceneText)
    {
        // The directory is named by the process id, so runs in parallel write separate trees.
        const fs::path dir = fs::temp_directory_path() / ("orvo_katedral_" + std::to_string(getpid()));
        fs::create_directories(dir / "content" / "scenes");
        if (sceneText)
            std::ofstream(dir / "content" / "scenes" / "katedral.lws", std::ios::binary) << *sceneText;
        const fs::path previous = fs::current_path();
        // init() reads content/scenes/katedral.lws relative to the working directory, so the run
        // happens inside the temporary tree; the old directory is restored before the tree is
        // removed.
        fs::current_path(dir);
        part = makeRef<Cathedral>();
        // Only what init prints goes into the capture.
        testing::internal::CaptureStderr();
        const bool ok = part->init();
        const std::string printed = testing::internal::GetCapturedStderr();
        fs::current_path(previous);
        fs::remove_all(dir);
        // Every call expects init to fail.
        EXPECT_FALSE(ok);
        part.reset();
        return printed;
    }
    static std::string realScene()
    {
        // Reads the real scene file from the build directory as raw bytes.
        std::ifstream in(fs::path(ORVO_BIN_DIR) / kSceneFile, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string join(const std::string& header, const std::vector<std::string>& items)
    {
        std::string out = header;
        for (const std::string& item : items)
            out += item;
        return out;
    }
    // The item with channel `channel` left without keys.
    static std::string withoutKeys(std::string item, int channel)
    {
        const std::string open = "Channel " + std::to_string(channel) + "\n{ Envelope\n";
        // The item must contain this channel's envelope.
        const size_t from = item.find(open) + open.size();
        const size_t to = item.find("\n", from + 1);
        const size_t close = item.find("}\n", to);
        // Everything from the line after the opening up to the closing brace is replaced by a key
        // count of 0 and one behaviours line.
        item.replace(from, close - from, "  0\n  Behaviors 1 1\n");
        return item;
    }
};

TEST_F(CathedralContentFaultTest, EachFaultStopsTheBuildWithOneLineNamingIt)
{
    std::string header;
    const std::vector<std::string> items = sceneItems(realScene(), header);
    // The real file has 103 items; fewer keeps the first 60 plus the camera, which makes 61.
    ASSERT_EQ(items.size(), 103u);
    std::vector<std::string> fewer(items.begin(), items.begin() + 60);
    fewer.push_back(items.back()); // the camera stays last
    std::vector<std::string> noPath = items;
    // Item 7 loses its channel 0 keys and item 50 its channel 4 keys; the expected messages name
    // these indices.
    noPath[7] = withoutKeys(noPath[7], 0);
    std::vector<std::string> noLinkPitch = items;
    noLinkPitch[50] = withoutKeys(noLinkPitch[50], 4);

    const struct {
        const char* what;
        std::string text;
        bool present;
        const char* expected;
    } cases[] = {
        {"no scene file", "", false, "content/scenes/katedral.lws"},
        {"too few items", join(header, fewer), true, "61 items, the scene needs at least 103"},
        {"a path without x keys", join(header, noPath), true, "item 7 (worm.lwo:1) channel 0 has 0 keys, needs 1"},
        {"a chain link without pitch", join(header, noLinkPitch), true, "item 50 (chains-1.lwo:1) channel 4 has 0 keys, needs 1"},
    };
    for (const auto& c : cases) {
        const std::string printed = initWith(c.present ? &c.text : nullptr);
        EXPECT_NE(printed.find(c.expected), std::string::npos) << c.what << ": " << printed;
        // Each fault must print exactly one line.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << ": " << printed;
    }
}

TEST_F(CathedralContentFaultTest, ACathedralMeshWithTooFewBinsIsNamed)
{
    // The mesh is kept in chains so it can be added back to the new registry under both names; the
    // chains mesh has 2 bins where the scene needs 13.
    Ref<Mesh> chains = ResourceRegistry::instance(Registry::Meshes).findAs<Mesh>("chains-1.rmsh");
    ResourceRegistry::destroyInstance(Registry::Meshes);
    ResourceRegistry::instance(Registry::Meshes).add("chains-1.rmsh", chains);
    ResourceRegistry::instance(Registry::Meshes).add("katedral-1.rmsh", chains);
    const std::string scene = realScene();
    const std::string printed = initWith(&scene);
    EXPECT_NE(printed.find("content/models/katedral-1.rmsh: 2 bins, the scene needs 13"), std::string::npos)
        << printed;
}

} // namespace
