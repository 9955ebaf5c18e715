#pragma once

#include "core/Object.h"
#include "core/Ref.h"

namespace corvane {
class Device;
}

namespace orvo {

// The timeline's unit of content. It always receives the soundtrack's
// global beat; the timeline tells it the first beat of its range, the
// beat its simulations start from (see DeferredScenePart).
class Part : public corvane::Object {
public:
    // The first beat of the part's range on the timeline (0 until added).
    float firstBeat() const { return firstBeat_; }
    void setFirstBeat(float beat) { firstBeat_ = beat; }

    // Builds the part (fetching shared resources by name); false when the
    // part cannot run. Called once, before the soundtrack starts.
    virtual bool init() = 0;
    // Drops what init built. The shell destroys parts instead of calling it.
    virtual void release() = 0;
    // Advances the part's animation to the beat.
    virtual void update(float beat) = 0;
    // Draws the part for the beat through the application's device.
    virtual void render(corvane::Ref<corvane::Device>& device, float beat) = 0;

private:
    float firstBeat_ = 0.0f;
};

} // namespace orvo
