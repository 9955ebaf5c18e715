/*
 * Six-channel controllers read six envelopes of a scene item and write them into a node's
 * transform. Each type decides which parts of the transform it drives and when the node is
 * visible.
 */
#include "scenes/cubeworld/CubeWorldControllers.h"

#include "noise/Perlin.h"
#include "scenes/cubeworld/Cues.h"

namespace orvo::cubeworld {

using namespace corvane;

SixChannelController::SixChannelController(const Ref<Envelope> channels[6])
{
    for (int i = 0; i < 6; ++i) {
        channels_[i] = channels[i];
        // Null channels are skipped here and read as 0 in evaluate.
        if (channels_[i])
            channels_[i]->convertSecondsToBeats();
    }
}

void SixChannelController::evaluate(float t, float out[6]) const
{
    for (int i = 0; i < 6; ++i)
        out[i] = channels_[i] ? channels_[i]->evaluate(t) : 0.0f;
}

void CubeWorldCamera::update(Node& node, float time)
{
    float c[6];
    evaluate(time, c);
    const Perlin& noise = Perlin::instance();
    // Both shakes come from the evaluated position, so a resting camera gets a constant offset
    // rather than a wobble; a is added to heading and bank alike.
    const float a = 0.05f * noise.noise2(c[0], c[1]);
    const float b = 0.05f * noise.noise2(c[1], c[2]);
    NodeTransform& t = node.transform();
    t.position = Vector3(c[0], c[1], c[2]);
    t.rotation = Vector3(3.1415927f - c[3] + a, c[4] + b, c[5] + a);
}

void MetalCubeController::update(Node& node, float time)
{
    float c[6];
    evaluate(time, c);
    NodeTransform& t = node.transform();
    t.position = Vector3(c[0], c[1], c[2]);
    t.rotation = Vector3(-c[3], -c[4], -c[5]);
}

void MetalPlateController::update(Node& node, float time)
{
    float c[6];
    evaluate(time, c);
    NodeTransform& t = node.transform();
    t.position = Vector3(c[0], c[1], c[2]);
    t.scale = Vector3(c[3], c[4], c[5]);
}

void MetalCrossController::update(Node& node, float time)
{
    // Returning before the plate update leaves the transform at its last values while the node is
    // hidden.
    if (time < kCrossesIn || time > kCrossesOut) {
        node.setVisible(false);
        return;
    }
    node.setVisible(true);
    MetalPlateController::update(node, time);
}

void MetalFlowerController::update(Node& node, float time)
{
    if (time < kFlowerIn) {
        node.setVisible(false);
        return;
    }
    node.setVisible(true);
    float c[6];
    evaluate(time, c);
    // Only rotation and scale are driven here; the position is fixed when the node is built.
    NodeTransform& t = node.transform();
    t.rotation = Vector3(-c[0], -c[1], -c[2]);
    t.scale = Vector3(c[3], c[4], c[5]);
}

} // namespace orvo::cubeworld
