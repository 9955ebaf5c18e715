/*
 * Drives the outro camera from six envelopes plus shared Perlin noise, and makes point lights
 * flicker with one-dimensional noise.
 */
#include "scenes/outro/OutroControllers.h"

#include "noise/Perlin.h"
#include "scene/Light.h"

namespace orvo::outro {

using namespace corvane;

OutroCamera::OutroCamera(const Ref<Envelope> channels[6])
{
    for (int i = 0; i < 6; ++i) {
        channels_[i] = channels[i];
        // A missing channel is skipped here and reads as 0 in `update`.
        if (channels_[i])
            channels_[i]->convertSecondsToBeats();
    }
}

void OutroCamera::update(Node& node, float time)
{
    float v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = channels_[i] ? channels_[i]->evaluate(time) : 0.0f;
    const Perlin& noise = Perlin::instance();
    // Noise of the x and y position shakes heading and bank together, and noise of y and z shakes
    // the pitch. Each shake is scaled to 0.05.
    const float a = 0.05f * noise.noise2(v[0], v[1]);
    const float b = 0.05f * noise.noise2(v[1], v[2]);
    NodeTransform& t = node.transform();
    t.position = Vector3(v[0], v[1], v[2]);
    t.rotation = Vector3(3.1415927f - v[3] + a, v[4] + b, v[5] + a);
}

void OutroPointLightController::update(Node& node, float time)
{
    Light& light = static_cast<Light&>(node);
    light.setIntensity(1.0f + 0.5f * Perlin::instance().noise1(node.transform().position.y + 8.0f * time));
}

} // namespace orvo::outro
