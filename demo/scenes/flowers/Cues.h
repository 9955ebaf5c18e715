#pragma once

// Every beat the Flowers react to, beside the score's name for the event it
// lands on (tools/contentgen/score/Soundtrack.cpp, flowers). Beats that come
// with the scene file (the worms' windows, the camera's visits) are
// authored there from the same score.

namespace orvo::flowers {

constexpr float kSceneStart = 384.0f; // section "Flowers", crash "flowers"
constexpr float kSceneEnd = 448.0f;

// The petals' flashes: flower d's records, each the start beats of the
// glowing parts of bins 2, 3, 4, 5 and 6, in that order. Every start beat is
// a Bell note of the score (the dotted-quarter motif at 0, 1.5, 3 and 4.5
// of every eight beats, and the one at 414); a glowing part is full at its
// start and fades to nothing over kFlashBeats. -1 never fires.
constexpr int kFlashParts = 5;
struct FlashStarts {
    int flower;
    float start[kFlashParts];
};
constexpr FlashStarts kFlashTable[] = {
    {0, {393.5f, 395.0f, 396.5f, 400.0f, 392.0f}},
    {0, {403.0f, 408.0f, 409.5f, 411.0f, 401.5f}},
    {1, {384.0f, 385.5f, 387.0f, 388.5f, 392.0f}},
    {1, {393.5f, 395.0f, 396.5f, 400.0f, 401.5f}},
    {2, {384.0f, 385.5f, 387.0f, 388.5f, 392.0f}},
    {2, {393.5f, 395.0f, 396.5f, 400.0f, 401.5f}},
    {3, {408.0f, 404.5f, 403.0f, 401.5f, 400.0f}},
    {3, {416.0f, 414.0f, 412.5f, 411.0f, 409.5f}},
    {4, {412.5f, 414.0f, 411.0f, 408.0f, 409.5f}},
    {4, {420.5f, 424.0f, 419.0f, 416.0f, 417.5f}},
    {5, {419.0f, 420.5f, 417.5f, 414.0f, 416.0f}},
    {5, {428.5f, 432.0f, 427.0f, 424.0f, 425.5f}},
    {6, {427.0f, 428.5f, 425.5f, 420.5f, 424.0f}},
    {6, {436.5f, 440.0f, 435.0f, 432.0f, 433.5f}},
    {7, {435.0f, 436.5f, 433.5f, 428.5f, 432.0f}},
    {7, {444.5f, -1.0f, 443.0f, 440.0f, 441.5f}},
    // flower 8 never flashes
    {9, {443.0f, 444.5f, 441.5f, 436.5f, 440.0f}},
    {10, {443.0f, 444.5f, 441.5f, 436.5f, 440.0f}},
    {11, {443.0f, 444.5f, 441.5f, 436.5f, 440.0f}},
    {12, {443.0f, 444.5f, 441.5f, 436.5f, 440.0f}},
};
constexpr float kFlashBeats = 1.0f;

// A worm's light rises over the first kWormLightFade beats of its path and
// fades over the last ones, and hangs kWormLightLead beats ahead of its
// head. A growing worm is at least kMinWormLength beats of its path long.
constexpr float kWormLightFade = 2.0f;
constexpr float kWormLightLead = 0.125f;
constexpr float kMinWormLength = 0.1f;

} // namespace orvo::flowers
