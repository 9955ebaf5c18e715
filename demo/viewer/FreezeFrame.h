#pragma once

#include "core/Ref.h"
#include "gpu/Device.h"
#include "gpu/SamplerSet.h"
#include "gpu/Texture.h"

namespace orvo {

// The picture of a paused demo. Some effects step their simulation every
// frame whatever the beat (particles move by at least a minimum step), so
// rendering the same beat again would not stand still: once a paused beat
// has been drawn, the finished frame is copied and shown again instead,
// until the beat or the size changes.
class FreezeFrame {
public:
    // Whether the held picture shows this beat at this size.
    bool holds(float beat, int width, int height) const
    {
        return held_ && beat == beat_ && width == width_ && height == height_;
    }
    // Copies the back buffer (width × height), as drawn for the beat.
    void capture(float beat, int width, int height);
    // Draws the held picture over the whole back buffer through the device.
    void draw(corvane::Device& device);
    // Forgets the picture (the demo plays again).
    void clear() { held_ = false; }
    void release();

private:
    corvane::Ref<corvane::Texture2D> texture_;
    corvane::Ref<corvane::SamplerSet> noSamplers_;
    bool held_ = false;
    float beat_ = 0.0f;
    int width_ = 0, height_ = 0;
};

} // namespace orvo
