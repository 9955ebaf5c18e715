#pragma once

#include "core/Ref.h"
#include "effects/ParticleSprites.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "renderer/DeferredScenePart.h"
#include "scene/Envelope.h"
#include "scenes/electricchair/ElectricChairParticles.h"

#include <cstdint>

namespace orvo::electricchair {

// The Electric chair (beats 256-336): a dark room with a wooden chair whose
// light strips switch on in seven steps, greetings that fly in and burst
// into sparks, pipes with orange pulses running through them, worms that
// crawl trailing sparks, four flickering corridor lights, a head jolted
// along its path, and a flash strip swelling into the climax. Placed by
// "content/scenes/echair.lws"; the strips, the flash and the sparks are
// added straight into the light and glow buffers.
class ElectricChair : public DeferredScenePart {
public:
    corvane::Ref<corvane::Scene> buildScene() override;
    void update(float beat) override;
    void drawIntoLightBuffer(corvane::Device& device, const corvane::Matrix4& view, float beat) override;
    void drawIntoGlowBuffer(corvane::Device& device, const corvane::Matrix4& view, float beat) override;

    int32_t currentRevealStep() const { return revealStep_; }
    const corvane::Ref<ElectricChairParticleSystem>& greetSparks() const { return greetSparks_; }

private:
    // The flash strip whole, with the mesh-light program in use and the
    // chair mesh's buffers bound.
    void drawFlash(corvane::Device& device, float opacity, float smoothness, float glow);

    corvane::Ref<corvane::Program> meshLightProgram_;
    corvane::Ref<corvane::Mesh> chairMesh_;
    corvane::Ref<corvane::SamplerSet> stripSamplers_;
    corvane::Ref<corvane::SamplerSet> flashSamplers_;
    corvane::Ref<corvane::Envelope> flashEnvelope_;
    int32_t revealStep_ = 0;
    ParticleSprites sparkSprites_;
    corvane::Ref<ElectricChairParticleSystem> greetSparks_;
};

// The flash strip's opacity: 0.00979 at 320 swelling to 0.75 at 336.
corvane::Ref<corvane::Envelope> makeFlashEnvelope();

} // namespace orvo::electricchair
