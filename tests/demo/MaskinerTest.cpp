// The Maskiner scene's rules that need no GL: which hammer keys are
// strikes, the flow of the bulges through the pipes, the hand's brightness,
// the flashes' swell and the particle streams.

#include "scenes/maskiner/Cues.h"
#include "scenes/maskiner/SplineEmitter.h"
#include "scenes/maskiner/StrikeFlow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::maskiner;
using corvane::Envelope;
using corvane::KeyShape;
using corvane::makeRef;
using corvane::Ref;

// A hammer's pitch channel in beats: rest, raised and rebound keys around
// every strike, as the scene file writes them.
Ref<Envelope> hammerPitch(const std::vector<float>& strikes, float strikeValue = 0.1f)
{
    // Keys go in as value then beat. Each strike gets five keys: rest a beat before, raised at
    // -0.8, the strike value on the beat, a rebound at -0.14 and rest again 0.6 beats after. Of
    // these, only the strike value can fall inside the strike interval.
    Ref<Envelope> e = makeRef<Envelope>();
    // The rest key at beat 190 comes before every strike these tests use. Its value 0 lies outside
    // the strike interval, so it never counts.
    e->addKey(0.0f, 190.0f, KeyShape::TCB);
    for (float s : strikes) {
        e->addKey(0.0f, s - 1.0f, KeyShape::TCB);
        e->addKey(-0.8f, s - 0.3f, KeyShape::TCB);
        // This is the only key whose value can make it a strike. Passing 0.14 puts it on the
        // excluded upper bound, which is how the third check in the strikes test gets a channel
        // with no strikes.
        e->addKey(strikeValue, s, KeyShape::Linear);
        e->addKey(-0.14f, s + 0.15f, KeyShape::Linear);
        e->addKey(0.0f, s + 0.6f, KeyShape::TCB);
    }
    return e;
}

// One expected envelope key, compared field by field against what keysOf reads back.
struct KeyWant {
    float time;
    float value;
    KeyShape shape;
};

std::vector<KeyWant> keysOf(const Envelope& e)
{
    std::vector<KeyWant> keys;
    // Walks the keys in the order the envelope links them, from firstKey along next.
    for (const corvane::EnvelopeKey* k = e.firstKey(); k; k = k->next)
        keys.push_back({k->time, k->value, k->shape});
    return keys;
}

