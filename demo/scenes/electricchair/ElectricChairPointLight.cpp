/*
 * Flickers a corridor light with Perlin noise once its start beat has passed; the start also
 * shifts the noise, so lights flicker out of step.
 */
#include "scenes/electricchair/ElectricChairPointLight.h"

#include "noise/Perlin.h"
#include "scene/Light.h"

namespace orvo::electricchair {

using namespace corvane;

void ElectricChairPointLight::update(Node& node, float beat)
{
    auto& light = static_cast<Light&>(node);
    light.setIntensity(beat < start_ ? 0.0f : 1.0f + 0.5f * Perlin::instance().noise1(8.0f * beat + start_));
}

} // namespace orvo::electricchair
