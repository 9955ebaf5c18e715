#pragma once

#include "core/Ref.h"
#include "effects/Worm.h"
#include "scene/Drawable.h"

namespace orvo::electricchair {

// A worm of 8 beats of its path, shown while its path runs (from the first
// to the last key of its x channel). It is drawn under the pipes' program,
// so it clears the pipes' "Bulge" (size 0) before it draws: a worm does not
// swell where it passes a pipe's bulge.
class ElectricChairWorm : public corvane::Drawable {
public:
    ElectricChairWorm(const corvane::Ref<Worm>& worm, float firstKeyTime, float lastKeyTime)
        : worm_(worm), firstKeyTime_(firstKeyTime), lastKeyTime_(lastKeyTime)
    {
    }
    void update(float beat) override;
    void draw(corvane::Device& device, float beat) override;

    const corvane::Ref<Worm>& worm() const { return worm_; }

private:
    corvane::Ref<Worm> worm_;
    float firstKeyTime_, lastKeyTime_;
};

} // namespace orvo::electricchair
