// The light half of the deferred pipeline: the lights of the scene, one
// vertex per light refilled every frame, light accumulation by kind and the
// glow sprites of point lights.

#include "renderer/DeferredScenePart.h"

#include "gpu/RenderStates.h"
#include "renderer/RenderTargets.h"
#include "renderer/Uniforms.h"

#include <algorithm>

namespace orvo {

using namespace corvane;

namespace {

// Walks a sibling chain, recursing into each node's children before moving to the next sibling,
// and keeps every node that is a light both by kind and by type; the result is in scene-graph
// pre-order.
void collectChain(Node* node, std::vector<Ref<Light>>& out)
{
    for (; node; node = node->nextSibling().get()) {
        if (NodeKind::isLight(node->kind()))
            if (Light* light = dynamic_cast<Light*>(node))
                out.emplace_back(light);
        collectChain(node->firstChild().get(), out);
    }
}

// The kind's parameters: what the light programs read from "NORMAL".
Vector3 lightParameters(const Light& light)
{
    // Directional lights get (0, 0, 1), spots their two spot parameters and radius, ambient lights
    // zeros, and any other kind its radius in all three components when it has one, otherwise
    // zeros.
    switch (light.lightKind()) {
    case LightKind::Directional:
        return {0.0f, 0.0f, 1.0f};
    case LightKind::Spot: {
        const auto& spot = static_cast<const SpotLight&>(light);
        return {spot.spotParams()[0], spot.spotParams()[1], spot.radius()};
    }
    case LightKind::Ambient:
        return {0.0f, 0.0f, 0.0f};
    default:
        if (const auto* withRadius = dynamic_cast<const RadiusLight*>(&light))
            return {withRadius->radius(), withRadius->radius(), withRadius->radius()};
        return {0.0f, 0.0f, 0.0f};
    }
}

// Writes nine floats per light: position, parameters, colour, matching the attribute offsets 0, 12
// and 24 set in collectLights; out must have room for one vertex per light.
void writeLightVertices(float* out, const std::vector<Ref<Light>>& lights, const Matrix4& view,
                        const Matrix4& normalMatrix)
{
    for (const Ref<Light>& light : lights) {
        const NodeTransform& t = light->transform();
        Vector3 position;
        // A directional light stores a direction, not a point: w(2,0), w(2,1), w(2,2) of its world
        // matrix taken through the view's inverse-transpose and normalized; other kinds store
        // their view-space position.
        if (light->lightKind() == LightKind::Directional) {
            const Matrix4& w = t.worldMatrix;
            position = normalMatrix.transformVector(Vector3(w(2, 0), w(2, 1), w(2, 2))).normalized();
        } else {
            position = view.transformPoint(t.worldPosition);
        }
        const Vector3 parameters = lightParameters(*light);
        // Intensity is folded into the colour here, so the light programs receive a single scaled
        // colour.
        const Vector3 colour = light->colour() * light->intensity();
        const Vector3* fields[3] = {&position, &parameters, &colour};
        for (const Vector3* f : fields) {
            *out++ = f->x;
            *out++ = f->y;
            *out++ = f->z;
        }
    }
}

} // namespace

// In reference rendering the reference program for slot i is built on first use and cached with
// its sampler set; an empty normal slot yields the empty program even then.
const Ref<Program>& DeferredScenePart::frameLightProgram(int32_t i)
{
    if (!referenceRendering_ || !lightPrograms_[i])
        return lightPrograms_[i];
    if (!referenceLightPrograms_[i]) {
        referenceLightPrograms_[i] = referenceProgram(kLightProgramNames[i]);
        referenceLightSamplerSets_[i] = lightSamplersFor(referenceLightPrograms_[i], i);
    }
    return referenceLightPrograms_[i];
}

// Matches frameLightProgram: the reference sampler set only once a reference program exists,
// otherwise the normal one.
const Ref<SamplerSet>& DeferredScenePart::frameLightSamplerSet(int32_t i) const
{
    return referenceRendering_ && referenceLightPrograms_[i] ? referenceLightSamplerSets_[i] : lightSamplerSets_[i];
}

void DeferredScenePart::collectLights()
{
    lights_.clear();
    if (scene_)
        collectChain(scene_->root().get(), lights_);
    std::stable_sort(lights_.begin(), lights_.end(),
                     [](const Ref<Light>& a, const Ref<Light>& b) { return a->kind() < b->kind(); });

    // lightRanges_[k + 1] counts the lights whose lightKind is at most k, so with kinds ascending
    // in lights_ the lights of kind k lie in [lightRanges_[k], lightRanges_[k + 1]); two kind-0
    // lights and three kind-1 lights give 0, 2, 5, 5, and so on.
    lightRanges_[0] = 0;
    for (int32_t k = 0; k < 7; ++k) {
        lightRanges_[k + 1] = static_cast<int32_t>(
            std::count_if(lights_.begin(), lights_.end(),
                          [k](const Ref<Light>& l) { return static_cast<int32_t>(l->lightKind()) <= k; }));
    }

    // The buffer is made anew on each collection and sized for one vertex per light with no data;
    // fillLightVertices writes its contents every frame.
    lightVertices_ = makeRef<VertexBuffer>();
    lightVertices_->setStride(kLightVertexSize);
    lightVertices_->addAttribute(VertexSemantic::Position, 0, 3);
    lightVertices_->addAttribute(VertexSemantic::Normal, 12, 3);
    lightVertices_->addAttribute(VertexSemantic::Color, 24, 3);
    lightVertices_->generate();
    lightVertices_->bind();
    lightVertices_->setData(BufferUsage::DynamicDraw, lights_.size() * kLightVertexSize, nullptr);
    lightVertices_->unbind();
}

void DeferredScenePart::fillLightVertices(const Matrix4& view)
{
    // With no lights the buffer has no storage to map.
    if (lights_.empty())
        return;
    const Matrix4 normalMatrix = view.inverse().transposed();
    lightVertices_->bind();
    // A mapping whose contents GL reports lost is written once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto* out = static_cast<float*>(lightVertices_->map());
        if (!out)
            break;
        writeLightVertices(out, lights_, view, normalMatrix);
        // unmap returning false means GL reports the contents lost, so the loop maps and writes
        // once more; a failed map ends the attempts.
        if (lightVertices_->unmap())
            break;
    }
    lightVertices_->unbind();
}

