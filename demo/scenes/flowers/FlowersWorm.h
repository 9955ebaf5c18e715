#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "effects/Worm.h"
#include "scene/Drawable.h"
#include "scene/Node.h"

namespace orvo::flowers {

// A worm's path: its item's channels 0-2, in beats.
using FlowersWormFunc = EnvelopeWormFunctor;

// A worm that grows along its path: hidden before the path's first key,
// then as long as the path it has covered (at least kMinWormLength), and
// after the last key it stays as it was built at the last key.
class FlowersWorm : public corvane::Drawable {
public:
    // Configures the worm for a path of `span` beats (from firstKeyTime to
    // lastKeyTime) and takes the path over.
    FlowersWorm(const corvane::Ref<Worm>& worm, EnvelopePath path);

    void update(float beat) override;
    void draw(corvane::Device& device, float beat) override;

    float firstKeyTime() const { return firstKeyTime_; }
    float lastKeyTime() const { return lastKeyTime_; }
    float span() const { return span_; }
    const corvane::Ref<Worm>& worm() const { return worm_; }

private:
    float firstKeyTime_, lastKeyTime_, span_;
    corvane::Ref<Worm> worm_;
    // Whether the tube has been built at the path's end (a frame after the
    // last key that finds it not, after a jump in time, builds it there).
    bool complete_ = false;
};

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
