#pragma once

// Every beat the Electric chair reacts to, beside the score's name for the
// event it lands on (tools/contentgen/score/Soundtrack.cpp, electricChair).
// Beats that come with the scene file (greeting flights, worm and head
// paths) are authored there from the same score.

namespace orvo::electricchair {

constexpr float kSceneStart = 256.0f; // section "Electric chair"
constexpr float kSceneEnd = 336.0f;

// The chair's strips light in seven steps, one every 2/3 beat: Buzz and Zap
// tags 0-6 at 256 + k * 2/3 (accents "strip"); crash "chair lit" at 260.
constexpr float kStripsOn = 256.0f;
constexpr float kStripStepsPerBeat = 1.5f;
constexpr int kStripSteps = 7;

// Corridor light i switches on at 256 + 2 i: Chuff tag i.
constexpr float kCorridorLightsOn = 256.0f;
constexpr float kCorridorLightSpacing = 2.0f;

// Pipe j's bulge and light leave the start of its path at 256 + j and run
// its length in 8 beats, again and again: Tick tag 20 + j on every start.
constexpr float kPipeRunStart = 256.0f;
constexpr float kPipeRunBeats = 8.0f;

// The head's jolts ("Spread" jumps, then eases back): Zap accents "jolt"
// at 268, 272, 278, 284, 288, 294 and 304.
constexpr float kJolt1 = 268.0f, kJolt2 = 272.0f, kJolt3 = 278.0f, kJolt4 = 284.0f;
constexpr float kJolt5 = 288.0f, kJolt6 = 294.0f, kBigJolt = 304.0f;

// The flash strip swells from the crash "flash" at 320 into the climax at
// 336 (riser 320-336).
constexpr float kFlashStart = 320.0f;
constexpr float kFlashPeak = 336.0f;

// A greeting bursts on its pitch channel's last key (Impact tag 10 + k,
// accent "greeting"), fades by 4 beats later and is gone 8 beats later.
constexpr float kGreetFadeBeats = 4.0f;
constexpr float kGreetGoneBeats = 8.0f;
constexpr float kGreetBurstBeats = 0.25f;
constexpr float kGreetSparkWindow = 2.0f;
// The greeting's light fades in over half a beat from its first key.
constexpr float kGreetLightRise = 0.5f;

// Worms trail 8 beats of their path; their spark stream runs 1/8 beat
// ahead of the head.
constexpr float kWormLength = 8.0f;
constexpr float kWormSparkLead = 0.125f;

} // namespace orvo::electricchair
