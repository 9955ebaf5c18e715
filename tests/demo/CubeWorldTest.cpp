// The Cube world's pieces on the CPU: the stuttered time, its controllers
// (windows, conversion of key times, the camera's shake) and the cloud
// orbits.

#include "effects/Particle.h"
#include "noise/Perlin.h"
#include "scene/Envelope.h"
#include "scenes/cubeworld/CubeWorldCloudEmitter.h"
#include "scenes/cubeworld/CubeWorldControllers.h"
#include "scenes/cubeworld/Stutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvane;
using namespace orvo;
using namespace orvo::cubeworld;

namespace {

// An envelope holding `value` from time 0 on.
Ref<Envelope> constant(float value)
{
    // A single linear key at time 0, so the envelope reads the same value at any beat the tests
    // pass to a controller.
    Ref<Envelope> e = makeRef<Envelope>();
    e->addKey(value, 0.0f, KeyShape::Linear);
    return e;
}

// Six envelopes, the number each controller here is built from; channel i holds base + 0.1 × (i +
// 1), so with the default base they read 0.1 to 0.6 and any expected value names the channel it
// came from.
struct Channels {
    Ref<Envelope> c[6];
    explicit Channels(float base = 0.0f)
    {
        for (int i = 0; i < 6; ++i)
            c[i] = constant(base + 0.1f * static_cast<float>(i + 1));
    }
};

} // namespace

