#pragma once

#include "scenes/cubeworld/Cues.h"

#include <cmath>

namespace orvo::cubeworld {

// The scene time for a beat: unchanged before kStutter; from there it moves
// in steps of 1/16 beat for one beat, then 1/8, 1/4 and 1/2. Beats past the
// last step (the scene's range ends at 128) keep the half-beat steps.
inline float stutteredBeat(float beat)
{
    if (!(beat >= kStutter))
        return beat;
    static constexpr float kSteps[4] = {16.0f, 8.0f, 4.0f, 2.0f};
    int i = static_cast<int>(std::floor(beat - kStutter));
    if (i > 3)
        i = 3;
    const float s = kSteps[i];
    return std::floor(beat * s) / s;
}

} // namespace orvo::cubeworld
