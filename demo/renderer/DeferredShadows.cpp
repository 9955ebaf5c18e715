// The shadow half of the deferred pipeline: up to two shadow-casting lights
// rendered as variance shadow maps into the two channel pairs of one
// 2048 x 2048 target, and the full-screen pass that multiplies the
// accumulated light by their visibility.

#include "renderer/DeferredScenePart.h"

#include "gpu/RenderStates.h"
#include "renderer/ScreenQuad.h"
#include "renderer/Uniforms.h"

namespace orvo {

using namespace corvane;

namespace {

// Clip space to texture space: [-1, 1] to [0, 1] on all three axes.
const Matrix4 kBias(0.5f, 0.0f, 0.0f, 0.5f,
                    0.0f, 0.5f, 0.0f, 0.5f,
                    0.0f, 0.0f, 0.5f, 0.5f,
                    0.0f, 0.0f, 0.0f, 1.0f);

// Spot lights see their shadow casters through this frustum.
constexpr float kSpotFieldOfView = 90.0f;
constexpr float kSpotAspect = 1.3333334f;

} // namespace

void DeferredScenePart::addShadowLight(const Ref<Light>& light)
{
    if (shadowCount_ >= 2 || !light)
        return;
    int32_t kind;
    if (dynamic_cast<DirectionalLight*>(light.get()))
        kind = 0;
    else if (dynamic_cast<SpotLight*>(light.get()))
        kind = 1;
    else
        return;
    shadows_[shadowCount_].light = light;
    shadows_[shadowCount_].projectionKind = kind;
    ++shadowCount_;
}

void DeferredScenePart::renderShadowMaps(Device& device, const Camera& camera)
{
    device.bindFramebuffer(vsmBuffer_);
    RasterState cullFront;
    cullFront.cullMode = CullMode::Front;
    device.applyRasterState(cullFront);
    // Unwritten texels read as fully lit; all four channels are cleared,
    // whatever colour mask the scene left.
    device.applyBlendState(BlendState());
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    DepthStencilState depth;
    depth.depthTest = true;
    depth.depthFunc = CompareFunction::Less;
    depth.depthWrite = true;
    device.applyDepthStencilState(depth);
    glPolygonOffset(2.0f, 4.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);

    device.useProgram(shadowFirstProgram_);
    setUniform2f(device.program().get(), "DepthRange", 0.0f, 1.0f);
    for (int32_t i = 0; i < shadowCount_; ++i) {
        glClear(GL_DEPTH_BUFFER_BIT);
        // Program nodes and drawables of the scene must not replace the
        // shadow program.
        device.setProgramBindingEnabled(false);
        renderShadowMap(device, i, camera);
        device.setProgramBindingEnabled(true);
        device.useProgram(shadowSecondProgram_);
        setUniform2f(device.program().get(), "DepthRange", 0.0f, 1.0f);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    device.setProgramBindingEnabled(true);

    device.applyRasterState(RasterState());
    device.applyBlendState(BlendState());
}

void DeferredScenePart::renderShadowMap(Device& device, int32_t i, const Camera& camera)
{
    ShadowSlot& slot = shadows_[i];
    const NodeTransform& t = slot.light->transform();
    const Vector3& p = t.position;
    const Matrix4 R = NodeTransform::rotationMatrix(t.rotation);
    const float far = camera.farPlane();

    if (slot.projectionKind == 0) {
        slot.view = R;
        slot.view.setTranslation(-p);
        const float radius = static_cast<const RadiusLight&>(*slot.light).radius();
        slot.projection = Matrix4(2.0f / radius, 0.0f, 0.0f, 0.0f,
                                  0.0f, 2.0f / radius, 0.0f, 0.0f,
                                  0.0f, 0.0f, -1.0f / far, 0.0f,
                                  0.0f, 0.0f, 0.0f, 1.0f);
    } else {
        slot.projection = Matrix4::perspective(kSpotFieldOfView, kSpotAspect, camera.nearPlane(), far);
        slot.view = R * Matrix4::translation(-p);
    }
    slot.textureMatrix = kBias * slot.projection * slot.view * camera.view().inverse();

    // Each light writes only its own channel pair. A lone light may write
    // all four: its program puts 1 into blue and alpha, which is what the
    // clear left there, and a whole texel is written without reading it
    // back first.
    BlendState masked;
    masked.colorMask[0] = masked.colorMask[1] = i == 0;
    masked.colorMask[2] = masked.colorMask[3] = i == 1 || (shadowCount_ == 1 && !referenceRendering_);
    device.applyBlendState(masked);
    device.setProjectionMatrix(slot.projection);
    device.setModelViewMatrix(slot.view);
    stateSet_->clear();
    stateSet_->setDevice(Ref<Device>(&device));
    scene_->render(slot.view, *stateSet_, 1 << i);
}

void DeferredScenePart::applyShadows(Device& device)
{
    device.applyBlendState(BlendState::multiplicative());
    const bool two = shadowCount_ > 1;
    device.useProgram(two ? shadowApplyTwoProgram_ : shadowApplyOneProgram_);
    device.bindSamplerSet(two ? shadowApplyTwoSamplers_ : shadowApplyOneSamplers_);
    const Program* program = device.program().get();
    setUniform2f(program, "InvViewport", invViewport_[0], invViewport_[1]);
    setUniform2f(program, "DepthRange", 0.0f, 1.0f);
    if (two)
        device.setTextureMatrix(1, shadows_[1].textureMatrix);
    device.setTextureMatrix(0, shadows_[0].textureMatrix);
    drawClipSpaceQuad();
}

} // namespace orvo
