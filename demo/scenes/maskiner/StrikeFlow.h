#pragma once

#include "core/Ref.h"
#include "scene/Envelope.h"

#include <vector>

// How the hammers' strikes drive the rest of the machine hall: the flow of
// the bulges through the pipes, the hand's brightness and the flashes.
namespace orvo::maskiner {

// A key of a hammer's pitch channel is a strike when its value lies
// strictly between these bounds; every other key of the channel (raised,
// resting, rebounding) stays outside them.
constexpr float kStrikeLow = 0.07f;
constexpr float kStrikeHigh = 0.14f;
// The bulge arrives at the pipe's end this long before the next strike,
// and takes this long after the last one.
constexpr float kArrivalLead = 0.25f;
constexpr float kLastRun = 2.0f;

bool isStrike(float pitchKeyValue);
// Times of the strikes among the keys of a (converted) pitch channel.
std::vector<float> strikeTimes(const corvane::Envelope& hammerPitch);

// The flow of a pipe over path time: at every strike a stepped jump to
// `start`, then a linear run to `end` that arrives kArrivalLead before the
// next strike (or kLastRun after the last). Keys at time 0 or later are
// then delayed by `delay` (the thin pipes lag one behind the other). No
// strike gives an envelope without keys.
corvane::Ref<corvane::Envelope> buildFlow(const corvane::Envelope& hammerPitch, float start, float end,
                                          float delay = 0.0f);

// The hand's brightness from a flow built by buildFlow: one step up over
// a beat at each strike, n strikes making n steps of 1/n; full at
// fullBeat, out at goneBeat. Without strikes it stays 0 until fullBeat.
corvane::Ref<corvane::Envelope> buildHandAlpha(const corvane::Envelope& flow, float fullBeat, float goneBeat);

// The flashes' own glow at a beat: 0.1, but 2 on the swell's start,
// easing back to 0 over its beat.
float flashGlow(float time);

} // namespace orvo::maskiner
