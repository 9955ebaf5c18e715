#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "effects/Worm.h"
#include "scene/Drawable.h"

namespace orvo {

// A worm of length 8 crawling along one of the outro's paths, shown from
// the path's first to its last key time (both included).
class OutroWorm : public corvane::Drawable {
public:
    static constexpr float kLength = 8.0f;

    explicit OutroWorm(const EnvelopePath& path);
    void update(float beat) override;
    void draw(corvane::Device& device, float time) override;

    const Worm& worm() const { return *worm_; }
    float firstKeyTime() const { return firstKeyTime_; }
    float lastKeyTime() const { return lastKeyTime_; }

private:
    float firstKeyTime_, lastKeyTime_;
    corvane::Ref<Worm> worm_;
};

} // namespace orvo
