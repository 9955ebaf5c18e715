#pragma once

// The beats the cube stormer reacts to, beside the score's names for the
// same events (tools/contentgen/score/Soundtrack.cpp, cubeStormer()). The
// cube's turns and the arms' grips are keyed in rubiks.lws on the score's
// metal hits and need no constant here.

namespace orvo::cubestormer {

// The scene's range on the timeline ("cube stormer" impact at 448).
constexpr float kSceneStart = 448.0f;
constexpr float kSceneEnd = 560.0f;

// The bursts trail the beat by half a beat: the particle system runs on
// beat - kBurstDelay, so a window (499, 500) of that time is the burst
// impact at 499.5 ("burst", impacts tagged 0 to 3).
constexpr float kBurstDelay = 0.5f;
constexpr float kBurst1 = 499.0f; // face x = -1, impact at 499.5
constexpr float kBurst2 = 504.0f; // face y = +1, impact at 504.5
constexpr float kBurst3 = 508.0f; // face x = +1, impact at 508.5
constexpr float kBurst4 = 512.0f; // face y = -1, impact at 512.5
constexpr float kBurstLength = 1.0f;

// The room appears around the machine after this beat ("room" impact),
// and with it the ring of 72 lights on its floor (the last 72 lights of the
// second row, items 236-307 of rubiks.lws), dark until then.
constexpr float kRoomAppears = 544.0f;
constexpr int kFirstHallLight = 236;

} // namespace orvo::cubestormer
