#include "scene/Envelope.h"

#include "core/Ref.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <vector>

using namespace corvane;

namespace {

Ref<Envelope> envelope(std::initializer_list<std::pair<float, float>> valueTime, KeyShape shape)
{
    auto e = makeRef<Envelope>();
    for (auto [value, time] : valueTime)
        e->addKey(value, time, shape);
    return e;
}

EnvelopeKey* addKey(Envelope& e, float value, float time, KeyShape shape)
{
    return e.addKey(value, time, shape);
}

std::vector<float> values(const Envelope& e)
{
    std::vector<float> v;
    for (const EnvelopeKey* k = e.firstKey(); k; k = k->next)
        v.push_back(k->value);
    return v;
}

// Keys (5, time 0) and (15, time 10), both Linear: value = 5 + t on the
// span, a period of 10 and a rise of 10 per period.
struct BehaviourCase {
    const char* what;
    Behaviour pre, post;
    float t;
    float expected;
};

TEST(Envelope, BehavioursBeforeAndAfterTheKeys)
{
    const BehaviourCase cases[] = {
        {"inside the span", Behaviour::Constant, Behaviour::Constant, 5.0f, 10.0f},
        {"pre Reset", Behaviour::Reset, Behaviour::Constant, -1.0f, 0.0f},
        {"pre Constant", Behaviour::Constant, Behaviour::Reset, -1.0f, 5.0f},
        {"pre Repeat", Behaviour::Repeat, Behaviour::Constant, -1.0f, 14.0f},
        // wrapped to 9 with one period added (n = -1, odd): mirrored to 1
        {"pre Oscillate", Behaviour::Oscillate, Behaviour::Constant, -1.0f, 6.0f},
        {"pre Oscillate, two periods", Behaviour::Oscillate, Behaviour::Constant, -17.0f, 8.0f},
        {"pre OffsetRepeat", Behaviour::OffsetRepeat, Behaviour::Constant, -1.0f, 4.0f},
        {"pre OffsetRepeat, two periods", Behaviour::OffsetRepeat, Behaviour::Constant, -17.0f, -12.0f},
        {"pre LinearExtrapolate", Behaviour::LinearExtrapolate, Behaviour::Constant, -1.0f, 4.0f},
        {"post Reset", Behaviour::Constant, Behaviour::Reset, 12.0f, 0.0f},
        {"post Constant", Behaviour::Reset, Behaviour::Constant, 12.0f, 15.0f},
        {"post Repeat", Behaviour::Constant, Behaviour::Repeat, 12.0f, 7.0f},
        {"post Repeat, far", Behaviour::Constant, Behaviour::Repeat, 1003.0f, 8.0f},
        {"post Oscillate (odd count)", Behaviour::Constant, Behaviour::Oscillate, 12.0f, 13.0f},
        {"post Oscillate (even count)", Behaviour::Constant, Behaviour::Oscillate, 25.0f, 10.0f},
        {"post OffsetRepeat", Behaviour::Constant, Behaviour::OffsetRepeat, 12.0f, 17.0f},
        {"post OffsetRepeat, three periods", Behaviour::Constant, Behaviour::OffsetRepeat, 32.0f, 37.0f},
        {"post LinearExtrapolate", Behaviour::Constant, Behaviour::LinearExtrapolate, 12.0f, 17.0f},
        {"post at the last key", Behaviour::Reset, Behaviour::Reset, 10.0f, 15.0f},
        {"pre at the first key", Behaviour::Reset, Behaviour::Reset, 0.0f, 5.0f},
        // Codes outside the list hold the end values.
        {"post unknown code", Behaviour::Constant, static_cast<Behaviour>(9), 12.0f, 15.0f},
        {"pre unknown code", static_cast<Behaviour>(-3), Behaviour::Constant, -1.0f, 5.0f},
    };
    auto e = envelope({{5, 0}, {15, 10}}, KeyShape::Linear);
    for (const BehaviourCase& c : cases) {
        e->setBehaviours(c.pre, c.post);
        EXPECT_NEAR(e->evaluate(c.t), c.expected, 1e-5f) << c.what;
    }
}

TEST(Envelope, EdgeCases)
{
    // Keys (0, 0) and (10, 10), Linear: the cases the envelope must meet.
    auto e = envelope({{0, 0}, {10, 10}}, KeyShape::Linear);
    struct Case {
        const char* what;
        Behaviour post;
        float t, expected;
    } const cases[] = {
        {"linear span", Behaviour::Constant, 5, 5},
        {"post Constant", Behaviour::Constant, 12, 10},
        {"post Repeat", Behaviour::Repeat, 12, 2},
        {"post OffsetRepeat", Behaviour::OffsetRepeat, 12, 12},
        {"post Reset", Behaviour::Reset, 12, 0},
        {"post LinearExtrapolate", Behaviour::LinearExtrapolate, 12, 12},
        {"post Oscillate", Behaviour::Oscillate, 12, 8},
    };
    for (const Case& c : cases) {
        e->setBehaviours(Behaviour::Constant, c.post);
        EXPECT_FLOAT_EQ(e->evaluate(c.t), c.expected) << c.what;
    }
    e->setBehaviours(Behaviour::Constant, Behaviour::Constant);
    EXPECT_FLOAT_EQ(e->evaluate(-1), 0.0f) << "pre Constant";
}

TEST(Envelope, NoKeysOneKeyAndAZeroLengthRange)
{
    Envelope empty;
    EXPECT_EQ(empty.evaluate(3.0f), 0.0f);
    EXPECT_FALSE(empty.addKey(nullptr));
    EXPECT_EQ(empty.keyCount(), 0);
    EXPECT_EQ(empty.firstKey(), nullptr);

    Envelope one;
    addKey(one, 4.0f, 2.0f, KeyShape::TCB);
    for (Behaviour b : {Behaviour::Reset, Behaviour::Repeat, Behaviour::OffsetRepeat, Behaviour::LinearExtrapolate}) {
        one.setBehaviours(b, b);
        for (float t : {-100.0f, 2.0f, 2.5f, 1e6f})
            EXPECT_EQ(one.evaluate(t), 4.0f);
    }

    // Both keys at time 5: repeating behaviours give the first key's value
    // with no offset.
    Envelope flat;
    addKey(flat, 1.0f, 5.0f, KeyShape::Linear);
    addKey(flat, 3.0f, 5.0f, KeyShape::Linear);
    for (Behaviour b : {Behaviour::Repeat, Behaviour::Oscillate, Behaviour::OffsetRepeat}) {
        flat.setBehaviours(b, b);
        EXPECT_EQ(flat.evaluate(7.0f), 1.0f);
        EXPECT_EQ(flat.evaluate(-7.0f), 1.0f);
    }
}

TEST(Envelope, KeysStayInTimeOrderAndEqualTimesInInsertionOrder)
{
    Envelope e;
    addKey(e, 4.0f, 10.0f, KeyShape::Linear);
    addKey(e, 1.0f, 0.0f, KeyShape::Linear);
    addKey(e, 2.0f, 5.0f, KeyShape::Linear);
    addKey(e, 3.0f, 5.0f, KeyShape::Linear); // same time, added later: after the first
    addKey(e, 5.0f, 10.0f, KeyShape::Linear);
    EXPECT_EQ(values(e), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(e.keyCount(), 5);
    EXPECT_EQ(e.firstKey()->value, 1.0f);
    EXPECT_EQ(e.lastKey()->value, 5.0f);
    std::vector<float> backwards;
    for (const EnvelopeKey* k = e.lastKey(); k; k = k->prev)
        backwards.push_back(k->value);
    EXPECT_EQ(backwards, (std::vector<float>{5, 4, 3, 2, 1}));

    // At time 5 the first of the equal keys answers; the second starts the
    // next span (3 → 4 over 5..10).
    EXPECT_FLOAT_EQ(e.evaluate(5.0f), 2.0f);
    EXPECT_FLOAT_EQ(e.evaluate(7.5f), 3.5f);
    EXPECT_FLOAT_EQ(e.evaluate(2.5f), 1.5f);
}

TEST(Envelope, ManyKeysAddedOutOfOrderFindTheirSpansAlsoAfterTheirTimesShift)
{
    // Linear keys on times 0, 0.5, 1, ... added in a scrambled order, with
    // every seventh time given twice (the later key starts the next span).
    // Between keys the value runs straight from one key to the next; a
    // shift of every time through the list, as scenes do, moves the curve.
    Envelope e;
    std::vector<std::pair<float, float>> keys; // time, value
    for (int i = 0; i < 400; ++i) {
        const int slot = (i * 151) % 400; // 151 is prime to 400: every slot once
        keys.emplace_back(0.5f * static_cast<float>(slot), static_cast<float>((slot * 37) % 11));
        if (slot % 7 == 0)
            keys.emplace_back(0.5f * static_cast<float>(slot), -1.0f - static_cast<float>(slot % 5));
    }
    for (const auto& [time, value] : keys)
        addKey(e, value, time, KeyShape::Linear);
    ASSERT_EQ(e.keyCount(), static_cast<int32_t>(keys.size()));

    auto expect = [&](float shift) {
        std::vector<const EnvelopeKey*> list;
        for (const EnvelopeKey* k = e.firstKey(); k; k = k->next)
            list.push_back(k);
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            const EnvelopeKey& a = *list[i];
            const EnvelopeKey& b = *list[i + 1];
            ASSERT_LE(a.time, b.time);
            if (b.time == a.time)
                continue;
            // At a key the first of its equal keys answers; halfway along a
            // span the value is the mean of its ends.
            const EnvelopeKey& first = *std::find_if(list.begin(), list.end(), [&](const EnvelopeKey* k) {
                return k->time == a.time;
            })[0];
            EXPECT_EQ(e.evaluate(a.time), first.value) << "shift " << shift << ", key at " << a.time;
            EXPECT_FLOAT_EQ(e.evaluate(0.5f * (a.time + b.time)), 0.5f * (a.value + b.value))
                << "shift " << shift << ", span from " << a.time;
        }
    };
    expect(0.0f);
    for (EnvelopeKey* k = e.firstKey(); k; k = k->next)
        k->time += 3.0f;
    expect(3.0f);
    EXPECT_EQ(e.evaluate(2.0f), e.firstKey()->value) << "before the shifted first key";
}

TEST(Envelope, ExactKeyTimesAndSteppedSpans)
{
    Envelope e;
    addKey(e, 1.0f, 0.0f, KeyShape::Linear);
    EnvelopeKey* b2 = addKey(e, 7.0f, 2.0f, KeyShape::Bezier2);
    b2->params[0] = -0.5f;
    b2->params[1] = 3.0f; // an incoming handle far off the straight line
    addKey(e, -2.0f, 4.0f, KeyShape::Stepped);
    addKey(e, 9.0f, 6.0f, KeyShape::TCB);

    EXPECT_EQ(e.evaluate(0.0f), 1.0f);
    EXPECT_EQ(e.evaluate(2.0f), 7.0f) << "the end of a Bezier2 span";
    EXPECT_EQ(e.evaluate(4.0f), -2.0f);
    EXPECT_EQ(e.evaluate(6.0f), 9.0f);
    // A Stepped key holds the previous key's value over its whole span.
    for (float t : {2.001f, 3.0f, 3.999f})
        EXPECT_EQ(e.evaluate(t), 7.0f) << t;
}

TEST(Envelope, TcbSpansMatchHandWorkedValues)
{
    // k0 (0, t 0), k1 (10, t 1, tension 0.5, bias 0.5), k2 (30, t 3).
    Envelope e;
    addKey(e, 0.0f, 0.0f, KeyShape::TCB);
    EnvelopeKey* k1 = addKey(e, 10.0f, 1.0f, KeyShape::TCB);
    k1->tension = 0.5f;
    k1->bias = 0.5f;
    addKey(e, 30.0f, 3.0f, KeyShape::TCB);

    // Span k0 → k1 at u = 0.5 (h1 = h2 = 0.5, h3 = 0.125, h4 = -0.125):
    // outgoing(k0) = d = 10 (no previous key);
    // incoming(k1): A = 0.5·1·1.5 = 0.75, B = 0.5·1·0.5 = 0.25,
    //   s = 1 / 3, s·(B·(30 − 10) + A·10) = 12.5 / 3;
    // 0.5·10 + 0.125·10 − 0.125·12.5/3 = 5.7291667.
    EXPECT_NEAR(e.evaluate(0.5f), 5.7291667f, 1e-5f);
    // Span k1 → k2 at u = 0.5:
    // outgoing(k1): A = 0.5·1·1.5 = 0.75, B = 0.25, s = 2 / 3,
    //   s·(A·(10 − 0) + B·20) = 25 / 3;
    // incoming(k2) = d = 20 (no next key);
    // 0.5·10 + 0.5·30 + 0.125·25/3 − 0.125·20 = 18.541667.
    EXPECT_NEAR(e.evaluate(2.0f), 18.541667f, 1e-4f);

    // Continuity on a TCB key: A and B trade places between the sides.
    Envelope c;
    addKey(c, 0.0f, 0.0f, KeyShape::TCB)->continuity = 0.5f;
    addKey(c, 10.0f, 1.0f, KeyShape::TCB)->continuity = -0.5f;
    // outgoing(k0) = B·d = 1·0.5·1·10 = 5; incoming(k1) = A·d = 1·1.5·1·10 = 15;
    // 0.5·10 + 0.125·5 − 0.125·15 = 3.75.
    EXPECT_NEAR(c.evaluate(0.5f), 3.75f, 1e-5f);
}

TEST(Envelope, HermiteSpansMatchHandWorkedValues)
{
    // k0 (0, t 0, out 2), k1 (4, t 2, in -1, out 3), k2 (0, t 3, in 5).
    Envelope e;
    addKey(e, 0.0f, 0.0f, KeyShape::Hermite)->params[1] = 2.0f;
    EnvelopeKey* k1 = addKey(e, 4.0f, 2.0f, KeyShape::Hermite);
    k1->params[0] = -1.0f;
    k1->params[1] = 3.0f;
    addKey(e, 0.0f, 3.0f, KeyShape::Hermite)->params[0] = 5.0f;

    // Span k0 → k1 at u = 0.5: out = 2 (no previous key), in = -1·(2/3);
    // 0.5·4 + 0.125·2 + 0.125·(2/3) = 2.3333333.
    EXPECT_NEAR(e.evaluate(1.0f), 2.3333333f, 1e-5f);
    // At u = 0.25: h2 = 0.15625, h3 = 0.140625, h4 = -0.046875;
    // 0.15625·4 + 0.140625·2 + 0.046875·(2/3) = 0.9375.
    EXPECT_NEAR(e.evaluate(0.5f), 0.9375f, 1e-5f);
    // Span k1 → k2 at u = 0.5: out = 3·(1/3) = 1, in = 5 (no next key);
    // 0.5·4 + 0.125·1 − 0.125·5 = 1.5.
    EXPECT_NEAR(e.evaluate(2.5f), 1.5f, 1e-5f);

    // Bezier and code 6 evaluate exactly like Hermite.
    for (int shape : {2, 6}) {
        Envelope b;
        addKey(b, 0.0f, 0.0f, static_cast<KeyShape>(shape))->params[1] = 2.0f;
        EnvelopeKey* m = addKey(b, 4.0f, 2.0f, static_cast<KeyShape>(shape));
        m->params[0] = -1.0f;
        m->params[1] = 3.0f;
        addKey(b, 0.0f, 3.0f, static_cast<KeyShape>(shape))->params[0] = 5.0f;
        for (float t : {0.5f, 1.0f, 2.5f})
            EXPECT_EQ(b.evaluate(t), e.evaluate(t)) << "shape " << shape;
    }
    // Shapes the evaluator does not know give only the offset: 0 here.
    Envelope u;
    addKey(u, 1.0f, 0.0f, KeyShape::Linear);
    addKey(u, 2.0f, 1.0f, static_cast<KeyShape>(11));
    EXPECT_EQ(u.evaluate(0.5f), 0.0f);
}

TEST(Envelope, Bezier2SpanFollowsItsHandles)
{
    // Time handles at thirds make time linear in the curve parameter; value
    // handles flat at both ends make the value a smoothstep 3s² − 2s³.
    Envelope e;
    EnvelopeKey* k0 = addKey(e, 0.0f, 0.0f, KeyShape::Bezier2);
    k0->params[2] = 1.0f / 3.0f;
    k0->params[3] = 0.0f;
    EnvelopeKey* k1 = addKey(e, 1.0f, 1.0f, KeyShape::Bezier2);
    k1->params[0] = -1.0f / 3.0f;
    k1->params[1] = 0.0f;
    for (float t : {0.1f, 0.25f, 0.5f, 0.8f}) {
        float smooth = 3 * t * t - 2 * t * t * t;
        EXPECT_NEAR(e.evaluate(t), smooth, 5e-4f) << t;
    }
    EXPECT_EQ(e.evaluate(0.0f), 0.0f);
    EXPECT_EQ(e.evaluate(1.0f), 1.0f);

    // A time curve that cannot be solved to the tolerance: the bisection
    // stops at its depth limit and still answers.
    k0->params[2] = 1e30f;
    float v = e.evaluate(0.5f);
    EXPECT_TRUE(std::isfinite(v));
}

TEST(Envelope, Bezier2TangentUsesTheFactorForAZeroHandle)
{
    // Outgoing tangent of a Bezier2 key into a Hermite span:
    // o = params[3]·(Δt) / params[2], or ·100000 when params[2] is 0.
    struct Case {
        float p2, expected;
    } const cases[] = {
        {0.0f, 0.125f * (1e-4f * 1e5f)}, // factor: o = 10
        {2.0f, 0.125f * (1e-4f / 2.0f)},
        {0.000005f, 0.125f * (1e-4f * 1e5f)}, // below the threshold: factor again
    };
    for (const Case& c : cases) {
        Envelope e;
        EnvelopeKey* k0 = addKey(e, 0.0f, 0.0f, KeyShape::Bezier2);
        k0->params[2] = c.p2;
        k0->params[3] = 1e-4f;
        addKey(e, 0.0f, 1.0f, KeyShape::Hermite);
        EXPECT_NEAR(e.evaluate(0.5f), c.expected, 1e-6f) << "params[2] = " << c.p2;
    }
    // Incoming side: i = params[1]·Δt / params[0] (·100000 for 0), seen by
    // post LinearExtrapolate.
    Envelope e;
    addKey(e, 0.0f, 0.0f, KeyShape::Linear);
    EnvelopeKey* last = addKey(e, 1.0f, 2.0f, KeyShape::Bezier2);
    last->params[0] = 0.0f;
    last->params[1] = 1e-5f;
    e.setBehaviours(Behaviour::Constant, Behaviour::LinearExtrapolate);
    // slope = (1e-5·2·1e5) / 2 = 1: at t = 3 the value is 1 + 1.
    EXPECT_NEAR(e.evaluate(3.0f), 2.0f, 1e-5f);
}

TEST(Envelope, ConvertsSecondsToBeatsOnce)
{
    Envelope e;
    addKey(e, 1.0f, -1.5f, KeyShape::Linear);
    addKey(e, 2.0f, 0.0f, KeyShape::Linear);
    addKey(e, 3.0f, 3.0f, KeyShape::Linear);
    EXPECT_TRUE(e.convertSecondsToBeats());
    EXPECT_FALSE(e.convertSecondsToBeats());
    EXPECT_TRUE(e.convertedToBeats());
    std::vector<float> times;
    for (const EnvelopeKey* k = e.firstKey(); k; k = k->next)
        times.push_back(k->time);
    EXPECT_EQ(times, (std::vector<float>{-1.5f, 0.0f, 3.0f * 2.3333332538604736f}));
    EXPECT_EQ(Envelope::kBeatsPerSecond, 7.0f / 3.0f);
}

} // namespace
