/*
 * Builds the Cube world's tree from its scene file through CubeWorldNodes and keeps the sun and
 * the clouds it needs later. Each frame it runs the tree on the stuttered beat and then draws the
 * cloud sprites over the finished image.
 */
#include "scenes/cubeworld/CubeWorld.h"

#include "scenes/common/SceneTree.h"
#include "scenes/cubeworld/CubeWorldNodes.h"
#include "scenes/cubeworld/Stutter.h"

namespace orvo::cubeworld {

using namespace corvane;

Ref<Scene> CubeWorld::buildScene()
{
    SceneContent content;
    SceneTree tree;
    // On a failed load the tree is finished with none of the scene's nodes.
    if (!content.loadScene(sceneFile_, CubeWorldNodes::kMinItems))
        return tree.finish(content);
    CubeWorldNodes nodes(content, tree, content.mesh(kModel, CubeWorldNodes::kBinCount));
    nodes.addCamera();                       // the last item
    nodes.addField();                        // items 0-114 under deferred_geometry
    nodes.addRoad();                         // four copies of a generated ribbon
    // The sun is kept so it can be registered as the shadow light, and the clouds are kept because
    // the sprites draw from them.
    sun_ = nodes.addSun();
    addShadowLight(sun_);
    clouds_ = nodes.addClouds();
    cloudSprites_ = nodes.cloudSprites();
    return tree.finish(content);
}

void CubeWorld::update(float beat)
{
    streaksEnabled = false;
    depthOfField = false;
    dofParams[0] = 1.0f;
    dofParams[1] = 1.0f;
    dofParams[2] = 2.0f;
    DeferredScenePart::update(stutteredBeat(beat));
}

void CubeWorld::drawOverFinalImage(Device& device, const Matrix4& view, float beat)
{
    BlendState blend;
    blend.enabled = true;
    blend.equation = BlendEquation::Add;
    blend.srcColor = BlendFactor::One;
    // Color blends as src + dst·(1 − src), so 0.5 over 0.5 gives 0.75 and the clouds brighten
    // without passing 1 for inputs within 0-1; the alpha result is zero.
    blend.dstColor = BlendFactor::OneMinusSrcColor;
    blend.srcAlpha = BlendFactor::Zero;
    blend.dstAlpha = BlendFactor::Zero;
    device.applyBlendState(blend);
    cloudSprites_.draw(device, view, invViewport(), *clouds_, beat);
}

} // namespace orvo::cubeworld