// The interval is open at both ends. The nextafter cases show that 0.07 and 0.14 themselves are
// not strikes, while the nearest floats inside them are.
TEST(MaskinerStrikes, AKeyIsAStrikeStrictlyInsideTheInterval)
{
    const struct {
        float value;
        bool strike;
    } cases[] = {
        {0.07f, false},       {std::nextafter(0.07f, 1.0f), true}, {0.1f, true},
        {std::nextafter(0.14f, 0.0f), true}, {0.14f, false}, {0.0f, false},
        {-0.1f, false},       {-0.8f, false},                     {0.2f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isStrike(c.value), c.strike) << c.value;
}

TEST(MaskinerStrikes, OnlyTheStrikeKeysOfAPitchChannelCount)
{
    // strikeTimes gives the beats of the strike keys in the order the channel holds them.
    EXPECT_EQ(strikeTimes(*hammerPitch({192.0f, 198.5f, 205.0f})), (std::vector<float>{192.0f, 198.5f, 205.0f}));
    EXPECT_TRUE(strikeTimes(*hammerPitch({})).empty());
    // A channel whose swing never comes down into the interval has none.
    EXPECT_TRUE(strikeTimes(*hammerPitch({200.0f}, 0.14f)).empty());
}

TEST(MaskinerFlow, JumpsToTheStartAtEachStrikeAndArrivesBeforeTheNext)
{
    const struct {
        const char* what;
        std::vector<float> strikes;
        float delay;
        std::vector<KeyWant> keys;
    } cases[] = {
        {"no strike", {}, 0.0f, {}},
        {"one strike: the run takes two beats", {200.0f}, 0.0f,
         {{200.0f, 1.0f, KeyShape::Stepped}, {202.0f, 6.0f, KeyShape::Linear}}},
        {"several strikes", {192.0f, 198.5f, 205.0f}, 0.0f,
         {{192.0f, 1.0f, KeyShape::Stepped},
          {198.25f, 6.0f, KeyShape::Linear},
          {198.5f, 1.0f, KeyShape::Stepped},
          {204.75f, 6.0f, KeyShape::Linear},
          {205.0f, 1.0f, KeyShape::Stepped},
          {207.0f, 6.0f, KeyShape::Linear}}},
        {"a thin pipe lags by k quarter beats (k = 3)", {192.0f, 198.5f}, 0.75f,
         {{192.75f, 1.0f, KeyShape::Stepped},
          {199.0f, 6.0f, KeyShape::Linear},
          {199.25f, 1.0f, KeyShape::Stepped},
          {201.25f, 6.0f, KeyShape::Linear}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments are the pitch channel, the start value 1, the end value 6 and the lag in
        // beats.
        Ref<Envelope> flow = buildFlow(*hammerPitch(c.strikes), 1.0f, 6.0f, c.delay);
        const std::vector<KeyWant> keys = keysOf(*flow);
        ASSERT_EQ(keys.size(), c.keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_FLOAT_EQ(keys[i].time, c.keys[i].time) << "key " << i;
            EXPECT_FLOAT_EQ(keys[i].value, c.keys[i].value) << "key " << i;
            EXPECT_EQ(keys[i].shape, c.keys[i].shape) << "key " << i;
        }
    }
}

// Beat 195.125 is halfway between 192 and 198.25, so the linear run gives (1 + 6) / 2 = 3.5. The
// wait at 6 until 198.5 comes from the next key being stepped.
TEST(MaskinerFlow, TheBulgeRunsFromStartToEndBetweenStrikes)
{
    Ref<Envelope> flow = buildFlow(*hammerPitch({192.0f, 198.5f}), 1.0f, 6.0f);
    const struct {
        float beat;
        float s;
    } cases[] = {
        {191.0f, 1.0f},  // before the first strike it waits at the start
        {192.0f, 1.0f},  {195.125f, 3.5f}, {198.25f, 6.0f},
        {198.4f, 6.0f},  // it rests at the end until the next strike
        {198.5f, 1.0f},  {199.5f, 3.5f},   {200.5f, 6.0f}, {230.0f, 6.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(flow->evaluate(c.beat), c.s, 1e-4f) << "beat " << c.beat;
}

// The flow runs 0 to 5 here. Each strike lifts the alpha by one over the strike count, taking one
// beat. With one strike, halfway through that beat at 200.5 the alpha is 0.5.
TEST(MaskinerHand, ClimbsOneStepPerStrikeThenGlowsAndFades)
{
    const struct {
        const char* what;
        std::vector<float> strikes;
        std::vector<std::pair<float, float>> values; // beat, alpha
    } cases[] = {
        {"one strike", {200.0f}, {{199.0f, 0.0f}, {200.5f, 0.5f}, {201.0f, 1.0f}, {251.0f, 1.0f}}},
        {"three strikes, steps of a third",
         {200.0f, 210.0f, 220.0f},
         {{199.0f, 0.0f}, {200.0f, 0.0f}, {201.0f, 1.0f / 3.0f}, {209.0f, 1.0f / 3.0f}, {211.0f, 2.0f / 3.0f},
          {221.0f, 1.0f}, {251.0f, 1.0f}}},
        {"no strike: dark until the hand comes on", {}, {{192.0f, 0.0f}, {230.0f, 0.0f}, {251.9f, 0.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<Envelope> flow = buildFlow(*hammerPitch(c.strikes), 0.0f, 5.0f);
        // The alpha is derived from the flow envelope, not from the pitch channel. kHandFull and
        // kHandGone are passed through as they stand.
        Ref<Envelope> alpha = buildHandAlpha(*flow, kHandFull, kHandGone);
        for (const auto& [beat, value] : c.values)
            EXPECT_NEAR(alpha->evaluate(beat), value, 2e-3f) << "beat " << beat;
        // These three checks hold for every case, with or without strikes. From beat 252 the alpha
        // starts at full, is half at 254 and is zero by 256. The looser tolerance at 252.01 allows
        // for the fade having just begun.
        EXPECT_NEAR(alpha->evaluate(252.0f + 0.01f), 1.0f, 1e-2f);
        EXPECT_NEAR(alpha->evaluate(254.0f), 0.5f, 1e-2f);
        EXPECT_NEAR(alpha->evaluate(256.0f), 0.0f, 1e-6f);
        // Samples every quarter beat across the whole run. The alpha must stay finite and within 0
        // to 1 at every sample.
        for (float beat = 190.0f; beat < 258.0f; beat += 0.25f) {
            const float a = alpha->evaluate(beat);
            EXPECT_TRUE(std::isfinite(a) && a >= -1e-6f && a <= 1.0f + 1e-6f) << "beat " << beat << ": " << a;
        }
    }
}

// The glow rests at 0.1 outside the open span from 206 to 207. Inside it, the glow jumps to 2,
// falls to 1 by 206.55 and to about 0 just before 207. Both ends of the span already read the
// resting 0.1.
TEST(MaskinerFlashes, SwellOnlyWithinTheirBeat)
{
    const struct {
        float beat;
        float glow;
    } cases[] = {
        {192.0f, 0.1f}, {205.99f, 0.1f}, {206.0f, 0.1f}, {206.05f, 2.0f}, {206.1f, 2.0f},
        {206.55f, 1.0f}, {206.99f, 0.0f}, {207.0f, 0.1f}, {207.01f, 0.1f}, {250.0f, 0.1f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(flashGlow(c.beat), c.glow, 2e-3f) << "beat " << c.beat;
}

// A path along x: x = t over path beats 0 to 8, y = 1, z = -t.
EnvelopePath straightPath(float from = 0.0f, float to = 8.0f)
{
    // The y channel has a single key, so y stays at 1 everywhere on the path.
    EnvelopePath path{makeRef<Envelope>(), makeRef<Envelope>(), makeRef<Envelope>()};
    path.x->addKey(from, from, KeyShape::Linear);
    path.x->addKey(to, to, KeyShape::Linear);
    path.y->addKey(1.0f, from, KeyShape::Linear);
    path.z->addKey(-from, from, KeyShape::Linear);
    path.z->addKey(-to, to, KeyShape::Linear);
    return path;
}

TEST(MaskinerStreams, ParticlesRideTheirPathAndWrapAtItsEnd)
{
    MaskinSplineEmitter emitter(straightPath());
    // Each emit call sets a particle's place by its order of emission. With 256 particles the
    // first sits at path beat 0 and the last at 8.
    std::vector<Particle> particles(256);
    for (Particle& p : particles)
        emitter.emit(p);
    // Spread along the path by their places, a spiral offset off the axis.
    for (size_t n : {size_t(0), size_t(100), size_t(255)}) {
        const Particle& p = particles[n];
        // For example, n = 100 gives t = 800 / 255, about 3.137.
        const float t = 8.0f * static_cast<float>(n) / 255.0f;
        EXPECT_NEAR(p.life, t, 1e-4f);
        // The velocity's x and y form an offset of length 0.02 off the axis. The checks below find
        // it added to the path point.
        EXPECT_NEAR(std::sqrt(p.velocity.x * p.velocity.x + p.velocity.y * p.velocity.y), 0.02f, 1e-5f);
        EXPECT_NEAR(p.position.x, t + p.velocity.x, 1e-4f);
        EXPECT_NEAR(p.position.y, 1.0f + p.velocity.y, 1e-4f);
        EXPECT_GT(p.size, 0.0f);
    }
    // A quarter of a path beat per beat; past the end they come round to
    // the start, and none dies.
    // The step moves the places; place puts the particles there.
    const float before = particles[100].life;
    // Two beats at a quarter path beat per beat add 0.5 to each place. Particle 255 goes from 8 to
    // 8.5, and 8.5 minus the path length 8 leaves 0.5.
    emitter.update(particles, 2.0f);
    emitter.place(particles);
    EXPECT_NEAR(particles[100].life, before + 0.5f, 1e-4f);
    EXPECT_NEAR(particles[255].life, 0.5f, 1e-4f) << "wrapped from the end (8) to the start";
    for (const Particle& p : particles) {
        EXPECT_GE(p.life, 0.0f);
        // Every place stays within the half-open range from 0 to 8, so a place of exactly 8 has
        // wrapped.
        EXPECT_LT(p.life, 8.0f);
        EXPECT_NEAR(p.position.x, p.life + p.velocity.x, 1e-3f);
    }
}

TEST(MaskinerStreams, AZeroLengthPathHoldsItsParticlesAtItsStart)
{
    // A path from 3 to 3 has zero length. After emit, update and place, each place stays at 3 and
    // the positions must come out finite.
    MaskinSplineEmitter emitter(straightPath(3.0f, 3.0f));
    std::vector<Particle> particles(4);
    for (Particle& p : particles)
        emitter.emit(p);
    emitter.update(particles, 0.5f);
    emitter.place(particles);
    for (const Particle& p : particles) {
        EXPECT_FLOAT_EQ(p.life, 3.0f);
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.z));
    }
}

TEST(MaskinerStreams, ScatteredParticlesLeaveThePathAndDrift)
{
    MaskinSplineEmitter emitter(straightPath());
    std::vector<Particle> particles(64);
    for (Particle& p : particles)
        emitter.emit(p);
    emitter.scatter = true;
    // Keeps the positions and places as they were when scattering began, for comparison
    // afterwards.
    std::vector<Particle> start = particles;
    // Sixty updates of a thirtieth of a beat add up to two beats.
    for (int i = 0; i < 60; ++i)
        emitter.update(particles, 1.0f / 30.0f);
    double drift = 0.0, spread = 0.0;
    for (size_t i = 0; i < particles.size(); ++i) {
        EXPECT_FLOAT_EQ(particles[i].life, start[i].life) << "no longer riding";
        drift += particles[i].position.z - start[i].position.z;
        spread += std::fabs(particles[i].position.x - start[i].position.x);
    }
    drift /= static_cast<double>(particles.size());
    // The mean z change is averaged over all 64 particles. The tolerance of 0.15 leaves room for
    // each particle's own drift.
    EXPECT_NEAR(drift, -1.0, 0.15) << "half a unit per beat towards -z, for two beats";
    EXPECT_GT(spread, 0.0);
}

} // namespace
