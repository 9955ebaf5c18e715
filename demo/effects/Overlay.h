#pragma once

#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "timeline/Part.h"

namespace orvo {

// Darkens the finished picture with the scanline texture: one screen quad
// whose colour multiplies every pixel's colour, on top of every scene.
class Overlay : public Part {
public:
    // Always true; without the program, the texture or its sampler the set
    // simply stays empty.
    bool init() override;
    void release() override;
    void update(float beat) override;
    void render(corvane::Ref<corvane::Device>& device, float beat) override;

    corvane::Ref<corvane::Program> program;  // "texture_blit"
    corvane::Ref<corvane::SamplerSet> samplers; // "texture" ← "scanlines.png"
};

} // namespace orvo
