#pragma once

#include "core/Ref.h"
#include "effects/ParticleSystem.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"

#include <utility>

namespace orvo {

// A particle system drawn in the tree with a program and sampler set of its
// own (the extruded cubes and sparks of "particle_extrude" with a pair of
// textures), whatever the state nodes above it hold. Derive from it for a
// system that also decides when it runs (prepareStep) or shows (update).
class ProgramParticles : public ParticleSystem {
public:
    ProgramParticles(corvane::Ref<corvane::Program> program, corvane::Ref<corvane::SamplerSet> samplers)
        : program_(std::move(program)), samplers_(std::move(samplers))
    {
    }
    // Uses the program and samplers, then draws the points.
    void draw(corvane::Device& device, float time) override;

    const corvane::Ref<corvane::Program>& program() const { return program_; }
    const corvane::Ref<corvane::SamplerSet>& samplers() const { return samplers_; }

private:
    corvane::Ref<corvane::Program> program_;
    corvane::Ref<corvane::SamplerSet> samplers_;
};

} // namespace orvo
