#pragma once

#include "effects/EnvelopePath.h"
#include "effects/PathWorm.h"

namespace orvo::electricchair {

// A worm of kWormLength beats of its path, shown while its path runs (from
// the first to the last key of its x channel). It is drawn under the
// pipes' program, so it clears the pipes' "Bulge" (size 0) before it
// draws: a worm does not swell where it passes a pipe's bulge.
class ElectricChairWorm : public PathWorm {
public:
    explicit ElectricChairWorm(EnvelopePath path);
    void draw(corvane::Device& device, float beat) override;
};

} // namespace orvo::electricchair