// Each case pairs a beat with the scene time stutteredBeat must return: before 124 it passes
// through, and from 124 on it is rounded down onto a grid, as 126.6 goes to 126.5 and 127.4 to
// 127.0.
TEST(CubeWorldStutter, SceneTimeMovesInEverCoarserStepsFromBeat124)
{
    struct Case {
        float beat, scene;
    } const cases[] = {
        {0.0f, 0.0f},        {100.3f, 100.3f},   {123.99f, 123.99f}, // unchanged before the stutter
        {124.0f, 124.0f},    {124.03f, 124.0f},  {124.06f, 124.0f},  {124.3f, 124.25f}, // sixteenths
        {125.3f, 125.25f},   {125.1f, 125.0f},                                          // eighths
        {126.3f, 126.25f},   {126.6f, 126.5f},                                          // quarters
        {127.3f, 127.0f},    {127.4f, 127.0f},   {127.6f, 127.5f},  {127.99f, 127.5f}, // halves
        {128.2f, 128.0f},    {131.7f, 131.5f}, // past the range: still halves, no step beyond the table
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(stutteredBeat(c.beat), c.scene) << "beat " << c.beat;
}

// The pairs 31.99 and 32.0, and 64.0 and 64.01, pin both edges of the window, so moving either
// edge by a hundredth of a beat fails a case.
TEST(CubeWorldControllers, CrossesAreShownFrom32To64BothIncluded)
{
    struct Case {
        float beat;
        bool shown;
    } const cases[] = {{0.0f, false}, {31.99f, false}, {32.0f, true}, {48.0f, true},
                       {64.0f, true}, {64.01f, false}, {100.0f, false}};
    Channels ch;
    MetalCrossController cross(ch.c);
    for (const Case& c : cases) {
        Group node;
        // Position 9, 9, 9 is a marker: a hidden cross must leave it alone, while a shown one
        // overwrites x with 0.1 from the first channel.
        node.transform().position = Vector3(9, 9, 9);
        // Visibility starts as the opposite of the expected result, so a pass shows that update
        // set it rather than leaving the starting value.
        node.setVisible(!c.shown);
        cross.update(node, c.beat);
        EXPECT_EQ(node.visible(), c.shown) << "beat " << c.beat;
        // Hidden crosses keep their transform; shown ones take the channels.
        EXPECT_FLOAT_EQ(node.transform().position.x, c.shown ? 0.1f : 9.0f) << "beat " << c.beat;
    }
}

TEST(CubeWorldControllers, FlowerPartsAreHiddenBefore64)
{
    struct Case {
        float beat;
        bool shown;
    } const cases[] = {{0.0f, false}, {63.99f, false}, {64.0f, true}, {127.9f, true}};
    Channels ch;
    MetalFlowerController flower(ch.c);
    for (const Case& c : cases) {
        Group node;
        flower.update(node, c.beat);
        EXPECT_EQ(node.visible(), c.shown) << "beat " << c.beat;
    }
}

// All three controllers read the same six envelopes, and each is a temporary that lives only for
// its one update call.
TEST(CubeWorldControllers, EachControllerPutsItsChannelsWhereItsNodeNeedsThem)
{
    // Channels hold 0.1 ... 0.6 in the order the controller was given them.
    Channels ch;
    Group cube, plate, flower;
    MetalCubeController(ch.c).update(cube, 0.0f);
    MetalPlateController(ch.c).update(plate, 0.0f);
    // Beat 70 lies past 64, where the previous test shows the flower, so its transform is expected
    // to take the channels.
    MetalFlowerController(ch.c).update(flower, 70.0f);

    // The cube's rotation shows channels 4 to 6 negated, and the flower's shows channels 1 to 3
    // negated, while position and scale keep the channels' signs.
    struct Case {
        const char* what;
        Vector3 got, want;
    } const cases[] = {
        {"cube position", cube.transform().position, {0.1f, 0.2f, 0.3f}},
        {"cube rotation", cube.transform().rotation, {-0.4f, -0.5f, -0.6f}},
        {"plate position", plate.transform().position, {0.1f, 0.2f, 0.3f}},
        {"plate scale", plate.transform().scale, {0.4f, 0.5f, 0.6f}},
        {"flower rotation", flower.transform().rotation, {-0.1f, -0.2f, -0.3f}},
        {"flower scale", flower.transform().scale, {0.4f, 0.5f, 0.6f}},
        {"flower keeps its position", flower.transform().position, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.got.x, c.want.x) << c.what;
        EXPECT_FLOAT_EQ(c.got.y, c.want.y) << c.what;
        EXPECT_FLOAT_EQ(c.got.z, c.want.z) << c.what;
    }
}

TEST(CubeWorldControllers, KeyTimesTurnFromSecondsIntoBeatsOnceNegativeTimesStay)
{
    // x: 0 at -3 s, 0 at 0 s, 7 at 3 s: after the conversion the 3 s key
    // lies at beat 7, the negative key keeps its time.
    Ref<Envelope> x = makeRef<Envelope>();
    // The keys hold -7, 0 and 7 at -3 s, 0 s and 3 s, so a value read between the 0 s key and the
    // last key grows in step with time.
    x->addKey(-7.0f, -3.0f, KeyShape::Linear);
    x->addKey(0.0f, 0.0f, KeyShape::Linear);
    x->addKey(7.0f, 3.0f, KeyShape::Linear);
    Channels ch;
    ch.c[0] = x;
    // Building the controller rewrites the key times of the envelopes it is given, and it does so
    // in place.
    MetalCubeController first(ch.c);
    // A second controller over the same envelope converts nothing more.
    MetalPlateController second(ch.c);

    // The key at -3 keeps its time after conversion, while the 3 s key moves to 3 ×
    // kBeatsPerSecond.
    EXPECT_NEAR(x->firstKey()->time, -3.0f, 1e-6f);
    EXPECT_NEAR(x->lastKey()->time, 3.0f * Envelope::kBeatsPerSecond, 1e-5f);
    Group node;
    // At beat 3.5 the value must read 3.5, halfway between the 0 key and the converted last key at
    // beat 7. If the second controller had converted the keys again, the last key would sit
    // further out and beat 7 would read less than 7.
    first.update(node, 3.5f);
    EXPECT_NEAR(node.transform().position.x, 3.5f, 1e-4f);
    second.update(node, 7.0f);
    EXPECT_NEAR(node.transform().position.x, 7.0f, 1e-4f);
}

TEST(CubeWorldControllers, CameraShakesHeadingAndBankAlikeAndPitchByTheSecondNoise)
{
    // The expected shake below comes from this same noise instance, so the instance must exist
    // before the camera updates.
    Perlin::create();
    const Perlin& noise = Perlin::instance();
    struct Case {
        float x, y, z, heading, pitch, bank;
    } const cases[] = {{-9.0f, 5.0f, 9.5f, 0.7f, 0.3f, 0.0f}, {2.8f, 1.9f, 4.2f, -2.4f, 0.1f, 0.2f},
                       {0.37f, 4.41f, -3.3f, 3.0f, -0.2f, -0.1f}};
    for (const Case& c : cases) {
        Ref<Envelope> ch[6] = {constant(c.x),       constant(c.y),     constant(c.z),
                               constant(c.heading), constant(c.pitch), constant(c.bank)};
        CubeWorldCamera camera(ch);
        Group node;
        camera.update(node, 10.0f);
        // For heading 0.7, rotation.x must equal π − 0.7 + a, and bank gets the same a added.
        // Pitch takes b instead, which is sampled from y and z.
        const float a = 0.05f * noise.noise2(c.x, c.y), b = 0.05f * noise.noise2(c.y, c.z);
        const NodeTransform& t = node.transform();
        EXPECT_FLOAT_EQ(t.position.x, c.x);
        EXPECT_FLOAT_EQ(t.position.z, c.z);
        EXPECT_FLOAT_EQ(t.rotation.x, 3.1415927f - c.heading + a);
        EXPECT_FLOAT_EQ(t.rotation.y, c.pitch + b);
        EXPECT_FLOAT_EQ(t.rotation.z, c.bank + a);
    }
}

TEST(CubeWorldClouds, EveryCloudOrbitsTheOriginAtItsOwnRadiusHeightAndSpeed)
{
    CubeWorldCloudEmitter emitter;
    emitter.sizeBase = 1.5f;
    emitter.sizeSpread = 1.0f;
    emitter.lifeBase = 1.0f;
    emitter.massBase = 1.0f;
    emitter.durationBase = 1.0f;
    // 128 clouds, the same count the scene test expects the Cube world to hold.
    std::vector<Particle> clouds(128);
    for (Particle& p : clouds)
        emitter.emit(p);

    std::vector<Particle> before = clouds;
    // 50 steps of 1/30 s each, so 5/3 s pass in all.
    for (int step = 0; step < 50; ++step)
        emitter.update(clouds, 1.0f / 30.0f);

    // The starting values of 1 and -1 make the sign checks below fail if no speed falls on one
    // side of zero.
    float slowest = 1.0f, fastest = -1.0f;
    for (size_t i = 0; i < clouds.size(); ++i) {
        const Particle& p = clouds[i];
        const float radius = std::hypot(p.position.x, p.position.z);
        EXPECT_GE(radius, 6.0f);
        EXPECT_LT(radius, 12.0f);
        EXPECT_NEAR(radius, std::hypot(before[i].position.x, before[i].position.z), 1e-4f);
        EXPECT_GE(p.position.y, 0.0f);
        EXPECT_LT(p.position.y, 8.0f);
        EXPECT_EQ(p.position.y, before[i].position.y);
        EXPECT_GT(p.size, 0.0f);
        EXPECT_EQ(p.size, before[i].size);
        EXPECT_EQ(p.life, before[i].life);
        // The angle moved by its own speed times the elapsed time.
        EXPECT_NEAR(p.velocity.y - before[i].velocity.y, p.velocity.z * 50.0f / 30.0f, 1e-4f);
        slowest = std::fmin(slowest, p.velocity.z);
        fastest = std::fmax(fastest, p.velocity.z);
    }
    // Speeds spread both ways around zero.
    EXPECT_LT(slowest, 0.0f);
    EXPECT_GT(fastest, 0.0f);

    // The emitter's sequence is its own: the same seed gives the same sky.
    CubeWorldCloudEmitter again;
    Particle p;
    again.emit(p);
    EXPECT_EQ(p.position.x, before[0].position.x);
    EXPECT_EQ(p.position.z, before[0].position.z);
}
