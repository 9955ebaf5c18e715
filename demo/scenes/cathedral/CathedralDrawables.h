#pragma once

#include "core/Ref.h"
#include "gpu/Device.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "scene/Drawable.h"
#include "scene/Envelope.h"
#include "scene/Node.h"

#include <cstdint>

namespace orvo::cathedral {

// The grass: one bin of the cathedral mesh drawn two-sided with the grass
// program, which sways the blades over "Time" and cuts them out by their
// texture's alpha. Its textures come from the sampler set above it (built
// for "deferred_geometry", whose sampler units the grass program shares).
class CathedralGrass : public corvane::Drawable {
public:
    CathedralGrass(const corvane::Ref<corvane::Program>& program, const corvane::Ref<corvane::Mesh>& mesh,
                   int32_t bin);
    void draw(corvane::Device& device, float beat) override;

private:
    corvane::Ref<corvane::Program> program_;
    corvane::Ref<corvane::Mesh> mesh_;
    corvane::Ref<corvane::SubModel> bin_; // draws the bin whole
};

// The camera: the scene file's camera channels (converted to beats) with
// a slow noise sway in heading, pitch and bank.
class CathedralCamera : public corvane::Controller {
public:
    explicit CathedralCamera(const corvane::Ref<corvane::Envelope> channels[6]);
    void update(corvane::Node& node, float beat) override;

private:
    corvane::Ref<corvane::Envelope> channels_[6];
};

// The focus distance of the depth of field, beat by beat.
corvane::Ref<corvane::Envelope> makeFocusEnvelope();

} // namespace orvo::cathedral
