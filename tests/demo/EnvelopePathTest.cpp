// Paths over envelopes, as the scenes feed their worms and pipes.

#include "effects/EnvelopePath.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace orvo;

namespace {

// Two linear keys: value v0 at time t0 and value v1 at time t1, as addKey takes the value before
// the time.
Ref<Envelope> linear(float v0, float t0, float v1, float t1)
{
    Ref<Envelope> e = makeRef<Envelope>();
    e->addKey(v0, t0, KeyShape::Linear);
    e->addKey(v1, t1, KeyShape::Linear);
    return e;
}

} // namespace

TEST(EnvelopePath, EvaluatesEachCoordinateAndSpansTheKeysOfX)
{
    EnvelopePath path{linear(0, 2, 4, 6), linear(1, 0, 1, 10), linear(-2, 2, 2, 4)};
    EXPECT_EQ(path.firstKeyTime(), 2.0f);
    EXPECT_EQ(path.lastKeyTime(), 6.0f);
    for (float t : {1.0f, 2.0f, 3.5f, 6.0f, 8.0f}) {
        Vector3 expected(path.x->evaluate(t), path.y->evaluate(t), path.z->evaluate(t));
        EXPECT_EQ(path.at(t), expected) << t;
        EnvelopeWormFunctor worm(path);
        EnvelopePipeFunctor pipe(path);
        EXPECT_EQ(worm.position(t), expected);
        EXPECT_EQ(pipe.position(t), expected);
    }
    // At t = 4, x is halfway from 0 to 4 over times 2 to 6, y is the constant 1, and z has reached
    // its last key, 2.
    EXPECT_EQ(path.at(4.0f), Vector3(2.0f, 1.0f, 2.0f));

    // A missing channel evaluates to 0, and with no x the key-time span is 0 to 0.
    EnvelopePath partial{nullptr, linear(1, 0, 3, 2), nullptr};
    EXPECT_EQ(partial.at(1.0f), Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(partial.firstKeyTime(), 0.0f);
    EXPECT_EQ(partial.lastKeyTime(), 0.0f);
}
