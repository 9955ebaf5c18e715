#include "effects/RoadStateSetup.h"

#include "renderer/Uniforms.h"

namespace orvo {

using namespace corvane;

RoadStateSetup::RoadStateSetup()
{
    raster_.cullEnabled = false;
}

void RoadStateSetup::update(float time)
{
    if (time < 22.0f || time >= 112.0f) {
        setVisible(false);
    } else if (time < 96.0f) {
        setVisible(true);
        length_ = (time - 22.0f) * 3.2f;
    } else {
        // Shown while it retracts, whether or not the beats before were
        // played: the picture at a beat does not depend on the way there.
        setVisible(true);
        length_ = (1.0f - (time - 96.0f) * 0.0625f) * 32.0f;
    }
}

void RoadStateSetup::push(StateSet& stateSet)
{
    stateSet.pushRasterState(raster_);
    setUniform1f(stateSet.currentProgram().get(), "Length", length_);
}

void RoadStateSetup::pop(StateSet& stateSet)
{
    stateSet.popRasterState();
}

} // namespace orvo
