#pragma once

#include "gpu/RenderStates.h"
#include "scene/State.h"
#include "scene/StateSet.h"

namespace orvo {

// The state node above the road's drawables: shows the road from beat 22,
// lets it grow to its full length of 32 by beat 32 and beyond, retracts it
// from beat 96 and hides it from beat 112. The length reaches the road's
// program as the uniform "Length"; the road is drawn without face culling.
class RoadStateSetup : public corvane::State {
public:
    RoadStateSetup();

    void update(float time) override;
    void push(corvane::StateSet& stateSet) override;
    void pop(corvane::StateSet& stateSet) override;

    const corvane::RasterState& rasterState() const { return raster_; }
    float length() const { return length_; }

private:
    corvane::RasterState raster_;
    float length_ = 0.0f;
};

} // namespace orvo
