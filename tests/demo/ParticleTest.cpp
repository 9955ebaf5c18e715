// The particle generator, the toolkit's emitters and operators on the CPU.

#include "effects/Emitter.h"
#include "effects/Operator.h"
#include "effects/Particle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvo;

namespace {

// A stream's sequence as it stands, without advancing it.
class Predictor {
public:
    // The predictor copies the stream's 32-bit state once, here, so later draws from the stream do
    // not move it and its own draws do not move the stream.
    explicit Predictor(const RandomStream& stream) : state_(stream.state()) {}
    // Steps only the local copy with the same step function the stream is expected to use, so each
    // value predicts the stream's next draw.
    float next() { return stepParticleRandom(state_); }

private:
    uint32_t state_;
};

} // namespace

TEST(ParticleRandom, FirstValuesFromStateOneWorkedOutByHand)
{
    // state 16807: (16807 >> 9) = 32, float bits 0x40000020 = 2 + 64 / 2^23.
    uint32_t state = 1;
    // The float in [2, 4) minus 3 gives the result: 2 + 2^-17 - 3 = -0.9999923706054688.
    EXPECT_EQ(stepParticleRandom(state), -0.9999923706054688f);
    // The states checked here fit state × 16807 modulo 2^32, so 1 becomes 16807 and 16807 becomes
    // 282475249.
    EXPECT_EQ(state, 16807u);
    EXPECT_EQ(stepParticleRandom(state), -0.868462324142456f);
    EXPECT_EQ(state, 282475249u);
    EXPECT_EQ(stepParticleRandom(state), -0.24439573287963867f);
    // 282475249 × 16807 = 4747561509943, which wraps modulo 2^32 to 1622647863.
    EXPECT_EQ(state, 1622647863u);
    EXPECT_EQ(stepParticleRandom(state), 0.4413478374481201f);
    // A state above 2^31 shows the state wraps at 2^32, not at a smaller modulus.
    EXPECT_EQ(state, 3095271137u);
}

