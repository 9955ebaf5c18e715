// The cube stormer built from a small scene file of our own and stand-in
// meshes and textures: the arms' layer check, the rows of pulsing lights,
// the burst windows and emitter, the worms and their lights, the room, the
// streaks, and every way its content can be missing.

#include "scenes/cubestormer/CubeStormer.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/RenderTargets.h"
#include "scene/Light.h"
#include "scenes/cubestormer/CubeStormerControllers.h"
#include "scenes/cubestormer/CubeStormerParticles.h"
#include "scenes/cubestormer/Cues.h"
#include "effects/PathWorm.h"
#include "support/ContentFixtures.h"
#include "support/GLTestContext.h"
#include "support/RendererScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::cubestormer;
using namespace orvo::test;
using namespace corvane;

constexpr float kPi = 3.14159265358979f;

// One item of the fixture's scene file.
struct FixtureItem {
    std::string header;                                       // "LoadObjectLayer 1 Objects/x.lwo", "AddLight"…
    std::map<int, std::vector<std::pair<float, float>>> keys; // channel → (value, seconds)
};

// rubiks.lws as the scene needs it: 357 items, each with channels 0-5 of
// one key; worm paths with two keys; light items at (index, 2, 3).
struct RubiksFixture {
    std::vector<FixtureItem> items;

    // Lays out 357 items by index: 0 to 26 and 55 to 67 are layer 1 of cube.lwo, 27 to 54 are four
    // arms of seven items each, 68 to 355 are 288 lights, and 356 is the camera.
    RubiksFixture()
    {
        // The layer that each of an arm's seven items must load, applied to items 27 to 54 by (i -
        // 27) % 7. For example, item 29 gives index 2, so layer 3, and item 52 gives 25 % 7 = 4,
        // so layer 2.
        static const int kArmLayers[7] = {1, 2, 3, 4, 2, 3, 4};
        for (int i = 0; i < 357; ++i) {
            FixtureItem item;
            // The camera is checked first, because index 356 also passes the i >= 68 test that
            // makes lights.
            if (i == 356)
                item.header = "AddCamera";
            else if (i >= 68)
                item.header = "AddLight";
            else if (i >= 27 && i <= 54)
                item.header = "LoadObjectLayer " + std::to_string(kArmLayers[(i - 27) % 7]) + " Objects/arm.lwo";
            else
                item.header = "LoadObjectLayer 1 Objects/cube.lwo";
            // Each item gets channels 0 to 5, each with a single key of value 0 at time 0. Later
            // steps only overwrite some of these.
            for (int c = 0; c < 6; ++c)
                item.keys[c] = {{0.0f, 0.0f}};
            // A light's channels 0, 1 and 2 hold its index, 2 and 3. The pulsing test reads these
            // back as x = item, y = 2 and a row z based on 3.
            if (i >= 68 && i < 356) {
                item.keys[0] = {{static_cast<float>(i), 0.0f}};
                item.keys[1] = {{2.0f, 0.0f}};
                item.keys[2] = {{3.0f, 0.0f}};
            }
            // Channel 0 of the worm paths goes from 0 to 4. The worm test therefore expects the
            // light to sit at x = 2 halfway along, at beat 10.5.
            if (i >= 57 && i <= 66) // seconds 3 and 6: beats 7 and 14
                item.keys[0] = {{0.0f, 3.0f}, {4.0f, 6.0f}};
            items.push_back(item);
        }
    }

    // Serialises the items as LightWave scene text. Each item gets its header line, and each
    // stored channel gets an Envelope block with a key count and one Key line per key. Channels
    // come out in ascending order because keys is a std::map.
    std::string text() const
    {
        std::string s = "LWSC\n3\n\n";
        for (const FixtureItem& item : items) {
            s += item.header + "\nNumChannels 9\n";
            for (const auto& [channel, keys] : item.keys) {
                // std::to_string writes floats with six decimals, so a value like 68 appears as
                // "68.000000".
                s += "Channel " + std::to_string(channel) + "\n{ Envelope\n  " + std::to_string(keys.size()) + "\n";
                for (const auto& [value, time] : keys)
                    s += "  Key " + std::to_string(value) + " " + std::to_string(time) + " 3 0 0 0 0 0 0\n";
                s += "  Behaviors 1 1\n}\n";
            }
            s += "\n";
        }
        return s;
    }
};

