#pragma once

#include "core/Ref.h"
#include "scene/Envelope.h"
#include "scene/Node.h"

namespace corvane {

// Drives a camera from the first six channels of a scene file's camera
// item (position x, y, z, heading, pitch, bank), with a little noise
// shake. The scenes' camera controllers are this one under their own
// names.
class SceneFileCameraController : public Controller {
public:
    // Takes a count on each envelope and converts its key times from
    // seconds to beats (once per envelope, however many controllers share
    // it).
    SceneFileCameraController(const Ref<Envelope>& x, const Ref<Envelope>& y, const Ref<Envelope>& z,
                              const Ref<Envelope>& heading, const Ref<Envelope>& pitch,
                              const Ref<Envelope>& bank);
    // The same from an array of (at least) six channel envelopes.
    explicit SceneFileCameraController(const Ref<Envelope> channels[6]);

    // position = (x, y, z); rotation = (π − heading + a, pitch + b,
    // bank + 0.1·b) with a = 0.05·noise2(x, y), b = 0.05·noise2(y, z).
    // A missing channel reads as 0.
    void update(Node& node, float time) override;

    const Ref<Envelope>& channel(int i) const { return channels_[i]; }

private:
    Ref<Envelope> channels_[6];
};

} // namespace corvane