void DeferredScenePart::accumulateLights(Device& device)
{
    device.bindFramebuffer(lBuffer_);
    setInvViewport(*lBuffer_);
    device.setProjectionMatrix(camera()->projection());
    device.setModelViewMatrix(camera()->view());
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The accumulation buffer starts each frame black, and the additive blend below sums every
    // light's contribution onto it.
    glClear(GL_COLOR_BUFFER_BIT);

    device.applyBlendState(BlendState::additive());
    DepthStencilState noDepth;
    noDepth.depthTest = false;
    noDepth.depthWrite = false;
    // The light programs put each quad at the far side of the light's
    // reach; the G-buffer's depth (attached, never written here) then
    // leaves out the surfaces beyond it and the empty background before
    // the programs run. Point lights go in two calls: the program draws
    // those with more surface behind their reach than in front of it at
    // their far side (GL_GREATER), then the others at their near side,
    // where GL_LESS leaves out the surfaces in front of the reach.
    DepthStencilState reach = noDepth;
    reach.depthTest = true;
    reach.depthClamp = true;
    reach.depthFunc = CompareFunction::Greater;
    // Reference rendering draws without the depth test, so every light quad reaches every pixel it
    // covers.
    device.applyDepthStencilState(referenceRendering_ ? noDepth : reach);
    device.applyRasterState(RasterState());

    const Matrix4& view = camera()->view();
    const float* plane = viewVolume_.nearPlaneEquation;
    // One pass per light kind, drawing that kind's range of light vertices as points; a kind with
    // no lights or no program is skipped.
    for (int32_t k = 0; k < 7; ++k) {
        const int32_t first = lightRanges_[k];
        const int32_t count = lightRanges_[k + 1] - first;
        if (count == 0 || !frameLightProgram(k))
            continue;
        device.useProgram(frameLightProgram(k));
        const Program* program = device.program().get();
        setUniform2f(program, "viewport", invViewport_[0], invViewport_[1]);
        setUniform3f(program, "XAxis", 1.0f, 0.0f, 0.0f);
        setUniform3f(program, "YAxis", 0.0f, 1.0f, 0.0f);
        setUniform4f(program, "NearPlane", plane[0], plane[1], plane[2], plane[3]);
        // LightSide 0 for the single-call draws; only the two-call point-light path below sets 1
        // and 2.
        setUniform1f(program, "LightSide", 0.0f);
        device.bindSamplerSet(frameLightSamplerSet(k));
        device.bindVertexBuffer(lightVertices_);
        // Cube lights are drawn one point at a time, because the texture matrix changes per light.
        if (k == static_cast<int32_t>(LightKind::Cube)) {
            // Each cube light needs its own texture matrix: view space into
            // the light's frame, where the program looks up "cubemap".
            for (int32_t j = 0; j < count; ++j) {
                const Matrix4 toLight = (view * lights_[static_cast<size_t>(first + j)]->transform().worldMatrix).inverse();
                device.setTextureMatrix(0, toLight);
                glDrawArrays(GL_POINTS, first + j, 1);
            }
        } else if (k == static_cast<int32_t>(LightKind::Point) && nearSideLights_ && !referenceRendering_) {
            setUniform1f(program, "LightSide", 1.0f);
            glDrawArrays(GL_POINTS, first, count);
            DepthStencilState nearSide = reach;
            nearSide.depthFunc = CompareFunction::Less;
            device.applyDepthStencilState(nearSide);
            setUniform1f(program, "LightSide", 2.0f);
            glDrawArrays(GL_POINTS, first, count);
            // Restores GL_GREATER, so any later kind draws with the far-side test again.
            device.applyDepthStencilState(reach);
        } else {
            glDrawArrays(GL_POINTS, first, count);
        }
    }
    // Leaves depth testing off for whatever draws next.
    device.applyDepthStencilState(noDepth);
}