TEST(ParticleRandom, StaysInMinusOneToOneAndCoversTheRange)
{
    uint32_t state = 1;
    float lowest = 1.0f, highest = -1.0f;
    // Two hundred thousand draws from state 1 are enough for values near both ends to appear.
    for (int i = 0; i < 200000; ++i) {
        float r = stepParticleRandom(state);
        ASSERT_GE(r, -1.0f);
        // The upper bound is exclusive, because the float built from the state lies in [2, 4)
        // before 3 is taken off.
        ASSERT_LT(r, 1.0f);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    // These only show that both ends are reached. The first test already shows the low end coming
    // within 1e-5 of -1.
    EXPECT_LT(lowest, -0.999f);
    EXPECT_GT(highest, 0.999f);
}

TEST(ParticleRandom, StreamsAreSeededIndependentAndDrawVectorsZYX)
{
    // Stream a uses the default seed and stream b an explicit one, so their sequences differ.
    RandomStream a, b(0xDEADBEEFu);
    EXPECT_EQ(a.state(), 1u) << "the default seed is the generator's classic 1";
    // Both predictions are taken before any draw, so they show each stream's sequence from its
    // seed.
    Predictor pa(a), pb(b);
    // Drawing from one stream leaves the other where it was.
    const float a1 = pa.next(), a2 = pa.next();
    EXPECT_EQ(a.next(), a1);
    EXPECT_EQ(a.next(), a2);
    // Stream b still gives its own first value after a has drawn twice.
    EXPECT_EQ(b.next(), pb.next());

    // These continue a's prediction after the two values already drawn.
    const float first = pa.next(), second = pa.next(), third = pa.next();
    const Vector3 v = a.nextVector();
    EXPECT_EQ(v.z, first);
    EXPECT_EQ(v.y, second);
    // The first value drawn goes to z and the third to x, the reverse of the component order.
    EXPECT_EQ(v.x, third);
    EXPECT_EQ(a.next(), pa.next()) << "nextVector draws exactly three values";

    // Reseeding starts the sequence again.
    a.reseed(1u);
    uint32_t state = 1u;
    // A fresh state of 1 stepped once must equal the reseeded stream's first draw.
    EXPECT_EQ(a.next(), stepParticleRandom(state));

    // Two emitters draw from streams of their own.
    SphereEmitter e1, e2;
    // A nonzero mass base keeps the inverse mass finite, so it can serve as the value compared.
    e1.massBase = e2.massBase = 1.0f;
    Particle p1, p2;
    e1.initParticle(p1);
    // The second call makes e1 draw eight values in all before e2 draws.
    e1.initParticle(p1);
    e2.initParticle(p2);
    Particle first1;
    SphereEmitter fresh;
    fresh.massBase = 1.0f;
    // A fresh emitter's first particle is the baseline. p2 can only match it if e2's stream
    // started untouched by e1.
    fresh.initParticle(first1);
    EXPECT_EQ(p2.inverseMass, first1.inverseMass) << "e1's draws did not move e2's stream";
}

TEST(Emitter, InitParticleDrawsMassSizeLifeDurationInThisOrder)
{
    SphereEmitter e;
    // Each field shows its own draw: inverse mass 1/(2 + r1), size r2,
    // life 5 + r3, decay life / (4 + r4).
    e.massBase = 2.0f;
    e.massSpread = 1.0f;
    e.sizeBase = 0.0f;
    e.sizeSpread = 1.0f;
    e.lifeBase = 5.0f;
    e.lifeSpread = 1.0f;
    e.durationBase = 4.0f;
    e.durationSpread = 1.0f;

    Predictor p(e.stream);
    // The expectations are worked out in double and rounded to float once, then compared exactly
    // with the emitter's floats.
    double r1 = p.next(), r2 = p.next(), r3 = p.next(), r4 = p.next();
    Particle particle;
    particle.position = {1, 2, 3};
    // Nonzero position, velocity and force show that initParticle sets them back to zero.
    particle.velocity = {4, 5, 6};
    particle.force = {7, 8, 9};
    e.initParticle(particle);

    EXPECT_EQ(particle.position, Vector3());
    EXPECT_EQ(particle.velocity, Vector3());
    EXPECT_EQ(particle.force, Vector3());
    // With massSpread 1, the mass is 2 + r1, which lies in [1, 3), and the particle stores its
    // inverse.
    EXPECT_EQ(particle.inverseMass, static_cast<float>(1.0 / (2.0 + r1)));
    EXPECT_EQ(particle.size, static_cast<float>(r2));
    float life = static_cast<float>(5.0 + r3);
    EXPECT_EQ(particle.life, life);
    // The decay divides the particle's float life, already rounded, by the duration 4 + r4.
    EXPECT_EQ(particle.decay, static_cast<float>(double(life) / (4.0 + r4)));
    EXPECT_EQ(e.stream.next(), p.next()) << "initParticle draws exactly four values";
}

TEST(SphereEmitter, EmitsOnTheSurfaceMovingOutwards)
{
    SphereEmitter e;
    e.massBase = e.lifeBase = e.sizeBase = e.durationBase = 1.0f;
    e.center = {1.0f, -2.0f, 3.0f};
    e.radius = 0.5f;
    e.speedBase = 0.25f;
    e.speedScale = 2.0f;

    Predictor p(e.stream);
    // The first four draws go to initParticle's mass, size, life and duration.
    for (int i = 0; i < 4; ++i)
        p.next();
    // The direction is drawn z, y, x, as nextVector does.
    float z = p.next(), y = p.next(), x = p.next();
    // The eighth draw sets the speed.
    float r = p.next();
    Particle particle;
    e.emit(particle);

    float inv = 1.0f / std::sqrt(x * x + y * y + z * z);
    // The direction is normalised, so the start position lies exactly one radius from the centre.
    Vector3 d(x * inv, y * inv, z * inv);
    EXPECT_EQ(particle.position, e.center + d * 0.5f);
    // speed = (1 + 0.5 r) × speedScale + speedBase. With r in [-1, 1) that gives [1.25, 3.25), the
    // range checked below.
    float speed = (1.0f + 0.5f * r) * 2.0f + 0.25f;
    EXPECT_EQ(particle.velocity, d * speed);
    EXPECT_NEAR((particle.position - e.center).length(), 0.5f, 1e-6f);
    EXPECT_GE(speed, 0.5f * 2.0f + 0.25f);
    EXPECT_LT(speed, 1.5f * 2.0f + 0.25f);
    EXPECT_EQ(e.stream.next(), p.next()) << "emit draws exactly eight values";
}

TEST(SphereEmitter, UpdateMovesAgesAndRespawnsOnlyWhenAsked)
{
    struct Case {
        const char* name;
        float life, size;
        bool respawn;
        bool reborn;
    };
    // With decay 2 and dt 0.05, a life of 0.05 falls to -0.05, and a size of 0.001 falls by 0.5 ×
    // 0.05 to -0.024. Either one ends the particle.
    const Case cases[] = {
        {"alive", 1.0f, 1.0f, true, false},
        {"life runs out", 0.05f, 1.0f, true, true},
        {"size runs out", 1.0f, 0.001f, true, true},
        {"dead without respawn", 0.05f, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new emitter, so no case sees another case's draws.
        SphereEmitter e;
        e.respawn = c.respawn;
        e.massBase = e.durationBase = 1.0f;
        e.lifeBase = 3.0f;
        e.sizeBase = 2.0f;
        e.center = {10.0f, 0.0f, 0.0f};
        e.radius = 1.0f;
        // A negative size rate makes sizes shrink by 0.5 per unit of time.
        e.sizeRate = -0.5f;

        Particle p;
        p.position = {0, 0, 0};
        p.velocity = {0.5f, 0.0f, 0.0f};
        p.force = {1, 1, 1};
        p.life = c.life;
        p.size = c.size;
        p.decay = 2.0f;
        p.inverseMass = 1.0f;
        std::vector<Particle> particles{p};
        e.update(particles, 0.05f);
        const Particle& q = particles[0];
        if (c.reborn) {
            // Placed by emit alone, not moved again in this update.
            EXPECT_NEAR((q.position - e.center).length(), 1.0f, 1e-6f);
            // Life and size come back exactly at their bases, since the spreads are left at their
            // defaults.
            EXPECT_EQ(q.life, 3.0f);
            EXPECT_EQ(q.size, 2.0f);
        } else {
            // The velocity is added unscaled by dt, so 0 + 0.5 gives x = 0.5.
            EXPECT_EQ(q.position, Vector3(0.5f, 0.0f, 0.0f));
            // Life falls by decay × dt: 1 - 2 × 0.05 = 0.9 for a particle that is alive.
            EXPECT_EQ(q.life, c.life - 2.0f * 0.05f);
            EXPECT_EQ(q.size, c.size + -0.5f * 0.05f);
        }
        // The force is cleared whether or not the particle was reborn.
        EXPECT_EQ(q.force, Vector3());
    }
}

TEST(SphereEmitter, DeadParticlesWithoutRespawnKeepMoving)
{
    SphereEmitter e;
    // Respawn is left at its default here, and the particle is expected to keep moving after it
    // dies.
    e.sizeRate = -1.0f;
    Particle p;
    p.velocity = {0.0f, 0.1f, 0.0f};
    p.life = 0.01f;
    p.size = 0.01f;
    p.decay = 1.0f;
    std::vector<Particle> particles{p};
    for (int i = 0; i < 10; ++i)
        e.update(particles, 0.02f);
    // Ten updates each add the unscaled velocity 0.1, giving y = 1.0.
    EXPECT_NEAR(particles[0].position.y, 1.0f, 1e-6f);
    // Life ends at 0.01 - 10 × 1 × 0.02 = -0.19, which is past zero with nothing to stop it.
    EXPECT_LT(particles[0].life, 0.0f);
    EXPECT_LT(particles[0].size, 0.0f);
}

// The typical chain (reflection plane, gravity, force to velocity) followed
// by the emitter's update, as the particle system runs them, over three
// steps of dt 0.02. Values worked out by hand:
//   step 1: under the plane (y = -0.5): v.y = -0.2 - (-0.2 × 0.02) = -0.196,
//           y = -0.5 + (-0.5 × 0.02) = -0.51; force.y = -0.5 × 0.02 = -0.01;
//           v.y = -0.196 + (-0.01 × 2 × 0.02) = -0.1964; y = -0.51 - 0.1964.
TEST(Operators, TypicalChainOverThreeStepsAgainstHandValues)
{
    // The order matters: the plane and gravity write forces and velocities before ForceToVelocity
    // turns force into velocity.
    std::vector<std::unique_ptr<Operator>> chain;
    // The normal is +y, the offset 0 and the factor 1, so only particles with y < 0 are under the
    // plane.
    chain.push_back(std::make_unique<ReflectionPlane>(Vector3(0, 1, 0), 0.0f, 1.0f));
    // The force is the direction times 0.5 times dt, per the hand values: force.y = -0.5 × 0.02.
    chain.push_back(std::make_unique<Force>(Vector3(0, -1, 0), 0.5f));
    chain.push_back(std::make_unique<ForceToVelocity>());
    SphereEmitter emitter;

    Particle above;
    above.position = {0.0f, 1.0f, 0.0f};
    above.velocity = {0.1f, 0.0f, 0.0f};
    above.inverseMass = 1.0f;
    above.life = above.size = 1.0f;
    Particle below;
    below.position = {0.0f, -0.5f, 0.0f};
    below.velocity = {0.1f, -0.2f, 0.0f};
    // An inverse mass of 2 doubles the velocity change from the same force, so the below particle
    // gets 2 × 0.02 instead of 1 × 0.02.
    below.inverseMass = 2.0f;
    below.life = below.size = 1.0f;
    std::vector<Particle> particles{above, below};

    // One step runs the operators in chain order and then the emitter's update, which moves the
    // particles and clears their forces.
    auto step = [&] {
        for (auto& op : chain)
            op->apply(particles, 0.02f);
        emitter.update(particles, 0.02f);
    };

    step();
    // Above the plane only gravity acts: v.y = -0.5 × 0.02 × 1 × 0.02.
    EXPECT_NEAR(particles[0].velocity.y, -0.0002, 1e-9);
    EXPECT_NEAR(particles[0].position.y, 1.0 - 0.0002, 1e-7);
    // x gains the unscaled velocity 0.1 on each step.
    EXPECT_NEAR(particles[0].position.x, 0.1, 1e-7);
    EXPECT_NEAR(particles[1].velocity.y, -0.1964, 1e-7);
    EXPECT_NEAR(particles[1].position.y, -0.7064, 1e-6);
    EXPECT_EQ(particles[1].force, Vector3()) << "the emitter clears the force";

    step();
    // v.y = -0.1964 + 0.1964 × 0.02 - 0.0004 = -0.192872;
    // y = -0.7064 - 0.7064 × 0.02 - 0.192872 = -0.913400.
    EXPECT_NEAR(particles[1].velocity.y, -0.192872, 1e-6);
    EXPECT_NEAR(particles[1].position.y, -0.9134, 1e-6);
    EXPECT_NEAR(particles[0].velocity.y, -0.0004, 1e-9) << "forces do not accumulate across steps";

    step();
    // v.y = -0.192872 + 0.192872 × 0.02 - 0.0004 = -0.18941456;
    // y = -0.9134 - 0.9134 × 0.02 - 0.18941456 = -1.12108256.
    EXPECT_NEAR(particles[1].velocity.y, -0.18941456, 1e-6);
    EXPECT_NEAR(particles[1].position.y, -1.12108256, 1e-6);
    // After three steps of 0.1, x = 0.3. The plane and gravity do not touch x.
    EXPECT_NEAR(particles[1].position.x, 0.3, 1e-6);
}

TEST(Operators, ReflectionPlaneUsesOffsetAndFactor)
{
    // Plane x - 1 = 0 (normal (1, 0, 0), offset -1), factor 2: a particle
    // at x = 0.5 is under it by s = -0.5.
    ReflectionPlane plane(Vector3(1, 0, 0), -1.0f, 2.0f);
    Particle p;
    p.position = {0.5f, 0.0f, 0.0f};
    p.velocity = {-1.0f, 3.0f, 0.0f};
    // This particle sits exactly on the plane and moves into it, which tests the boundary case.
    Particle onPlane;
    onPlane.position = {1.0f, 0.0f, 0.0f};
    onPlane.velocity = {-1.0f, 0.0f, 0.0f};
    std::vector<Particle> particles{p, onPlane};
    // Only the normal part of the velocity changes. The y velocity of 3 is checked unchanged
    // below.
    plane.apply(particles, 0.1f);
    // k = -1 × 2 = -2; v.x = -1 - (-2 × 0.1) = -0.8; x = 0.5 + (2 × -0.5) × 0.1 = 0.4.
    EXPECT_FLOAT_EQ(particles[0].velocity.x, -0.8f);
    EXPECT_FLOAT_EQ(particles[0].velocity.y, 3.0f);
    EXPECT_FLOAT_EQ(particles[0].position.x, 0.4f);
    EXPECT_EQ(particles[1].velocity.x, -1.0f) << "s = 0 is not under the plane";
    // No correction is made at s = 0, so the position stays put.
    EXPECT_EQ(particles[1].position.x, 1.0f);
}
