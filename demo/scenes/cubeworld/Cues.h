#pragma once

// Every beat the Cube world reacts to, beside the soundtrack's name for the
// same moment (tools/contentgen/score/Soundtrack.cpp, cubeWorld()). The
// scene file's keys are placed from the same score events.
namespace orvo::cubeworld {

// The scene's range on the timeline.
constexpr float kStart = 0.0f;   // score: impact "opening"
constexpr float kEnd = 128.0f;

// The road draws itself in over 22-32 and retracts over 96-112; the timing
// lives in RoadStateSetup, these name the same beats for the scene.
constexpr float kRoadIn = 22.0f;   // score: crash "road", bell
constexpr float kRoadFull = 32.0f;
constexpr float kRoadOut = 96.0f;  // score: crash "phrase"
constexpr float kRoadGone = 112.0f; // score: bell "road gone"

// The fifteen crosses: shown from 32 to 64, both ends included.
constexpr float kCrossesIn = 32.0f;  // score: crash "crosses", the kick enters
constexpr float kCrossesOut = 64.0f;

// The mechanical flower appears and unfolds.
constexpr float kFlowerIn = 64.0f; // score: crash "flower", clap and rolling bass

// The stutter: from here the scene's time moves in steps of 1/16, 1/8,
// 1/4 and 1/2 beat, one beat each.
constexpr float kStutter = 124.0f; // score: stutter spans 124-128

} // namespace orvo::cubeworld