// Each test gets a fresh part and registries. SetUp fills the registries with complete content,
// and TearDown drops the part before the registries and the GL context go.
class CubeStormerTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Nine machine bins and the star texture make up complete content. Cases of the
        // missing-content test call prepare again to swap in faulty content.
        prepare(9, true);
    }
    void TearDown() override
    {
        // The part is released first, so it no longer holds its references while the registries
        // that share those resources are destroyed.
        part.reset();
        destroyRegistries();
        GLTest::TearDown();
    }

    static void destroyRegistries()
    {
        for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
    }

    // The renderer's resources, stand-ins for the textures and meshes the
    // scene reads, a machine of `machineBins` bins, the star texture or not.
    void prepare(int machineBins, bool starTexture)
    {
        // Clearing the registries first lets prepare run a second time within one test and start
        // from empty registries.
        destroyRegistries();
        ASSERT_TRUE(createRendererResources(64, 48));
        registerPipelineTextures();
        ResourceRegistry& textures = ResourceRegistry::instance(Registry::Textures);
        // Every texture name the scene reads maps to the same checker texture, so lookups by name
        // succeed without real images.
        Ref<Object> checker = textures.find("test_checker");
        for (const char* name :
            {"brushed_metal.jpg", "blue_rusted_metal.jpg", "blue_rusted_metal_specular.jpg", "sand.jpg",
                "sand_specular.jpg", "cobbles.jpg", "cobbles_specular.jpg", "flagstones.jpg", "flagstones_specular.jpg",
                "metal_cube_side.jpg", "metal_cube_side_specular.jpg", "reptile.jpg", "reptile_dot3.jpg", "white.png"})
            textures.add(name, checker);
        // Leaving this out makes init fail with "mirel_stjerne.png: not loaded".
        if (starTexture)
            textures.add("mirel_stjerne.png", checker);
        // The night cubemap name is an alias for the pipeline's cubelight_cube.dds texture.
        textures.add("NightPath_256_cubemap.dds", textures.find("cubelight_cube.dds"));
        // The machine gets machineBins bins, the room 2 and the metal cube 1. Only the bin count
        // of each mesh is varied.
        registerMesh("cubestormer-1.rmsh", machineBins);
        registerMesh("outro-1.rmsh", 2);
        registerMesh("metal_cube-1.rmsh", 1);
    }

    static void registerMesh(const std::string& name, int bins)
    {
        Ref<Mesh> mesh = makeFloorAndCubeMesh();
        // Every bin is a copy of bin 1 of the floor-and-cube mesh, so only the number of bins
        // differs between meshes.
        mesh->setBins(std::vector<MeshBin>(static_cast<size_t>(bins), mesh->bin(1)));
        ResourceRegistry::instance(Registry::Meshes).add(name, mesh);
    }

    // Builds the part from the fixture; the line it printed, if any, in
    // `error`.
    bool build(const RubiksFixture& fixture)
    {
        const std::string path = dir.file("rubiks.lws");
        const std::string text = fixture.text();
        writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
        part = new CubeStormer(path);
        // Whatever init prints goes into `error`. A build that succeeds must leave it empty, as
        // the first test checks.
        testing::internal::CaptureStderr();
        const bool ok = part->init();
        error = testing::internal::GetCapturedStderr();
        return ok;
    }

    // The top-level chain after root: camera, ambient, 336 pulsing, 4 steady.
    std::vector<Node*> topLevel() const
    {
        std::vector<Node*> chain;
        // Walks the root's siblings, not its children. For the full fixture that gives 2 + 336 + 4
        // = 342 nodes.
        for (Node* n = part->scene()->root()->nextSibling().get(); n; n = n->nextSibling().get())
            chain.push_back(n);
        return chain;
    }

    // The first line the scene printed: the fault it found.
    std::string firstLine() const { return error.substr(0, error.find('\n')); }

    // Each build overwrites rubiks.lws in this per-test directory.
    TempDir dir{"cubestormer"};
    Ref<CubeStormer> part;
    std::string error;
};

