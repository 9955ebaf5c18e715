/*
 * Gives the Flowers' worms their style and drives each worm's light. On each update the light is
 * placed just ahead of the head, and its intensity rises and falls with smooth fades over the
 * path's window.
 */
#include "scenes/flowers/FlowersWorm.h"

#include "scene/Light.h"
#include "scenes/flowers/Cues.h"

#include <algorithm>

namespace orvo::flowers {

using namespace corvane;

namespace {

// 0 below 0, 1 above 1, smooth in between.
float smoothStep(float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    // At x = 0.5 this gives 0.5; at 0.25 it gives 0.0625 × 2.5 = 0.15625.
    return x * x * (3.0f - 2.0f * x);
}

} // namespace

PathWormStyle wormStyle()
{
    return PathWormStyle().radius(0.03125f).segmentsPerUnit(8).textureEvery(5.0f).growing(kMinWormLength);
}

float FlowersPointLightController::level(float beat) const
{
    if (beat < start_)
        return 0.0f;
    if (beat < start_ + kWormLightFade)
        return smoothStep((beat - start_) / kWormLightFade);
    // One beat before end_, the input is 1 - (2 - 1) / 2 = 0.5, so the level is 0.5. In a window
    // shorter than twice the fade, the fade-in branch is checked first.
    if (beat > end_ - kWormLightFade)
        return smoothStep(1.0f - (beat - (end_ - kWormLightFade)) / kWormLightFade);
    return 1.0f;
}

void FlowersPointLightController::update(Node& node, float beat)
{
    auto& light = static_cast<Light&>(node);
    light.transform().position = path_.at(beat + kWormLightLead);
    light.setIntensity(3.0f * level(beat));
}

} // namespace orvo::flowers
