/*
 * Builds the Flowers scene from its scene file and, each frame, sets depth of field and adds the
 * petals' flashes into the light buffer. buildScene keeps the flowers mesh, the mesh-light program
 * and its samplers as members. drawIntoLightBuffer then binds that mesh's buffers, so the flashes
 * can draw their glowing bins from it.
 */
#include "scenes/flowers/Flowers.h"

#include "renderer/Uniforms.h"
#include "scenes/common/SceneTree.h"
#include "scenes/flowers/FlowersNodes.h"

namespace orvo::flowers {

using namespace corvane;

Ref<Scene> Flowers::buildScene()
{
    SceneContent content;
    SceneTree tree;
    // With fewer than kMinItems items nothing is built, and the tree is finished as it stands.
    if (!content.loadScene(kSceneFile, kMinItems))
        return tree.finish(content);
    flowersMesh_ = content.mesh(kFlowersMesh, kFlowersBins);
    FlowersNodes nodes(content, tree, flowersMesh_);
    nodes.addCamera();                                   // the last item
    nodes.addGround();                                   // flowers-1 bin 1
    for (int32_t d = 0; d < kFlowers; ++d)
        nodes.addFlower(d, flashes_);                    // items 1-13
    for (int32_t w = 0; w < kWorms; ++w)
        nodes.addWorm(w);                                // items 14-41
    nodes.addSun();
    meshLightProgram_ = content.program("deferred_meshlight");
    lightSamplers_ = content.meshLightSamplers(meshLightProgram_, "blue.png");
    return tree.finish(content);
}

void Flowers::update(float beat)
{
    // These post-process settings are written on every update, before the base class's update
    // runs.
    streaksEnabled = false;
    depthOfField = true;
    dofParams[0] = 1.0f;
    dofParams[1] = 1.0f;
    dofParams[2] = 1.5f;
    DeferredScenePart::update(beat);
}

void Flowers::drawIntoLightBuffer(Device& device, const Matrix4& view, float beat)
{
    device.applyBlendState(BlendState::additive());
    // Culling is off so that both sides of the petals add light.
    RasterState twoSided;
    twoSided.cullEnabled = false;
    device.applyRasterState(twoSided);

    // The uniforms are set through the raw pointer once the program is in use; flashes_.draw reads
    // the same program from the device to set "Params".
    const Program* light = meshLightProgram_.get();
    device.useProgram(meshLightProgram_);
    setUniform2f(light, "viewport", invViewport()[0], invViewport()[1]);
    setUniform1f(light, "NormalOffset", 0.0f);
    setUniform1f(light, "AlphaTest", 1.0f);
    setUniform1f(light, "Smoothness", 100.0f);
    device.bindSamplerSet(lightSamplers_);
    device.bindVertexBuffer(flowersMesh_->vertexBuffer());
    device.bindIndexBuffer(flowersMesh_->indexBuffer());
    flashes_.draw(device, view, *flowersMesh_, beat);

    // This restores a default raster state for later passes; the additive blend state is left as
    // it is.
    device.applyRasterState(RasterState());
}

} // namespace orvo::flowers
