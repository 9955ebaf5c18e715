/*
 * Turns six envelopes into a camera node's transform. The constructors store the envelopes and
 * rescale their key times. Update samples all six at the given time and writes the position
 * directly. It builds the rotation from heading, pitch and bank, plus a small shake taken from two
 * Perlin noise samples of the position.
 */
#include "scene/SceneFileCameraController.h"

#include "noise/Perlin.h"

namespace corvane {

SceneFileCameraController::SceneFileCameraController(const Ref<Envelope>& x, const Ref<Envelope>& y,
                                                     const Ref<Envelope>& z, const Ref<Envelope>& heading,
                                                     const Ref<Envelope>& pitch, const Ref<Envelope>& bank)
    : channels_{x, y, z, heading, pitch, bank}
{
    // Null channels stay null and are skipped here; update reads them as 0.
    for (Ref<Envelope>& envelope : channels_)
        if (envelope)
            envelope->convertSecondsToBeats();
}

SceneFileCameraController::SceneFileCameraController(const Ref<Envelope> channels[6])
    : SceneFileCameraController(channels[0], channels[1], channels[2], channels[3], channels[4], channels[5])
{
}

void SceneFileCameraController::update(Node& node, float time)
{
    float values[6];
    for (int i = 0; i < 6; ++i)
        values[i] = channels_[i] ? channels_[i]->evaluate(time) : 0.0f;
    const float x = values[0], y = values[1], z = values[2];

    const Perlin& noise = Perlin::instance();
    float shakeA = 0.05f * noise.noise2(x, y);
    float shakeB = 0.05f * noise.noise2(y, z);

    NodeTransform& t = node.transform();
    t.position = Vector3(x, y, z);
    t.rotation = Vector3(3.1415927f - values[3] + shakeA, values[4] + shakeB, values[5] + 0.1f * shakeB);
}

} // namespace corvane
