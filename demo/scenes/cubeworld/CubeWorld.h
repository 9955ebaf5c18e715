#pragma once

#include "core/Ref.h"
#include "effects/ParticleSprites.h"
#include "effects/ParticleSystem.h"
#include "renderer/DeferredScenePart.h"
#include "scene/Light.h"

#include <string>
#include <utility>

namespace orvo::cubeworld {

// The demo's opening, beats 0-128: a field of metal cubes and plates on
// sand before a mountain backdrop, fifteen orange crosses from beat 32 to
// 64, a mechanical flower unfolding from 64, four copies of a thin road
// drawing themselves in and out, one low sun with soft shadows, and cloud
// sprites orbiting the scene, drawn over the finished picture. In the last
// four beats the scene's time stutters in ever coarser steps.
//
// Everything but the road and the clouds is placed by "cubes.lws" and drawn
// from "metal_cube-1.rmsh" (see CubeWorldNodes for which item is which).
class CubeWorld : public DeferredScenePart {
public:
    static constexpr const char* kSceneFile = "content/scenes/cubes.lws";
    static constexpr const char* kModel = "metal_cube-1.rmsh";

    // The scene file is read from `sceneFile` (tests give other files).
    explicit CubeWorld(std::string sceneFile = kSceneFile) : sceneFile_(std::move(sceneFile)) {}

    corvane::Ref<corvane::Scene> buildScene() override;
    // No streaks, no depth of field; the tree runs on the stuttered beat.
    void update(float beat) override;
    // The clouds, added over the finished picture.
    void drawOverFinalImage(corvane::Device& device, const corvane::Matrix4& view, float beat) override;

    // The sun (shadow light) and the cloud sprites, for inspection.
    const corvane::Ref<corvane::DirectionalLight>& sun() const { return sun_; }
    const corvane::Ref<ParticleSystem>& clouds() const { return clouds_; }

private:
    std::string sceneFile_;
    corvane::Ref<corvane::DirectionalLight> sun_;
    corvane::Ref<ParticleSystem> clouds_;
    ParticleSprites cloudSprites_;
};

} // namespace orvo::cubeworld
