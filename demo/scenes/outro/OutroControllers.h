#pragma once

#include "core/Ref.h"
#include "scene/Envelope.h"
#include "scene/Node.h"

namespace orvo::outro {

// Flies the outro's camera along channels 0-5 of the camera item (taken
// over in beats), with a slight shake from the shared noise: heading is
// applied as pi - channel 3, and the shake also tilts the bank.
class OutroCamera : public corvane::Controller {
public:
    // Converts the envelopes' key times from seconds to beats.
    explicit OutroCamera(const corvane::Ref<corvane::Envelope> channels[6]);
    void update(corvane::Node& node, float time) override;

private:
    corvane::Ref<corvane::Envelope> channels_[6];
};

// Flickers a point light: intensity 1 + 0.5 noise1(y + 8 t), so lights at
// different heights flicker differently.
class OutroPointLightController : public corvane::Controller {
public:
    void update(corvane::Node& node, float time) override;
};

} // namespace orvo::outro
