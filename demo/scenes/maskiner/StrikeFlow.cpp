/*
 * Turns a hammer's strike keys into envelopes. A flow is a stepped jump to `start` at each strike
 * followed by a run to `end`. The hand's brightness is stepped up once per strike of such a flow.
 * The flash glow is a plain function of the beat.
 */
#include "scenes/maskiner/StrikeFlow.h"

#include "scenes/maskiner/Cues.h"

#include <algorithm>

namespace orvo::maskiner {

using namespace corvane;

// The bounds are excluded, so a key of exactly 0.07 or 0.14 is not a strike.
bool isStrike(float value) { return value > kStrikeLow && value < kStrikeHigh; }

std::vector<float> strikeTimes(const Envelope& hammerPitch)
{
    std::vector<float> times;
    for (const EnvelopeKey* key = hammerPitch.firstKey(); key; key = key->next)
        if (isStrike(key->value))
            times.push_back(key->time);
    return times;
}

Ref<Envelope> buildFlow(const Envelope& hammerPitch, float start, float end, float delay)
{
    Ref<Envelope> flow = makeRef<Envelope>();
    flow->setBehaviours(Behaviour::Constant, Behaviour::Constant);
    const std::vector<float> strikes = strikeTimes(hammerPitch);
    for (size_t i = 0; i < strikes.size(); ++i) {
        // With strikes at 4 and 8 the keys are (start, 4), (end, 7.75), (start, 8) and (end, 10).
        // So each strike adds two keys, which buildHandAlpha relies on.
        const float arrival = i + 1 < strikes.size() ? strikes[i + 1] - kArrivalLead : strikes[i] + kLastRun;
        flow->addKey(start, strikes[i], KeyShape::Stepped);
        flow->addKey(end, arrival, KeyShape::Linear);
    }
    // Keys before time 0 keep their times.
    if (delay != 0.0f)
        for (EnvelopeKey* key = flow->firstKey(); key; key = key->next)
            if (key->time >= 0.0f)
                key->time += delay;
    return flow;
}

Ref<Envelope> buildHandAlpha(const Envelope& flow, float fullBeat, float goneBeat)
{
    Ref<Envelope> alpha = makeRef<Envelope>();
    alpha->setBehaviours(Behaviour::Constant, Behaviour::Constant);
    // The flow is taken to hold two keys per strike, so half its key count is the number of
    // strikes.
    const int32_t strikes = flow.keyCount() / 2;
    if (strikes == 0) {
        // Nothing to step by: dark until the hand comes on at fullBeat.
        alpha->addKey(0.0f, fullBeat, KeyShape::Linear);
    } else {
        const float step = 1.0f / static_cast<float>(strikes);
        float a = 0.0f;
        int32_t index = 0;
        for (const EnvelopeKey* key = flow.firstKey(); key; key = key->next, ++index) {
            // The even-indexed keys are taken to be the strike keys of the pairs.
            if (index % 2 != 0)
                continue;
            const float time = key->time;
            alpha->addKey(a, time, KeyShape::Linear);
            a += step;
            // Two strikes at 4 and 8 give 0 at 4, 0.5 at 5, 0.5 at 8 and 1 at 9.
            alpha->addKey(a, time + 1.0f, KeyShape::Linear);
        }
    }
    alpha->addKey(1.0f, fullBeat, KeyShape::Linear);
    alpha->addKey(0.0f, goneBeat, KeyShape::Linear);
    return alpha;
}

float flashGlow(float time)
{
    if (!(time > kFlashSwellStart && time < kFlashSwellEnd))
        return 0.1f;
    // The ease starts 0.1 after the swell start and lasts 0.9. At 0.55 past the start, u is 0.5,
    // so the smoothstep gives 0.5 and the glow is 1.
    const float u = std::clamp((time - kFlashSwellStart - 0.1f) / 0.9f, 0.0f, 1.0f);
    return 2.0f - 2.0f * u * u * (3.0f - 2.0f * u);
}

} // namespace orvo::maskiner
