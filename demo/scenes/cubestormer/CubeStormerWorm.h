#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "effects/Worm.h"
#include "scene/Drawable.h"

// The worms that crawl through the cube stormer, each along the path of a
// scene-file item, shown while its path is animated.

namespace orvo {

// A worm's path: (X(t), Y(t), Z(t)) of three channels whose key times it
// converts from seconds to beats.
class CubeStormerWormFunc : public WormFunctor {
public:
    CubeStormerWormFunc(const corvane::Ref<corvane::Envelope>& x, const corvane::Ref<corvane::Envelope>& y,
        const corvane::Ref<corvane::Envelope>& z);
    Vector3 position(float t) override { return path_.at(t); }
    const EnvelopePath& path() const { return path_; }

private:
    EnvelopePath path_;
};

// A worm of length 3 whose head follows its path from the path's first to
// its last key (both shown), hidden before and after. Draws with the
// program and textures of the state nodes above it.
class CubeStormerWorm : public corvane::Drawable {
public:
    static constexpr float kLength = 3.0f;

    CubeStormerWorm(const corvane::Ref<corvane::Envelope>& x, const corvane::Ref<corvane::Envelope>& y,
        const corvane::Ref<corvane::Envelope>& z);
    void update(float beat) override;
    void draw(corvane::Device& device, float beat) override;

    float firstKeyTime() const { return firstKeyTime_; }
    float lastKeyTime() const { return lastKeyTime_; }
    const corvane::Ref<Worm>& worm() const { return worm_; }

private:
    float firstKeyTime_ = 0.0f;
    float lastKeyTime_ = 0.0f;
    corvane::Ref<Worm> worm_;
};

} // namespace orvo
