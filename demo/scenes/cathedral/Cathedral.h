#pragma once

#include "core/Ref.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "renderer/DeferredScenePart.h"
#include "scene/Drawable.h"
#include "scene/Envelope.h"

namespace orvo::cathedral {

// The Cathedral (beats 336-384), the demo's breakdown: a vast stone nave
// lit by seven rows of lamps, grass at the foot of its piers, six chains
// hung across it that sway in the draught and let go of their last link
// one by one, twelve worms crawling with streams of mud, four of them
// circled by swarms of small cubes and lined with lights, stained glass
// and an east window that flicker into the light buffer, and a depth of
// field whose focus pulls between planes. Placed by
// "content/scenes/katedral.lws".
class Cathedral : public DeferredScenePart {
public:
    Cathedral();

    corvane::Ref<corvane::Scene> buildScene() override;
    void update(float beat) override;
    void drawIntoLightBuffer(corvane::Device& device, const corvane::Matrix4& view, float beat) override;

    const corvane::Ref<corvane::Envelope>& focusEnvelope() const { return focusEnvelope_; }

    // The light-buffer "Params" of the light-pool bin, the stained glass
    // and the east window at a beat (Perlin noise flicker on the last two).
    struct MeshLightParams {
        float params[3][4];
    };
    static MeshLightParams meshLightParams(float beat);

private:
    corvane::Ref<corvane::Program> meshLightProgram_;
    corvane::Ref<corvane::Mesh> katedralMesh_;
    corvane::Ref<corvane::SamplerSet> meshLightSamplers_;
    corvane::Ref<corvane::Envelope> focusEnvelope_;
    corvane::Ref<corvane::SubModel> lightBins_[3]; // bins 10, 11, 12 drawn whole
};

} // namespace orvo::cathedral