// Every case starts from a fresh fixture and changes one header. Item 27 must be layer 1, item 29
// layer 3, item 52 layer 2, item 34 an arm of layer 1 and item 33 layer 4.
TEST_F(CubeStormerTest, TheArmsMustHaveTheirLayers)
{
    struct Case {
        const char* what;
        int item;
        const char* header; // nullptr: the fixture as it is
        bool builds;
    };
    const Case cases[] = {
        {"every layer right", 0, nullptr, true},
        {"first base of layer 2", 27, "LoadObjectLayer 2 Objects/arm.lwo", false},
        {"chain A's forearm of layer 4", 29, "LoadObjectLayer 4 Objects/arm.lwo", false},
        {"last arm's chain B upper arm of layer 3", 52, "LoadObjectLayer 3 Objects/arm.lwo", false},
        {"a light where the second base is", 34, "AddLight", false},
        {"a claw of layer 1", 33, "LoadObjectLayer 1 Objects/arm.lwo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RubiksFixture fixture;
        if (c.header)
            fixture.items[static_cast<size_t>(c.item)].header = c.header;
        // For each failing case, the first printed line must start with "rubiks.lws: item N ",
        // followed by the item that was changed.
        EXPECT_EQ(build(fixture), c.builds);
        if (c.builds) {
            EXPECT_EQ(error, "");
            continue;
        }
        // The first line names the file and the item.
        EXPECT_NE(firstLine().find("rubiks.lws: item " + std::to_string(c.item) + " "), std::string::npos) << error;
    }
}

TEST_F(CubeStormerTest, PulsingLightsFollowTheirRow)
{
    ASSERT_TRUE(build(RubiksFixture()));
    const Vector3 white(1, 1, 1), orange(0.9372549f, 0.42352942f, 0.07058824f), blue(0.6f, 0.8f, 1.0f);
    struct Case {
        int chainIndex; // among the 336
        int item;
        int n;
        Vector3 colour;
        float radius;
        float z;
        float phase, frequency;
    };
    // Chain index k below 240 is item 68 + k. From 240 on, the 48 items 308 to 355 appear twice:
    // first 1.6 below z = 3 and then 1.6 above it. Phase and frequency change with the row.
    const Case cases[] = {
        {0, 68, 0, white, 1.0f, 3.0f, 0.0f, 8.0f},
        {1, 69, 1, orange, 1.0f, 3.0f, 1.0f / kPi, 8.0f},
        {95, 163, 95, orange, 1.0f, 3.0f, 95.0f / kPi, 8.0f},
        {96, 164, 0, white, 1.0f, 3.3f, 0.0f, 8.0f},
        {99, 167, 3, orange, 1.0f, 3.3f, 3.0f / (2.0f * kPi), 8.0f},
        {240, 308, 0, white, 1.5f, 3.0f - 1.6f, 0.0f, -8.0f},
        {245, 313, 5, blue, 1.5f, 3.0f - 1.6f, 5.0f / (2.0f * kPi), -8.0f},
        {288, 308, 0, white, 1.5f, 3.0f + 1.6f, 0.0f, -8.0f},
        {335, 355, 47, blue, 1.5f, 3.0f + 1.6f, 47.0f / (2.0f * kPi), -8.0f},
    };
    const std::vector<Node*> chain = topLevel();
    // Two leading nodes, then 336 pulsing lights and 4 steady ones.
    ASSERT_EQ(chain.size(), 2u + 336u + 4u);
    for (float beat : {450.0f, 500.3f, 559.9f}) {
        part->update(beat);
        for (const Case& c : cases) {
            SCOPED_TRACE("item " + std::to_string(c.item) + " at beat " + std::to_string(beat));
            // The offset of 2 skips the camera and the ambient light.
            auto* light = dynamic_cast<PointLight*>(chain[static_cast<size_t>(2 + c.chainIndex)]);
            ASSERT_NE(light, nullptr);
            EXPECT_EQ(light->colour(), c.colour);
            EXPECT_EQ(light->radius(), c.radius);
            EXPECT_FLOAT_EQ(light->transform().position.x, static_cast<float>(c.item));
            EXPECT_FLOAT_EQ(light->transform().position.y, 2.0f);
            EXPECT_NEAR(light->transform().position.z, c.z, 1e-5f);
            // The expected intensity, 0.5 + 0.5·sin((phase + beat)·frequency), always lies between
            // 0 and 1. It is checked at three beats so that a fixed value cannot pass.
            EXPECT_NEAR(light->intensity(), 0.5f + 0.5f * std::sin((c.phase + beat) * c.frequency), 1e-4f);
        }
    }
    // The four steady lights at 45, 135, 225 and 315 degrees, radius 4.
    for (int k = 0; k < 4; ++k) {
        // The steady lights come after 2 + 336 nodes.
        auto* light = dynamic_cast<PointLight*>(chain[static_cast<size_t>(338 + k)]);
        ASSERT_NE(light, nullptr);
        // For k = 0, a is 45 degrees, which gives x = y = 4·sin 45° ≈ 2.83. These are world
        // positions, so the parents' transforms count.
        const float a = (90.0f * k + 45.0f) * kPi / 180.0f;
        EXPECT_NEAR(light->transform().worldPosition.x, 4.0f * std::sin(a), 1e-5f);
        EXPECT_NEAR(light->transform().worldPosition.y, 4.0f * std::cos(a), 1e-5f);
        EXPECT_EQ(light->intensity(), 1.0f);
    }
}

TEST_F(CubeStormerTest, TheBurstWindowsOpenStrictlyInsideHalfABeatLate)
{
    struct Case {
        float beat;
        bool open;
        Vector3 center;
    };
    // Each window is open strictly inside one beat. For example, 499.5 and 500.5 are closed while
    // 499.6 and 500.4 are open. Later windows move the centre to another face.
    const Case cases[] = {
        {499.4f, false, {}},
        {499.5f, false, {}},
        {499.6f, true, {-1, 0, 0}},
        {500.4f, true, {-1, 0, 0}},
        {500.5f, false, {}},
        {505.0f, true, {0, 1, 0}},
        {509.0f, true, {1, 0, 0}},
        {513.0f, true, {0, -1, 0}},
        {513.5f, false, {}},
        {530.0f, false, {}},
    };
    // A standalone system of 16 particles exercises only the burst emitter, without building the
    // scene.
    CubeStormerParticleSystem bursts;
    ASSERT_TRUE(bursts.init(16));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beat);
        bursts.update(c.beat);
        const CubeStormerEmitter& e = bursts.burstEmitter();
        EXPECT_EQ(e.respawn, c.open);
        // The duration spread is 4 only while a window is open and drops back to 0 once it closes.
        EXPECT_EQ(e.durationSpread, c.open ? 4.0f : 0.0f);
        if (c.open) {
            EXPECT_EQ(e.center, c.center);
        }
    }
}

