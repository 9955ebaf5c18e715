#pragma once

#include "core/Ref.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "renderer/DeferredScenePart.h"
#include "scenes/flowers/FlowersFlashes.h"

namespace orvo::flowers {

// The Flowers (beats 384-448): a quiet garden after the cathedral. Thirteen
// metal flowers on mossy ground, six small lights in each, whose petals
// flash blue in turn on the bells (added into the light buffer); twenty-
// eight reptile-skinned worms grow between them, each with a soft light
// just ahead of its head; shallow depth of field. Placed by
// "content/scenes/flowers.lws".
class Flowers : public DeferredScenePart {
public:
    corvane::Ref<corvane::Scene> buildScene() override;
    void update(float beat) override;
    void drawIntoLightBuffer(corvane::Device& device, const corvane::Matrix4& view, float beat) override;

    const FlowerFlashes& flashes() const { return flashes_; }

private:
    corvane::Ref<corvane::Program> meshLightProgram_;
    corvane::Ref<corvane::SamplerSet> lightSamplers_;
    corvane::Ref<corvane::Mesh> flowersMesh_;
    FlowerFlashes flashes_;
};

} // namespace orvo::flowers
