// The spring system: the fixed steps, rewinding, Verlet integration with
// the floor, pinned masses and the default constraint.

#include "effects/SpringSystem.h"

#include "noise/Perlin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace orvo;

namespace {

// Returns the same vector wherever the mass is, so positions follow the closed-form Verlet sums
// used below.
class ConstantForce : public SpringForceFunc {
public:
    explicit ConstantForce(const Vector3& f) : f_(f) {}
    Vector3 force(const Vector3&) override { return f_; }

private:
    Vector3 f_;
};

// Rejects NaN and infinity in any component, which is what an unstable integration would produce.
bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// From rest, k Verlet steps under a unit force along x move a mass by
// dt² k (k + 1) / 2: the displacement shows how many steps ran.
TEST(SpringSystem, RunsEveryFixedStepPassed)
{
    struct Case {
        const char* name;
        float from, to;
        // from is the time of the first step call, made with no masses; to is the time of the
        // second call, which has the mass.
        int steps; // of 1/30 beat between the two calls
    };
    // With steps of 1/30 beat, going from 1.0 to 1.04 crosses the boundary at 31/30 ≈ 1.0333,
    // while 1.03 stops short of it; going from 1.0 to 11.0 spans 10 × 30 = 300 steps.
    const Case cases[] = {
        {"the same time (a pause) runs nothing", 2.0f, 2.0f, 0},
        {"short of the next step's end", 1.0f, 1.03f, 0},
        {"one step", 1.0f, 1.04f, 1},
        {"a long pause runs every step", 1.0f, 11.0f, 300},
        {"time running backwards runs nothing", 1.04f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpringSystem s;
        s.setForceFunc(std::make_unique<ConstantForce>(Vector3(1.0f, 0.0f, 0.0f)));
        // The first call with no masses only sets the clock, so every step counted afterwards
        // starts from this time.
        s.step(c.from); // no mass yet: only the clock moves
        int m = s.addMass(Vector3(0.0f, 5.0f, 0.0f), false);
        s.step(c.to);
        // The clock snaps to the step boundary of the later time, so a call with an earlier time
        // leaves it where it was.
        EXPECT_EQ(s.lastTime(), StepClock::timeOf(StepClock::stepAt(std::max(c.from, c.to))));
        EXPECT_EQ(s.dt(), SpringSystem::kStep);
        const double h = double(SpringSystem::kStep) * SpringSystem::kStep;
        // For 300 steps the expected x is (1/900) × 300 × 301 / 2 ≈ 50.17, and the tolerance grows
        // with the step count to allow float rounding.
        EXPECT_NEAR(s.masses()[m].position.x, h * c.steps * (c.steps + 1) / 2.0, 1e-3 * (1 + c.steps));
        if (c.steps == 0) {
            // With no step run, the mass must still be exactly at its start, not merely near it.
            EXPECT_EQ(s.masses()[m].position.x, 0.0f);
        }
    }
}

TEST(SpringSystem, TheStateAtATimeDoesNotDependOnTheFramesThatLedThereAndRewindGoesBack)
{
    // saveStart records the start state, and rewind(100) puts the system at beat 100 from that
    // state, so every chain starts alike.
    auto makeChain = [] {
        auto s = std::make_unique<SpringSystem>();
        s->setForceFunc(std::make_unique<CathedralSpringForceFunc>());
        s->setConstraintFunc(std::make_unique<DefaultSpringConstraintFunc>());
        for (int k = 0; k < 8; ++k)
            s->addMass(Vector3(4.0f * k, 30.0f, 2.0f), k == 0 || k == 7);
        for (int j = 0; j < 7; ++j)
            s->addSpring(j, j + 1, 5.0f);
        s->saveStart();
        s->rewind(100.0f);
        return s;
    };
    auto release = [](SpringSystem& s) {
        // Called with each step's time during advance, so the unpin lands on the same step
        // whatever frame rate drives the calls.
        return [&s](float t) {
            if (t > 102.0f)
                s.masses()[7].pinned = false;
        };
    };
    auto once = makeChain();
    once->advance(104.5f, release(*once));
    for (double fps : {144.0, 60.0, 9.0}) {
        SCOPED_TRACE(fps);
        auto played = makeChain();
        // At 140 beats per minute, (140/60)/fps beats pass per frame, so 144, 60 and 9 fps give
        // different sequences of calls.
        for (double beat = 100.0; beat < 104.5; beat += (140.0 / 60.0) / fps)
            played->advance(static_cast<float>(beat), release(*played));
        played->advance(104.5f, release(*played));
        for (size_t k = 0; k < once->masses().size(); ++k)
            EXPECT_EQ(played->masses()[k].position, once->masses()[k].position) << k;
    }
    // Played on past the release, then rewound: pins and positions are back.
    auto rewound = makeChain();
    rewound->advance(110.0f, release(*rewound));
    ASSERT_FALSE(rewound->masses()[7].pinned);
    // Rewinding must restore the pin flags as well as the positions; mass 3 returns to 4 × 3 = 12
    // on x.
    rewound->rewind(100.0f);
    EXPECT_TRUE(rewound->masses()[7].pinned);
    EXPECT_EQ(rewound->masses()[3].position, Vector3(12.0f, 30.0f, 2.0f));
    rewound->advance(104.5f, release(*rewound));
    for (size_t k = 0; k < once->masses().size(); ++k)
        EXPECT_EQ(rewound->masses()[k].position, once->masses()[k].position) << k;
}

TEST(SpringSystem, FloorStopsIntegrationAtZero)
{
    SpringSystem s;
    // One step moves by 1000 × 1/900 ≈ 1.11, which takes the low mass far below zero and leaves
    // the high one well above it.
    s.setForceFunc(std::make_unique<ConstantForce>(Vector3(0.0f, -1000.0f, 0.0f)));
    int low = s.addMass(Vector3(1.0f, 0.001f, 2.0f), false);
    int high = s.addMass(Vector3(0.0f, 100.0f, 0.0f), false);
    // A time of 0.05 covers one step of 1/30.
    s.step(0.05f);
    EXPECT_EQ(s.masses()[low].position.y, 0.0f);
    EXPECT_EQ(s.masses()[low].position.x, 1.0f);
    // The clamp sets y to zero but keeps the previous y, so the next step's velocity is not taken
    // from the clamped value.
    EXPECT_EQ(s.masses()[low].previousPosition.y, 0.001f);
    EXPECT_GT(s.masses()[high].position.y, 0.0f);
    for (int i = 2; i < 20; ++i)
        s.step(0.05f * i);
    EXPECT_EQ(s.masses()[low].position.y, 0.0f) << "resting on the floor";
}

TEST(SpringSystem, PinnedMassesNeverMove)
{
    SpringSystem s;
    s.setForceFunc(std::make_unique<ConstantForce>(Vector3(0.3f, -2.0f, 0.1f)));
    s.setConstraintFunc(std::make_unique<DefaultSpringConstraintFunc>());
    const Vector3 anchorA(0.0f, 10.0f, 0.0f), anchorB(3.0f, 10.0f, 0.0f);
    int a = s.addMass(anchorA, true);
    int m1 = s.addMass(Vector3(1.0f, 9.0f, 0.0f), false);
    int m2 = s.addMass(Vector3(2.0f, 9.0f, 0.0f), false);
    int b = s.addMass(anchorB, true);
    EXPECT_EQ(s.addSpring(a, m1, 1.5f), 0);
    EXPECT_EQ(s.addSpring(m1, m2, 1.5f), 1);
    EXPECT_EQ(s.addSpring(m2, b, 1.5f), 2);
    // Both ends are pinned, so this spring can move neither; the system must still accept it and
    // return index 3.
    EXPECT_EQ(s.addSpring(a, b, 1.0f), 3) << "a spring between two pinned masses";
    for (int i = 1; i <= 200; ++i)
        s.step(i / 30.0f);
    EXPECT_EQ(s.masses()[a].position, anchorA);
    EXPECT_EQ(s.masses()[b].position, anchorB);
    EXPECT_LT(s.masses()[m1].position.y, 9.0f) << "the free masses sag";
    EXPECT_TRUE(finite(s.masses()[m1].position));
    EXPECT_TRUE(finite(s.masses()[m2].position));

    // Released, the end falls away from its anchor.
    s.masses()[b].pinned = false;
    for (int i = 201; i <= 260; ++i)
        s.step(i / 30.0f);
    EXPECT_LT(s.masses()[b].position.y, anchorB.y - 0.5f);
    EXPECT_EQ(s.masses()[a].position, anchorA);
}

TEST(SpringSystem, FreeFallWithoutConstraints)
{
    SpringSystem s;
    s.setForceFunc(std::make_unique<ConstantForce>(Vector3(0.0f, -1.5f, 0.0f)));
    int m0 = s.addMass(Vector3(0.0f, 1.0f, 0.0f), false);
    int m1 = s.addMass(Vector3(0.5f, 1.0f, 0.0f), false);
    s.addSpring(m0, m1, 0.1f); // ignored: no constraint functor
    const float dt = 1.0f / 30.0f;
    const int steps = 30;
    for (int i = 1; i <= steps; ++i)
        s.step(i * dt);
    // Verlet from rest: after k steps the drop is g dt² k (k + 1) / 2
    // (0.775 here); the float history carries rounding from step to step.
    double drop = 1.5 * double(dt) * double(dt) * steps * (steps + 1) / 2.0;
    EXPECT_NEAR(s.masses()[m0].position.y, 1.0 - drop, 1e-4);
    EXPECT_NEAR(s.masses()[m1].position.y, 1.0 - drop, 1e-4);
    EXPECT_EQ(s.masses()[m1].position.x, 0.5f);
}

// With no force functor, each mass's massForce is neither cleared nor replaced between steps, so a
// mass with zero force stays at rest.
TEST(SpringSystem, WithoutForceFunctorMassesKeepTheirForce)
{
    SpringSystem s;
    int still = s.addMass(Vector3(0.0f, 1.0f, 0.0f), false);
    int pushed = s.addMass(Vector3(0.0f, 1.0f, 0.0f), false);
    s.masses()[pushed].massForce = Vector3(100.0f, 0.0f, 0.0f);
    s.step(SpringSystem::kStep);
    s.step(2.0f * SpringSystem::kStep);
    EXPECT_EQ(s.masses()[still].position, Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(s.masses()[pushed].massForce, Vector3(100.0f, 0.0f, 0.0f));
    // Two steps of 1/30 from rest: 100 × (1/900) × (1 + 2).
    EXPECT_NEAR(s.masses()[pushed].position.x, 1.0f / 3.0f, 1e-5f);
}

// Both indices must lie in [0, mass count). A refused pair returns -1 and adds nothing, and
// accepted springs are numbered in the order they were added.
TEST(SpringSystem, AddSpringRefusesIndicesOutOfRange)
{
    SpringSystem s;
    s.addMass(Vector3(), false);
    s.addMass(Vector3(), false);
    const int bad[][2] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {5, 7}};
    for (auto& pair : bad)
        EXPECT_EQ(s.addSpring(pair[0], pair[1], 1.0f), -1) << pair[0] << ", " << pair[1];
    EXPECT_TRUE(s.springs().empty());
    EXPECT_EQ(s.addSpring(1, 0, 1.0f), 0);
    // A spring from a mass to itself passes the range check and is stored.
    EXPECT_EQ(s.addSpring(0, 0, 1.0f), 1);
    EXPECT_EQ(s.springs().size(), 2u);
}

TEST(DefaultSpringConstraint, MovesBothEndsHalfWayAndSkipsCoincidentEnds)
{
    // Each end takes half of the difference from the rest length, so one
    // spring on its own is satisfied at once.
    DefaultSpringConstraintFunc f;
    Vector3 a(0.0f, 0.0f, 0.0f), b(2.0f, 0.0f, 0.0f);
    f.constrain(a, b, 1.0f);
    // The length is 2 against a rest length of 1, so each end moves 0.5 inward.
    EXPECT_EQ(a, Vector3(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(b, Vector3(1.5f, 0.0f, 0.0f));

    Vector3 c(0.0f, 1.0f, 0.0f), d(0.0f, 1.5f, 0.0f);
    f.constrain(c, d, 1.5f);
    // The length is 0.5 against a rest length of 1.5, so each end moves 0.5 outward.
    EXPECT_EQ(c, Vector3(0.0f, 0.5f, 0.0f)) << "a compressed spring pushes apart";
    EXPECT_EQ(d, Vector3(0.0f, 2.0f, 0.0f));

    Vector3 e(1.0f, 2.0f, 3.0f), g(1.0f, 2.0f, 3.0f);
    f.constrain(e, g, 1.0f);
    EXPECT_EQ(e, Vector3(1.0f, 2.0f, 3.0f)) << "coincident ends give no direction";
    EXPECT_EQ(g, Vector3(1.0f, 2.0f, 3.0f));
}

// The constraint runs after the floor clamp within the step, so its push is not clamped again.
TEST(SpringSystem, ConstraintMayPushBelowTheFloorWithinTheStep)
{
    SpringSystem s;
    s.setConstraintFunc(std::make_unique<DefaultSpringConstraintFunc>());
    int top = s.addMass(Vector3(0.0f, 0.5f, 0.0f), true);
    int bottom = s.addMass(Vector3(0.0f, 0.0f, 0.0f), false);
    s.addSpring(top, bottom, 1.0f);
    s.step(0.05f);
    // Integration leaves the bottom mass at 0; the spring pulls it to
    // -0.25 (half of the missing 0.5) and the pinned top goes back.
    EXPECT_EQ(s.masses()[bottom].position.y, -0.25f);
    EXPECT_EQ(s.masses()[top].position.y, 0.5f);
}

// The x force is twice the one-dimensional noise at x, y is a constant -1.5, and z is the noise at
// z.
TEST(CathedralSpringForce, DownwardPullWithNoiseWind)
{
    const corvane::Perlin& noise = corvane::Perlin::instance();
    CathedralSpringForceFunc field;
    for (const Vector3& p : {Vector3(0.3f, 5.0f, 1.7f), Vector3(-12.25f, 0.0f, 40.5f), Vector3(3.0f, 1.0f, 4.0f)}) {
        Vector3 f = field.force(p);
        EXPECT_EQ(f.x, 2.0f * noise.noise1(p.x));
        EXPECT_EQ(f.y, -1.5f);
        EXPECT_EQ(f.z, noise.noise1(p.z));
    }
}

// A chain as the cathedral hangs it: fourteen masses 5 apart with both ends
// pinned, warmed up with 256 steps at i / 30, then released at one end.
TEST(CathedralSpringForce, ChainSettlesAndFallsWhenReleased)
{
    SpringSystem s;
    s.setForceFunc(std::make_unique<CathedralSpringForceFunc>());
    s.setConstraintFunc(std::make_unique<DefaultSpringConstraintFunc>());
    // The masses sit 4 apart while the rest length is 5, so each link is 1 longer than its gap and
    // the chain hangs slack from both ends.
    for (int k = 0; k < 14; ++k)
        s.addMass(Vector3(4.0f * k, 30.0f, 2.0f), k == 0 || k == 13);
    for (int j = 0; j < 13; ++j)
        ASSERT_EQ(s.addSpring(j, j + 1, 5.0f), j);
    // Starting at i = 0 makes the first call only set the clock, as in the first test.
    for (int i = 0; i < 256; ++i)
        s.step(i / 30.0f);

    const auto& m = s.masses();
    EXPECT_EQ(m[0].position, Vector3(0.0f, 30.0f, 2.0f));
    EXPECT_EQ(m[13].position, Vector3(52.0f, 30.0f, 2.0f));
    for (const auto& mass : m)
        EXPECT_TRUE(finite(mass.position));
    // The middle mass must hang more than 5 below the anchors at 30.
    EXPECT_LT(m[7].position.y, 25.0f) << "the slack chain sags";

    s.masses()[13].pinned = false;
    for (int i = 256; i < 300; ++i)
        s.step(i / 30.0f);
    // After the release, the free end must drop more than 1 within 44 more steps, while the other
    // anchor stays put.
    EXPECT_LT(s.masses()[13].position.y, 29.0f) << "the released end swings down";
    EXPECT_EQ(s.masses()[0].position, Vector3(0.0f, 30.0f, 2.0f));
}