TEST_F(CubeStormerTest, BurstsStartDeadAndLeaveTheFirstFaceOnBeat500)
{
    CubeStormerParticleSystem bursts;
    // 1024 particles, all of which must come out in the first window's first step.
    ASSERT_TRUE(bursts.init(1024));
    // Born with a duration of 0: infinite decay, dead after one step, no NaN.
    bursts.update(499.0f);
    // At beat 499, before any window, every particle must already be dead with a finite life.
    for (const Particle& p : bursts.particles()) {
        EXPECT_FALSE(std::isnan(p.life));
        EXPECT_LE(p.life, 0.0f);
    }
    // One step into the first window (u = beat - 0.5 past kBurst1): every
    // particle is born there and not yet moved.
    bursts.update(cubestormer::kBurst1 + cubestormer::kBurstDelay + StepClock::kStep);
    // Counts the particles that are alive after one step of the first window.
    int emitted = 0;
    for (const Particle& p : bursts.particles()) {
        if (p.life <= 0.0f)
            continue;
        ++emitted;
        // Born on the x = -1 face: x lies within 0.1 of -1, and y and z lie inside the face's
        // square.
        EXPECT_LE(std::fabs(p.position.x + 1.0f), 0.1f);
        EXPECT_LT(std::fabs(p.position.y), 1.0f + 1e-6f);
        EXPECT_LT(std::fabs(p.position.z), 1.0f + 1e-6f);
        // Away from the face's centre, along the offset from it.
        const Vector3 offset = p.position - Vector3(-1.0f, 0.0f, 0.0f);
        // A zero cross product means the velocity is parallel to the offset from the face centre.
        // A non-negative dot product means it points outward.
        const Vector3 cross = offset.cross(p.velocity);
        EXPECT_NEAR(cross.length(), 0.0f, 1e-5f);
        EXPECT_GE(offset.dot(p.velocity), 0.0f);
    }
    // Every one of the 1024 particles is emitted in that single step.
    EXPECT_EQ(emitted, 1024);
}

TEST_F(CubeStormerTest, WormsShowFromFirstToLastKeyAndTheirLightsOnlyBetween)
{
    ASSERT_TRUE(build(RubiksFixture()));
    // The first worm: P2 (root's second child) → its textures → the worms.
    Node* worms = part->scene()->root()->firstChild()->nextSibling()->firstChild().get();
    // The first child of the worms node must be a PathWorm, and its first child the light it
    // carries.
    auto* worm = dynamic_cast<PathWorm*>(worms->firstChild().get());
    ASSERT_NE(worm, nullptr);
    auto* light = dynamic_cast<PointLight*>(worm->firstChild().get());
    ASSERT_NE(light, nullptr);
    // The key times of 3 and 6 seconds become beats 7 and 14.
    const float first = worm->firstKeyTime(), last = worm->lastKeyTime();
    EXPECT_NEAR(first, 7.0f, 1e-5f);
    EXPECT_NEAR(last, 14.0f, 1e-5f);
    struct Case {
        float beat;
        bool shown;
        float intensity;
    };
    // One float before the first key and one after the last, the worm is hidden. At both keys it
    // shows with its light at 0. Only between them, as at beat 10, does the light reach 2.
    const Case cases[] = {
        {std::nextafter(first, 0.0f), false, 0.0f},
        {first, true, 0.0f},
        {10.0f, true, 2.0f},
        {last, true, 0.0f},
        {std::nextafter(last, 100.0f), false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beat);
        part->scene()->update(c.beat);
        EXPECT_EQ(worm->visible(), c.shown);
        EXPECT_EQ(light->intensity(), c.intensity);
    }
    // The light rides on the path: x goes from 0 to 4 over beats 7 to 14.
    part->scene()->update(10.5f);
    // (10.5 - 7) / 7 = 0.5 of the way along, which is x = 2 on a path from 0 to 4.
    EXPECT_NEAR(light->transform().worldPosition.x, 2.0f, 1e-4f);
}

