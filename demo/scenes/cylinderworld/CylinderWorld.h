#pragma once

#include "core/Ref.h"
#include "effects/ParticleSprites.h"
#include "effects/ParticleSystem.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "renderer/DeferredScenePart.h"
#include "scene/Drawable.h"
#include "scenes/cylinderworld/GroundFlash.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvo::cylinderworld {

// The second scene (beats 128-192): concrete, metal and mud cylinders rise
// spinning out of a sand ground, each with an electric flash on the ground
// and a flare; walls move up and down with short flashes; six metal cubes
// tumble along their paths and flash where they land; three orange cube
// lights hover, throw the pattern of their cage over everything and trail
// sparks; the logo burns onto the ground over 148-152.
//
// Everything solid comes from "cylinders-1.rmsh" and "cubelight-1.rmsh",
// placed and animated by "content/scenes/scene2.lws" (items by index, see
// Items; CylinderWorldNodes makes them). The flashes, flares and logo are
// drawn with the mesh-light program into the light buffer; the sparks and
// the cube lights' glow go into the glow buffer, where the light streaks
// pick them up.
class CylinderWorld : public DeferredScenePart {
public:
    static constexpr const char* kScenePath = "content/scenes/scene2.lws";
    static constexpr const char* kMeshName = "cylinders-1.rmsh";
    static constexpr const char* kCubeLightMeshName = "cubelight-1.rmsh";

    // Items of the scene file, by index.
    struct Items {
        static constexpr int32_t kConcrete = 0, kConcreteEnd = 39; // concrete cylinders
        static constexpr int32_t kWalls = 39, kWallsEnd = 54;
        static constexpr int32_t kMetal = 54, kMetalEnd = 71;      // metal-textured cylinders
        static constexpr int32_t kMud = 71, kMudEnd = 85;          // mud cylinders
        static constexpr int32_t kCubeLights = 85;                 // three
        static constexpr int32_t kGround = 88;                     // three parts
        static constexpr int32_t kCubes = 91, kCubesEnd = 97;      // metal cubes
        static constexpr int32_t kMinCount = 98;                   // the camera last
    };
    // Bins of "cylinders-1.rmsh".
    struct Bins {
        static constexpr int32_t kConcrete = 0, kMetal = 1, kWall = 2, kMud = 3;
        static constexpr int32_t kGround = 4; // three parts: 4, 5, 6
        static constexpr int32_t kCube = 7;
        static constexpr int32_t kFlash = 8, kGroundFlash = 9; // cylinders and cubes; metal and mud cylinders
        static constexpr int32_t kLogo = 10, kWallFlash = 11, kCubeGlow = 12;
        static constexpr int32_t kCount = 13;
    };
    // Flash groups, in the order of the flash list.
    enum FlashGroup : int32_t { ConcreteFlashes, WallFlashes, CylinderFlashes, CubeFlashes, kFlashGroups };

    // Reads the scene file and meshes, builds the tree and the flash list.
    // No scene, with one line on standard error naming the file and what
    // is missing, when the content lacks something the scene reads.
    corvane::Ref<corvane::Scene> buildScene() override;
    // Pipeline switches for this scene, then the scene-graph update.
    void update(float beat) override;
    // Flashes, flares and the logo.
    void drawIntoLightBuffer(corvane::Device& device, const corvane::Matrix4& view, float beat) override;
    // Sparks and the cube lights' glow.
    void drawIntoGlowBuffer(corvane::Device& device, const corvane::Matrix4& view, float beat) override;

    // What was built, for inspection.
    const std::vector<GroundFlash>& flashes() const { return flashes_; }
    // One past the last flash of each group.
    const int32_t* groupEnd() const { return groupEnd_; }
    const corvane::Ref<ParticleSystem>& sparks() const { return sparks_; }
    const corvane::Ref<corvane::Node>& cubeLightNode(int32_t i) const { return cubeLightNodes_[i]; }

private:
    void closeGroup(FlashGroup group) { groupEnd_[group] = static_cast<int32_t>(flashes_.size()); }
    void drawShape(corvane::Device& device, const corvane::Matrix4& modelView, int32_t bin);

    corvane::Ref<corvane::Mesh> mesh_;
    std::vector<GroundFlash> flashes_;
    int32_t groupEnd_[kFlashGroups] = {0, 0, 0, 0};
    std::array<corvane::Ref<corvane::Node>, 3> cubeLightNodes_;
    corvane::Ref<ParticleSystem> sparks_;
    ParticleSprites sparkSprites_;
    corvane::Ref<corvane::Program> meshLightProgram_;
    corvane::Ref<corvane::SamplerSet> electricitySamplers_;
    corvane::Ref<corvane::SamplerSet> handLightSamplers_;
    corvane::Ref<corvane::SamplerSet> flareSamplers_;
    corvane::Ref<corvane::SamplerSet> logoSamplers_;
    corvane::Ref<corvane::SamplerSet> cubeGlowSamplers_;
    // The flash, logo and glow shapes (bins 8-12), drawn by the hooks.
    corvane::Ref<corvane::SubModel> shapes_[Bins::kCount];
};

} // namespace orvo::cylinderworld