void DeferredScenePart::drawGlows(Device& device)
{
    device.bindFramebuffer(sBuffer_);
    setInvViewport(*sBuffer_);
    DepthStencilState noDepth;
    noDepth.depthTest = false;
    noDepth.depthWrite = false;
    device.applyDepthStencilState(noDepth);
    // The glow buffer is cleared even when no glow is drawn, so a disabled glow leaves it empty,
    // not stale.
    glClear(GL_COLOR_BUFFER_BIT);
    device.setProjectionMatrix(camera()->projection());
    device.setModelViewMatrix(camera()->view());

    // The glows use the range of kind index 1, the same range accumulateLights draws as point
    // lights.
    const int32_t pointLights = lightRanges_[2] - lightRanges_[1];
    if (!glowEnabled || pointLights == 0 || !frameLightProgram(kGlowProgram))
        return;
    device.applyBlendState(BlendState::additive());
    device.useProgram(frameLightProgram(kGlowProgram));
    const Program* program = device.program().get();
    const float* plane = viewVolume_.nearPlaneEquation;
    setUniform2f(program, "viewport", invViewport_[0], invViewport_[1]);
    setUniform2f(program, "CameraRange", viewVolume_.nearPlane, viewVolume_.farPlane);
    setUniform3f(program, "XAxis", 1.0f, 0.0f, 0.0f);
    setUniform3f(program, "YAxis", 0.0f, 1.0f, 0.0f);
    setUniform4f(program, "NearPlane", plane[0], plane[1], plane[2], plane[3]);
    device.bindSamplerSet(frameLightSamplerSet(kGlowProgram));
    device.bindVertexBuffer(lightVertices_);
    // One glow sprite per point light, drawn from the same vertices the accumulation used this
    // frame.
    glDrawArrays(GL_POINTS, lightRanges_[1], pointLights);
}

} // namespace orvo
