// The Electric chair's timing, one rule at a time, without a picture: the
// strips' reveal, a greeting's flight and burst, the cables' pulses, the
// corridor lights, the head's path points and its jolts.

#include "effects/EnvelopePath.h"
#include "noise/Perlin.h"
#include "scene/Light.h"
#include "scenes/electricchair/ElectricChairEmitter.h"
#include "scenes/electricchair/ElectricChairGreet.h"
#include "scenes/electricchair/ElectricChairHead.h"
#include "scenes/electricchair/ElectricChairPipes.h"
#include "scenes/electricchair/ElectricChairPointLight.h"
#include "scenes/electricchair/StripReveal.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;
using namespace orvo;
using namespace orvo::electricchair;

namespace {

// Step 1 starts at beat 256 and one more step comes every 2/3 beat, so step k starts at 256 + (k -
// 1)·2/3. For example, 258 = 256 + 3·2/3 is step 4 and 260 is step 7. At 255.9 the count must
// still be 0 just before the start.
TEST(ElectricChairReveal, StripsLightInSevenStepsOverTheFirstFourBeats)
{
    const struct {
        float beat;
        int32_t step;
    } cases[] = {
        {100.0f, 0}, {255.0f, 0}, {255.9f, 0},  // before the scene: nothing, never a negative count
        {256.0f, 1}, {256.5f, 1}, {256.67f, 2}, // a step every 2/3 beat
        {257.0f, 2}, {257.34f, 3}, {258.0f, 4}, {258.67f, 5}, {259.34f, 6},
        {260.0f, 7}, {261.0f, 7}, {335.9f, 7},  // all of them from 260 on
    };
    for (const auto& c : cases)
        EXPECT_EQ(revealStep(c.beat), c.step) << "beat " << c.beat;
}

// The range always ends where the bin ends and grows backwards by count/7 indices a step. With
// 1344/7 = 192, step 2 starts at 120 + 1344 - 384 and covers 384 indices.
TEST(ElectricChairReveal, EachStepDrawsTheTailOfTheBinInWholeSevenths)
{
    // A bin of 1,344 indices (a multiple of 21) at index 120, and one of 100.
    const MeshBin whole{120, 0, 1344, 0, 500, 4};
    const MeshBin ragged{30, 0, 100, 0, 60, 4};
    const struct {
        const MeshBin* bin;
        int32_t step;
        uint32_t first, count;
    } cases[] = {
        {&whole, 0, 120 + 1344, 0},
        {&whole, 1, 120 + 1344 - 192, 192},
        {&whole, 2, 120 + 1344 - 384, 384},
        {&whole, 7, 120, 1344},
        {&whole, 9, 120, 1344}, // clamped
        // 100 / 7 = 14 indices a step: the first two are never drawn.
        {&ragged, 1, 30 + 86, 14},
        {&ragged, 7, 32, 98},
    };
    for (const auto& c : cases) {
        const IndexRange r = revealedRange(*c.bin, c.step);
        EXPECT_EQ(r.first, c.first) << "count " << c.bin->count << " step " << c.step;
        EXPECT_EQ(r.count, c.count) << "count " << c.bin->count << " step " << c.step;
        EXPECT_EQ(r.first + r.count, c.bin->first + c.bin->count) << "the range ends with the bin";
        // A count that is a multiple of 21 gives a multiple of 3 indices each step (21/7 = 3), so
        // only those bins are held to whole triangles.
        if (c.bin->count % 21 == 0) {
            EXPECT_EQ(r.count % 3, 0u) << "whole triangles at step " << c.step;
        }
    }
    // With a count that is no multiple of 21 a step can end inside a triangle.
    EXPECT_NE(revealedRange(ragged, 1).count % 3, 0u);
}

// A pitch channel as the scene file has it: keys in seconds.
Ref<Envelope> pitchChannel(float firstSeconds, float lastSeconds)
{
    // The channel holds 2.6 at the first time and 0 at the last. The greeting's yaw is read back
    // as minus this channel, so it turns from -2.6 to 0 over the flight.
    Ref<Envelope> e = makeRef<Envelope>();
    e->addKey(2.6f, firstSeconds, KeyShape::TCB);
    e->addKey(0.0f, lastSeconds, KeyShape::TCB);
    return e;
}

// Both expected key times match 7/3 beats per second: 114·7/3 = 266 and 120·7/3 = 280.
TEST(ElectricChairGreeting, ShownFromItsFirstKeyUntilEightBeatsAfterItsLast)
{
    Perlin::create();
    ElectricChairEmitter sparks;
    sparks.sizeBase = 0.01f;
    // 114 s and 120 s: beats 266 and 280 once converted.
    Ref<Envelope> pitch = pitchChannel(114.0f, 120.0f);
    Ref<ElectricChairGreetController> flight = makeRef<ElectricChairGreetController>(pitch, &sparks);
    const float f = flight->firstKeyTime(), l = flight->lastKeyTime();
    EXPECT_NEAR(f, 266.0f, 1e-3f);
    EXPECT_NEAR(l, 280.0f, 1e-3f);
    // The greeting is given l, the beat that its fade and explosion in the cases below are counted
    // from.
    ElectricChairGreetModel greeting(MeshBin{0, 0, 3, 0, 2, 4}, nullptr, l);
    const Vector3 where(1.0f, 1.5f, -3.0f);
    greeting.transform().mode = TransformMode::Translate | TransformMode::Rotate;
    greeting.transform().position = where;

    // After l, alpha falls 0.4 a beat to 0.4 at l + 0.25, then 0.275 over 3.5 beats to 0.125 at l
    // + 3.75, then reaches 0 at l + 4. Explode is 1 - (1 - d/8)^4 for d beats past l, so d = 4
    // gives 1 - 0.5^4 = 0.9375.
    const struct {
        float beat;
        bool shown;
        float alpha; // before the flicker of at most 0.01
        float explode;
        // Respawn is expected at l + 0.1 and l + 0.25 but not at l or l + 0.3, which bounds the
        // window of the burst.
        bool sparks; // the emitter respawns after a spark step at that beat
    } cases[] = {
        {f - 0.01f, false, 1.0f, 0.0f, false},
        {f, true, 1.0f, 0.0f, false},
        {l - 1.0f, true, 1.0f, 0.0f, false},
        {l, true, 0.5f, 0.0f, false},
        {l + 0.1f, true, 0.46f, 1.0f - std::pow(1.0f - 0.1f / 8.0f, 4.0f), true}, // the burst
        {l + 0.25f, true, 0.4f, 1.0f - std::pow(1.0f - 0.25f / 8.0f, 4.0f), true},
        {l + 0.3f, true, 0.4f - 0.275f * 0.05f / 3.5f, 1.0f - std::pow(1.0f - 0.3f / 8.0f, 4.0f), false},
        {l + 3.75f, true, 0.125f, 1.0f - std::pow(1.0f - 3.75f / 8.0f, 4.0f), false},
        {l + 4.0f, true, 0.0f, 0.9375f, false},
        {l + 8.0f, true, 0.0f, 1.0f, false},
        {l + 8.01f, false, 0.0f, 1.0f, false},
    };
    for (const auto& c : cases) {
        // Both are reset for each case, the centre to a point away from the greeting, so a respawn
        // or centre left over from an earlier beat cannot pass the checks.
        sparks.respawn = false;
        sparks.center = Vector3(0.0f, -10.0f, 0.0f);
        // Visibility starts opposite to the expected value, so update must set it either way
        // rather than leave it as it was.
        greeting.setVisible(!c.shown);
        greeting.update(c.beat);
        flight->update(greeting, c.beat);
        flight->aimSparks(greeting, c.beat);
        EXPECT_EQ(greeting.visible(), c.shown) << "beat " << c.beat;
        EXPECT_NEAR(greeting.alpha(), c.alpha, 0.0101f) << "beat " << c.beat;
        EXPECT_NEAR(greeting.explode(), c.explode, 1e-4f) << "beat " << c.beat;
        EXPECT_EQ(sparks.respawn, c.sparks) << "beat " << c.beat;
        if (c.sparks) {
            EXPECT_EQ(sparks.center, where) << "the burst comes from the greeting";
            EXPECT_FLOAT_EQ(sparks.sizeRate, -0.005f);
        }
        if (c.shown) {
            EXPECT_FLOAT_EQ(greeting.transform().rotation.y, -pitch->evaluate(c.beat)) << "beat " << c.beat;
        }
    }
}

TEST(ElectricChairGreeting, ItsLightEasesInAndGoesOutAfterTheGreeting)
{
    // The intensity eases in as a smoothstep over half a beat from 266: at t = 0.25 it is 3·0.25²
    // - 2·0.25³ = 0.15625. It stays at 1 through beat 288 and is 0 just after.
    ElectricChairGreetLightController fade(266.0f, 288.0f);
    PointLight light;
    const struct {
        float beat, intensity;
    } cases[] = {{265.9f, 0.0f}, {266.0f, 0.0f}, {266.125f, 0.15625f}, {266.25f, 0.5f},
                 {266.5f, 1.0f}, {280.0f, 1.0f}, {288.0f, 1.0f}, {288.01f, 0.0f}};
    for (const auto& c : cases) {
        fade.update(light, c.beat);
        EXPECT_NEAR(light.intensity(), c.intensity, 1e-5f) << "beat " << c.beat;
    }
}

TEST(ElectricChairGreeting, WrapKeepsWorldCoordinatesInsideMinusOneToOne)
{
    const struct {
        float v, wrapped;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, -1.0f}, {-1.0f, -1.0f}, {2.5f, 0.5f}, {-3.25f, 0.75f}};
    for (const auto& c : cases)
        EXPECT_NEAR(wrapUnit(c.v), c.wrapped, 1e-6f) << c.v;
}

