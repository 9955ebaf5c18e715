#pragma once

// The beats the Cylinder world reacts to in code, beside the score's name
// for the same event (tools/contentgen/score/Soundtrack.cpp,
// cylinderWorld()). Everything else it does on the beat (cylinders rising
// on crashes and impacts, walls on the bass line, cubes landing on
// accents) is keyed in its scene file from the same score.

namespace orvo::cylinderworld {

// The scene's range on the timeline.
constexpr float kSceneStart = 128.0f; // score: impact "cylinder world"
constexpr float kSceneEnd = 192.0f;   // score: impact "maskiner"

// The logo burns onto the ground while the drums drop out: in over half a
// beat, full, then a linear fade over two beats. Drawn strictly inside
// (kLogoIn, kLogoOut).
constexpr float kLogoIn = 148.0f;      // score: stab chord and accent "logo"
constexpr float kLogoFull = 148.5f;
constexpr float kLogoFadeOut = 150.0f; // score: riser 150-152
constexpr float kLogoOut = 152.0f;     // score: crash "cylinders"

// How long the flashes last, in beats.
constexpr float kCylinderFlashBeats = 4.0f; // from the cylinder's crash or impact
constexpr float kWallFlashDelay = 0.25f;    // after the wall's first bass note
constexpr float kWallFlashBeats = 0.5f;
constexpr float kCubeFlashBeats = 0.5f;     // from the cube's landing on an accent
constexpr float kFlareBeats = 1.0f;         // the flare that grows with a cylinder's flash

// The cube lights' glow steps through its strip four times a beat.
constexpr float kGlowStepsPerBeat = 4.0f;

} // namespace orvo::cylinderworld
