#pragma once

// Every beat the Cathedral reacts to, beside the score's name for the event
// it lands on (tools/contentgen/score/Soundtrack.cpp, cathedral). The
// worms', streams' and swarms' paths come with the scene file, authored
// there from the same score.

namespace orvo::cathedral {

constexpr float kSceneStart = 336.0f; // section "Cathedral", impact "climax"
constexpr float kSceneEnd = 384.0f;

// The chains let go of their last link, each on a Metal hit "chain
// released" (tags 0-5 in time order: 344, 352, 360, 362, 366, 368).
constexpr float kChainRelease[6] = {
    360.0f, // chain 0, Metal tag 2
    362.0f, // chain 1, Metal tag 3
    368.0f, // chain 2, Metal tag 5
    344.0f, // chain 3, Metal tag 0
    352.0f, // chain 4, Metal tag 1
    366.0f, // chain 5, Metal tag 4
};

// The focus: glides out while the choir opens, jumps on the beats below.
constexpr float kFocusGlideEnd = 344.375f;
constexpr float kSwarmsIn = 344.5f;   // Tom "swarm" on the off-beat after the first release
constexpr float kFocusNear = 352.0f;  // chain 4's Metal hit; the swarms go
constexpr float kSwarmsBack = 360.0f; // crash "swarm"
constexpr float kFocusFarGlideEnd = 367.875f;
constexpr float kFocusMid = 368.0f;   // chain 2's Metal hit
constexpr float kFocusClose = 376.0f; // the riser into the Flowers starts

// The swarms are shown again from kSwarmsBack until their paths end.
constexpr float kSwarmsOut = kFocusNear;

// Streams ride this far ahead of their worms, which trail 8 beats of path.
constexpr float kStreamLead = 0.125f;
constexpr float kWormLength = 8.0f;

} // namespace orvo::cathedral