// A straight cable from x = 0 to x = 8 over path time 0 to 8.
EnvelopePath straightPath()
{
    // Only x and y get keys: x runs 0 to 8 over times 0 to 8, y holds 2 from time 0, and z has no
    // keys. The test below expects the bulge's y to be 2.
    EnvelopePath path{makeRef<Envelope>(), makeRef<Envelope>(), makeRef<Envelope>()};
    path.x->addKey(0.0f, 0.0f, KeyShape::Linear);
    path.x->addKey(8.0f, 8.0f, KeyShape::Linear);
    path.y->addKey(2.0f, 0.0f, KeyShape::Linear);
    return path;
}

TEST(ElectricChairPipes, BulgeAndLightRunTheCableEveryEightBeatsFromTheirStart)
{
    const int32_t j = 5; // the light sits 0.1 to the left of the bulge
    EnvelopePath path = straightPath();
    Ref<Envelope> travel = makePipeTravelEnvelope(0.0f, 8.0f, j);
    ElectricChairPipeModel pipe(nullptr, nullptr, path, travel);
    // The light is carried -0.1 in x from the bulge's point, so its x is checked at c.x - 0.1.
    ElectricChairPipeLightController carry(path, travel, Vector3(-0.1f, 0.0f, 0.0f));
    PointLight light;
    // Each run starts at 261, moves one unit a beat and restarts every 8 beats. So 269.25 is 0.25
    // into the second run and 333 = 261 + 9·8 is a fresh start. The light is 5 from 261 on and 0
    // before.
    const struct {
        float beat, x, intensity;
    } cases[] = {
        {250.0f, 0.0f, 0.0f},   {260.9f, 0.0f, 0.0f},  // resting at the start, dark
        {261.0f, 0.0f, 5.0f},   {263.0f, 2.0f, 5.0f},  {268.0f, 7.0f, 5.0f},
        {269.25f, 0.25f, 5.0f}, {273.0f, 4.0f, 5.0f},  // the second run
        {333.0f, 0.0f, 5.0f},   {335.0f, 2.0f, 5.0f},
    };
    for (const auto& c : cases) {
        pipe.update(c.beat);
        carry.update(light, c.beat);
        EXPECT_NEAR(pipe.bulge()[0], c.x, 1e-3f) << "beat " << c.beat;
        EXPECT_FLOAT_EQ(pipe.bulge()[1], 2.0f);
        EXPECT_FLOAT_EQ(pipe.bulge()[3], 0.5f);
        EXPECT_NEAR(light.transform().position.x, c.x - 0.1f, 1e-3f) << "beat " << c.beat;
        EXPECT_FLOAT_EQ(light.intensity(), c.intensity) << "beat " << c.beat;
    }
}

