#pragma once

// The beats the Maskiner scene reacts to, beside the score's name for each
// event (tools/contentgen/score/Soundtrack.cpp, maskiner()). The hammer
// strikes themselves are not listed here: they are the keys of the hammer
// items' pitch channels, placed on the score's Metal hits by the scene file.
namespace orvo::maskiner {

// The scene's range on the timeline.
constexpr float kSceneStart = 192.0f; // Impact "maskiner"
constexpr float kSceneEnd = 256.0f;

// The flashes swell: full from 206 to 206.1, easing back to their idle
// glow by 207.
constexpr float kFlashSwellStart = 206.0f; // Impact "swell"
constexpr float kFlashSwellEnd = 207.0f;

// The particle streams leave their pipes and drift away.
constexpr float kStreamsScatter = 252.0f; // Impact "particles scatter"

// The hand glows fully and fades out by the end of the scene. It fills one
// step over the beat after each strike of the fifth hammer, whose last
// strike (Metal, tag 4) falls at 251 so that it is full here, as the four
// others strike together (Metal, tags 0-3, impact "particles scatter").
constexpr float kHandFull = 252.0f;
constexpr float kHandGone = 256.0f;

} // namespace orvo::maskiner
