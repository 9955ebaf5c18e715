#pragma once

#include "core/Ref.h"
#include "scene/Envelope.h"
#include "scene/Node.h"

namespace orvo::cubeworld {

// A controller over six channels of one item of the scene file. Taking the
// envelopes over converts their key times from the file's seconds into
// beats (once per envelope). A missing channel reads as 0.
class SixChannelController : public corvane::Controller {
public:
    explicit SixChannelController(const corvane::Ref<corvane::Envelope> channels[6]);

    const corvane::Ref<corvane::Envelope>& channel(int i) const { return channels_[i]; }

protected:
    // The six channels at time t, in the order they were given.
    void evaluate(float t, float out[6]) const;

private:
    corvane::Ref<corvane::Envelope> channels_[6];
};

// The camera: channels 0-5 (x, y, z, heading, pitch, bank). The position
// shakes the view a little through the shared noise:
// rotation = (pi - heading + a, pitch + b, bank + a),
// a = 0.05 noise2(x, y), b = 0.05 noise2(y, z).
class CubeWorldCamera : public SixChannelController {
public:
    using SixChannelController::SixChannelController;
    void update(corvane::Node& node, float time) override;
};

// A metal cube: channels 0-5; position (x, y, z), rotation
// (-heading, -pitch, -bank).
class MetalCubeController : public SixChannelController {
public:
    using SixChannelController::SixChannelController;
    void update(corvane::Node& node, float time) override;
};

// A metal plate: channels 0, 1, 2, 6, 7, 8; position and scale.
class MetalPlateController : public SixChannelController {
public:
    using SixChannelController::SixChannelController;
    void update(corvane::Node& node, float time) override;
};

// A cross: as a plate, but shown only from kCrossesIn to kCrossesOut (both
// included); outside that window it is hidden and keeps its transform.
class MetalCrossController : public MetalPlateController {
public:
    using MetalPlateController::MetalPlateController;
    void update(corvane::Node& node, float time) override;
};

// A part of the flower (stem segment or petal): channels 3-8; rotation
// (-heading, -pitch, -bank) and scale; hidden before kFlowerIn.
class MetalFlowerController : public SixChannelController {
public:
    using SixChannelController::SixChannelController;
    void update(corvane::Node& node, float time) override;
};

} // namespace orvo::cubeworld