TEST(ElectricChairLights, CorridorLightsSwitchOnInTurnAndFlicker)
{
    Perlin::create();
    // Light i switches on at 256 + 2i. Sampled every 0.37 beats from then to 336, it must stay
    // within 0.5 to 1.5 and vary by more than 0.1.
    for (int32_t i = 0; i < 4; ++i) {
        const float on = 256.0f + 2.0f * static_cast<float>(i);
        ElectricChairPointLight flicker(on);
        PointLight light;
        flicker.update(light, on - 0.01f);
        EXPECT_EQ(light.intensity(), 0.0f) << "light " << i;
        // lo starts above the allowed range and hi below it, so the first sample sets both.
        float lo = 2.0f, hi = 0.0f;
        for (float beat = on; beat < 336.0f; beat += 0.37f) {
            flicker.update(light, beat);
            lo = std::min(lo, light.intensity());
            hi = std::max(hi, light.intensity());
        }
        EXPECT_GE(lo, 0.5f) << "light " << i;
        EXPECT_LE(hi, 1.5f) << "light " << i;
        EXPECT_GT(hi - lo, 0.1f) << "light " << i << " flickers";
    }
}

TEST(ElectricChairHead, SplineTakesTheFirst22KeysAndRepeatsTheLastOfAShortChannel)
{
    // x has 25 keys, y exactly 22 and z only 5. The spline's points must stop x early and repeat
    // z's last value, -4, from point 4 onwards.
    Envelope x, y, z;
    for (int i = 0; i < 25; ++i)
        x.addKey(static_cast<float>(i), 256.0f + 4.0f * static_cast<float>(i), KeyShape::TCB);
    for (int i = 0; i < 22; ++i)
        y.addKey(10.0f + static_cast<float>(i), 256.0f + 4.0f * static_cast<float>(i), KeyShape::TCB);
    for (int i = 0; i < 5; ++i)
        z.addKey(-static_cast<float>(i), 256.0f + 4.0f * static_cast<float>(i), KeyShape::TCB);
    ElectricChairHead head(nullptr, nullptr, nullptr, x, y, z);
    const float* s = head.spline();
    // Each point is four floats: x, y, z and the key time 256 + 4i.
    for (int i = 0; i < ElectricChairHead::kSplinePoints; ++i) {
        EXPECT_FLOAT_EQ(s[i * 4 + 0], static_cast<float>(i));
        EXPECT_FLOAT_EQ(s[i * 4 + 1], 10.0f + static_cast<float>(i));
        EXPECT_FLOAT_EQ(s[i * 4 + 2], -static_cast<float>(std::min(i, 4)));
        EXPECT_FLOAT_EQ(s[i * 4 + 3], 256.0f + 4.0f * static_cast<float>(i));
    }
}

TEST(ElectricChairHead, SpreadJoltsOnTheZapsAndEasesBack)
{
    // The spread rests at 0.1. The cases jolt it to -1 at 268, 272, 278 and 288 and to 3 at 304,
    // each easing back linearly over 4 beats. For example, 268.01 gives -1 + 1.1·0.01/4 =
    // -0.99725, and 270 lands midway at -0.45.
    Ref<Envelope> spread = makeHeadSpreadEnvelope();
    const struct {
        float beat, value;
    } cases[] = {
        {250.0f, 0.1f}, {267.9f, 0.1f}, {268.01f, -0.99725f}, {270.0f, -0.45f}, {271.99f, 0.09725f},
        {272.01f, -0.99725f}, {276.0f, 0.1f}, {277.9f, 0.1f}, {278.01f, -0.99725f}, {288.01f, -0.99725f},
        {303.9f, 0.1f}, {304.01f, 2.99275f}, {306.0f, 1.55f}, {308.0f, 0.1f}, {330.0f, 0.1f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(spread->evaluate(c.beat), c.value, 1e-3f) << "beat " << c.beat;
}

} // namespace
