#pragma once

#include "effects/EnvelopePath.h"
#include "effects/PathWorm.h"
#include "scene/Node.h"

namespace orvo::flowers {

// The Flowers' worms: thin reptile-skinned PathWorms that grow along their
// paths (at least kMinWormLength long) and stay where they ended.
PathWormStyle wormStyle();

// A worm's light: just ahead of its head, fading in over the first
// kWormLightFade beats of the path and out over the last ones, dark
// outside; intensity 3 at full.
class FlowersPointLightController : public corvane::Controller {
public:
    FlowersPointLightController(EnvelopePath path, float start, float end)
        : path_(std::move(path)), start_(start), end_(end)
    {
    }
    void update(corvane::Node& node, float beat) override;

    // The light's level (0-1) at a beat.
    float level(float beat) const;

private:
    EnvelopePath path_;
    float start_, end_;
};

} // namespace orvo::flowers
