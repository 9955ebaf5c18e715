#pragma once

#include "core/Ref.h"
#include "effects/ParticleSprites.h"
#include "renderer/DeferredScenePart.h"
#include "scenes/cubestormer/CubeStormerNodes.h"
#include "scenes/cubestormer/CubeStormerParticles.h"

#include <string>
#include <utility>

// The cube stormer (beats 448-560), the demo's climax: four jointed arms
// work a puzzle cube of 26 metal cubes, turning a layer on every metal hit
// of the score; rows of lights pulse around the machine, worms carry lights
// through it, four star bursts fly from the cube's faces, and after beat
// 544 a room appears around everything. Built from "rubiks.lws",
// "cubestormer-1.rmsh", "metal_cube-1.rmsh" and "outro-1.rmsh";
// CubeStormerNodes makes the tree.
//
//     timeline.add(makeRef<CubeStormer>(), 448.0f, 560.0f);

namespace orvo::cubestormer {

class CubeStormer : public DeferredScenePart {
public:
    static constexpr const char* kScenePath = "content/scenes/rubiks.lws";
    static constexpr int32_t kMinItems = CubeStormerNodes::kMinItems;
    // The rows of pulsing lights, in the order they join the tree.
    static const PulsingRow kPulsingRows[4];

    explicit CubeStormer(std::string scenePath = kScenePath) : scenePath_(std::move(scenePath)) {}

    corvane::Ref<corvane::Scene> buildScene() override;
    // Glow and quarter-length streaks on, no depth of field; then the
    // scene's update walk.
    void update(float beat) override;
    // The star bursts, added to the light buffer.
    void drawIntoLightBuffer(corvane::Device& device, const corvane::Matrix4& view, float beat) override;

    const corvane::Ref<CubeStormerParticleSystem>& bursts() const { return bursts_; }
    const corvane::Ref<corvane::Node>& room() const { return room_; }

private:
    ParticleSprites burstSprites_;
    corvane::Ref<CubeStormerParticleSystem> bursts_;
    corvane::Ref<corvane::Node> room_;
    std::string scenePath_;
};

} // namespace orvo::cubestormer