TEST_F(CubeStormerTest, TheRoomShowsOnlyAfterBeat544AndTheStreaksAreQuarterLength)
{
    ASSERT_TRUE(build(RubiksFixture()));
    // The room stays hidden at exactly 544 and shows from the next representable float after it.
    struct Case {
        float beat;
        bool shown;
    };
    for (const Case& c : {Case{448.0f, false}, Case{543.9f, false}, Case{544.0f, false},
             Case{std::nextafter(544.0f, 600.0f), true}, Case{559.9f, true}}) {
        SCOPED_TRACE(c.beat);
        part->update(c.beat);
        EXPECT_EQ(part->room()->visible(), c.shown);
    }
    // Both streak directions are a quarter long and mirrored in x.
    LightStreaksEngine& streaks = part->lightStreaks();
    EXPECT_EQ(streaks.direction1[0], 0.25f);
    EXPECT_EQ(streaks.direction1[1], 0.25f);
    EXPECT_EQ(streaks.direction2[0], -0.25f);
    EXPECT_EQ(streaks.direction2[1], 0.25f);
    EXPECT_TRUE(part->glowEnabled);
    EXPECT_TRUE(part->streaksEnabled);
    EXPECT_FALSE(part->depthOfField);
}

TEST_F(CubeStormerTest, MissingContentStopsTheSceneWithOneLine)
{
    struct Case {
        const char* what;
        std::function<void(RubiksFixture&)> damage;
        std::function<void()> prepareContent;
        const char* expected;
    };
    // Each case breaks one thing, either in the fixture or in the registries, and names the text
    // expected on the first line. For example, erasing item 100 leaves 356 items.
    const Case cases[] = {
        {"too few items", [](RubiksFixture& f) { f.items.erase(f.items.begin() + 100); }, nullptr,
            "356 items, the scene needs at least 357"},
        {"no camera last", [](RubiksFixture& f) { f.items.back().header = "AddLight"; }, nullptr, "is not the camera"},
        {"a cube without its bank", [](RubiksFixture& f) { f.items[5].keys.erase(5); }, nullptr,
            "item 5 (cube.lwo:1) has no channel 5"},
        {"a light item without z", [](RubiksFixture& f) { f.items[200].keys.erase(2); }, nullptr,
            "item 200 (Light) has no channel 2"},
        {"a worm path without keys", [](RubiksFixture& f) { f.items[60].keys[0].clear(); }, nullptr,
            "item 60 (cube.lwo:1) channel 0 has 0 keys, needs 1"},
        {"the camera without heading", [](RubiksFixture& f) { f.items.back().keys.erase(3); }, nullptr,
            "item 356 (Camera) has no channel 3"},
        {"a machine of eight bins", nullptr, [this] { prepare(8, true); },
            "cubestormer-1.rmsh: 8 bins, the scene needs 9"},
        {"no star texture", nullptr, [this] { prepare(9, false); }, "mirel_stjerne.png: not loaded"},
    };
    // The eight-bin case is followed by prepare(9, false). That puts the machine back to nine
    // bins, so only the missing star texture remains at fault.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RubiksFixture fixture;
        if (c.damage)
            c.damage(fixture);
        if (c.prepareContent)
            c.prepareContent();
        // Builds are expected to fail on the first fault found, and the expected text is searched
        // for only in the first line.
        EXPECT_FALSE(build(fixture));
        EXPECT_NE(firstLine().find(c.expected), std::string::npos) << error;
    }
    // The scene file itself missing.
    part = new CubeStormer(dir.file("absent.lws"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(part->init());
    error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("absent.lws"), std::string::npos) << error;
}

} // namespace
