/*
 * Sets node transforms and light intensities each beat, either from a scene item's six envelope
 * channels or from fixed formulas. The camera and part controllers convert their channels' key
 * times to beats when built; the worm light converts nothing and reads its channels as they
 * already are. The pulsing and dark controllers both write a light's intensity, and the dark one
 * only ever forces zero.
 */
#include "scenes/cubestormer/CubeStormerControllers.h"

#include "noise/Perlin.h"
#include "scene/Light.h"

#include <cmath>

namespace orvo::cubestormer {

using namespace corvane;

namespace {

// Null channels stay null; only present envelopes have their key times converted from seconds to
// beats.
void adopt(Ref<Envelope> (&to)[6], const ItemChannels& from, bool convert)
{
    for (int i = 0; i < 6; ++i) {
        to[i] = from[i];
        if (convert && to[i])
            to[i]->convertSecondsToBeats();
    }
}

// A missing channel reads as 0, so an item without a bank channel gets zero bank.
float valueAt(const Ref<Envelope>& envelope, float beat)
{
    return envelope ? envelope->evaluate(beat) : 0.0f;
}

} // namespace

CubeStormerCamera::CubeStormerCamera(const ItemChannels& channels)
{
    adopt(channels_, channels, true);
}

void CubeStormerCamera::update(Node& node, float beat)
{
    const float x = valueAt(channels_[0], beat), y = valueAt(channels_[1], beat), z = valueAt(channels_[2], beat);
    const Perlin& noise = Perlin::instance();
    // The noise is sampled at the camera's own position, so the shake changes only as the camera
    // moves; a is used on both heading and bank.
    const float a = kShake * noise.noise2(x, y);
    const float b = kShake * noise.noise2(y, z);
    NodeTransform& t = node.transform();
    t.position = Vector3(x, y, z);
    t.rotation = Vector3(
        3.1415927f - valueAt(channels_[3], beat) + a, valueAt(channels_[4], beat) + b, valueAt(channels_[5], beat) + a);
}

CubeStormerAnimationController::CubeStormerAnimationController(const ItemChannels& channels)
{
    adopt(channels_, channels, true);
}

void CubeStormerAnimationController::update(Node& node, float beat)
{
    NodeTransform& t = node.transform();
    t.position = Vector3(valueAt(channels_[0], beat), valueAt(channels_[1], beat), valueAt(channels_[2], beat));
    t.rotation = Vector3(-valueAt(channels_[3], beat), -valueAt(channels_[4], beat), -valueAt(channels_[5], beat));
}

float CubeStormerLightController::intensity(float phase, float frequency, float beat)
{
    // The result lies in 0 to 1; with phase 0 and frequency 1 it is 0.5 at beat 0 and 1 at beat
    // about 1.571.
    return 0.5f + 0.5f * std::sin((phase + beat) * frequency);
}

void CubeStormerLightController::update(Node& node, float beat)
{
    static_cast<Light&>(node).setIntensity(intensity(phase_, frequency_, beat));
}

void CubeStormerDarkLightController::update(Node& node, float beat)
{
    // The negated test also keeps the light dark at exactly the threshold beat.
    if (!(beat > threshold_))
        static_cast<Light&>(node).setIntensity(0.0f);
}

void CubeStormerChaosRoomController::update(Node& node, float beat)
{
    node.setVisible(beat > threshold_);
}

CubeStormerWormLightController::CubeStormerWormLightController(const ItemChannels& channels)
{
    adopt(channels_, channels, false);
    const Envelope* x = channels_[0].get();
    // Without an X channel or its keys both times stay 0, and no beat lies strictly between 0 and
    // 0, so the light never turns on.
    if (x && x->firstKey()) {
        startTime_ = x->firstKey()->time;
        endTime_ = x->lastKey()->time;
    }
}

void CubeStormerWormLightController::update(Node& node, float beat)
{
    Light& light = static_cast<Light&>(node);
    light.setIntensity(beat > startTime_ && beat < endTime_ ? kIntensity : 0.0f);
    light.transform().position
        = Vector3(valueAt(channels_[0], beat), valueAt(channels_[1], beat), valueAt(channels_[2], beat));
}

} // namespace orvo::cubestormer
