#pragma once

#include "core/Matrix4.h"
#include "core/Ref.h"
#include "effects/ParticleSystem.h"
#include "gpu/Device.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"

namespace orvo {

// Draws the particles of a system as sprites facing the camera, with an
// animated-particle program ("deferred_animated_particle") and its sampler
// set (normal_depth and the sprite texture as "particle"). The caller sets
// the blend and raster states; draw sets the model-view matrix, the
// program, its uniforms and the samplers.
//
//     sparks_ = ParticleSprites(content.program("deferred_animated_particle"),
//                               content.samplers(program, {{"normal_depth", "normal_depth"}, {"particle", "white.png"}}))
//                   .smoothness(1.0f);
//     ...
//     sparks_.draw(device, view * system->transform().worldMatrix, invViewport(), *system, beat);
class ParticleSprites {
public:
    ParticleSprites() = default;
    ParticleSprites(corvane::Ref<corvane::Program> program, corvane::Ref<corvane::SamplerSet> samplers)
        : program_(std::move(program)), samplers_(std::move(samplers))
    {
    }

    // The sprite sheet's layout ("AnimationParams"); 1, 1, 1, 1 unless set.
    ParticleSprites& animation(float a, float b, float c, float d)
    {
        animation_[0] = a;
        animation_[1] = b;
        animation_[2] = c;
        animation_[3] = d;
        return *this;
    }
    // The edge's softness ("Smoothness"). Unless set the program keeps the
    // value it has.
    ParticleSprites& smoothness(float value)
    {
        smoothness_ = value;
        setsSmoothness_ = true;
        return *this;
    }

    const corvane::Ref<corvane::Program>& program() const { return program_; }
    const corvane::Ref<corvane::SamplerSet>& samplers() const { return samplers_; }

    // Draws `system` with `modelView` (the view times the system's world
    // matrix); `invViewport` is 1 / the viewport's width and height.
    void draw(corvane::Device& device, const corvane::Matrix4& modelView, const float invViewport[2],
              ParticleSystem& system, float beat) const;

private:
    corvane::Ref<corvane::Program> program_;
    corvane::Ref<corvane::SamplerSet> samplers_;
    float animation_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float smoothness_ = 1.0f;
    bool setsSmoothness_ = false;
};

} // namespace orvo
