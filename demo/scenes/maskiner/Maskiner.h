#pragma once

#include "core/Ref.h"
#include "effects/ParticleSprites.h"
#include "effects/ParticleSystem.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "renderer/DeferredScenePart.h"
#include "scene/Drawable.h"
#include "scene/Envelope.h"
#include "scenes/maskiner/MaskinerNodes.h"

#include <cstdint>

namespace orvo::maskiner {

// The machine hall, beats 192 to 256: five machines in a row, each with a
// hammer that strikes on its metal hits of the score, thirty pumping
// pistons, a thick and a thin pipe per machine that carry a glowing bulge
// and an orange light away from every strike, particle streams along the
// thin pipes, and a hand above it all that brightens with the last
// hammer's strikes. Layout and motion come from
// "content/scenes/maskiner_i_nirvana.lws", geometry from
// "maskiner-1.rmsh"; the flashes, the star, the glowing hand and the
// streams are drawn into the light buffer, the text into the glow buffer.
// MaskinerNodes makes the tree.
class Maskiner : public DeferredScenePart {
public:
    static constexpr const char* kSceneFile = "content/scenes/maskiner_i_nirvana.lws";
    static constexpr const char* kMeshFile = "maskiner-1.rmsh";
    static constexpr int32_t kMachines = 5;
    static constexpr float kMachineSpacing = 2.6f;
    static constexpr float kHammerPivotY = 0.9014588f;

    // Bins of the mesh.
    enum Bin : int32_t {
        kFrameBin = 0, kFoundationBin = 1, kHammerBin = 2, kBodyBin = 3, kPistonBin = 4,
        kBlockBin = 5, kHallBin = 6, kTextBin = 7, kFlashBin = 8, kStarBin = 9, kHandBin = 10,
        kBinCount = 11,
    };

    corvane::Ref<corvane::Scene> buildScene() override;
    void update(float time) override;
    void drawIntoLightBuffer(corvane::Device& device, const corvane::Matrix4& view, float time) override;
    void drawIntoGlowBuffer(corvane::Device& device, const corvane::Matrix4& view, float time) override;

    // What the scene built, for inspection.
    const corvane::Ref<corvane::Envelope>& handAlphaEnvelope() const { return pipes_.handAlpha; }
    const corvane::Ref<corvane::Drawable>& pipeModel(int32_t i) const { return pipes_.models[i]; }
    const corvane::Ref<ParticleSystem>& particleSystem(int32_t i) const { return pipes_.streams[i]; }
    MaskinSplineEmitter* emitter(int32_t i) const { return pipes_.emitters[i]; }
    const corvane::Ref<corvane::Drawable>& textModel() const { return textModel_; }

    // Machine i's place along the row (x), i = 0 to 4.
    static float machineX(int32_t i) { return static_cast<float>(i) * kMachineSpacing - 2.0f * kMachineSpacing; }

private:
    corvane::Ref<corvane::Mesh> mesh_;
    corvane::Ref<corvane::Drawable> textModel_;
    MaskinerPipes pipes_;
    corvane::Ref<corvane::Program> meshLightProgram_;
    corvane::Ref<corvane::SamplerSet> textGlowSamplers_;
    corvane::Ref<corvane::SamplerSet> flashSamplers_;
    corvane::Ref<corvane::SamplerSet> starSamplers_;
    corvane::Ref<corvane::SamplerSet> handLightSamplers_;
    ParticleSprites streamSprites_;
};

} // namespace orvo::maskiner
