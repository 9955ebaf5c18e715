/*
 * Builds and animates the cathedral scene part. buildScene loads the scene file and has
 * CathedralNodes hang every group of nodes in a SceneTree. It then keeps the mesh-light program,
 * its samplers and three whole bins of the cathedral mesh for the light pass. Each beat, update
 * sets the depth-of-field parameters from the focus envelope before the base update.
 * drawIntoLightBuffer adds the three bins into the light buffer, each with its own Params row from
 * meshLightParams.
 */
#include "scenes/cathedral/Cathedral.h"

#include "noise/Perlin.h"
#include "renderer/Uniforms.h"
#include "scenes/cathedral/CathedralDrawables.h"
#include "scenes/cathedral/CathedralNodes.h"
#include "scenes/cathedral/Cues.h"
#include "scenes/common/SceneTree.h"
#include "scenes/common/SubModelBuilder.h"

namespace orvo::cathedral {

using namespace corvane;

Cathedral::Cathedral() : focusEnvelope_(makeFocusEnvelope()) {}

Ref<Scene> Cathedral::buildScene()
{
    SceneContent content;
    SceneTree tree;
    // When loading fails, the tree is finished as it stands and the light-pass members are left
    // unset.
    if (!content.loadScene(kSceneFile, kMinItems))
        return tree.finish(content);
    CathedralNodes nodes(content, tree);
    nodes.addCamera();                                  // the last item
    nodes.addAmbientLight();
    nodes.addFixedLights();                             // 89 lamps in seven rows
    for (int32_t i = 0; i < kPaths; ++i)
        nodes.addStream(kFirstPath + i);                // items 4-15
    for (int32_t i = 0; i < kSwarms; ++i)
        nodes.addSwarm(kFirstSwarm + i);                // items 12-15
    for (int32_t i = 0; i < kSwarms; ++i)
        nodes.addPathLights(kFirstSwarm + i);           // items 12-15 again
    for (int32_t c = 0; c < kChains; ++c)
        nodes.addChain(c, kChainRelease[c]);            // items 18-101
    nodes.addCathedral();                               // katedral-1 bins, worms, grass
    meshLightProgram_ = content.program("deferred_meshlight");
    meshLightSamplers_ = content.meshLightSamplers(meshLightProgram_, "mountains.jpg");
    katedralMesh_ = content.mesh(kKatedralMesh, kKatedralBins);
    const int32_t lightBins[3] = {kLightPoolBin, kWindowBin, kMountainBin};
    // These SubModels are not added to the tree here; they are drawn only by drawIntoLightBuffer,
    // in the same order as the rows of meshLightParams.
    for (int i = 0; i < 3; ++i)
        lightBins_[i] = SubModelBuilder(content, katedralMesh_, lightBins[i]).build();
    return tree.finish(content);
}

void Cathedral::update(float beat)
{
    glowEnabled = false;
    streaksEnabled = false;
    depthOfField = true;
    const float f = focusEnvelope_->evaluate(beat);
    dofParams[0] = 1.0f;
    // The focus distance and that distance plus 7: at the first focus key, 19.25, the parameters
    // are {1, 19.25, 26.25}.
    dofParams[1] = f;
    dofParams[2] = f + 7.0f;
    DeferredScenePart::update(beat);
}

Cathedral::MeshLightParams Cathedral::meshLightParams(float beat)
{
    const Perlin& noise = Perlin::instance();
    // One fast noise value drives the second and third rows, so the stained glass and the east
    // window brighten together.
    const float fast = noise.noise1(8.0f * beat);
    return {{
        {10.0f, 0.0f, 0.0f, 0.0f},
        {2.0f, 0.125f * fast + 0.125f, 0.1f * noise.noise1(2.5f * beat), 0.0f},
        {0.5f, 0.25f * fast + 0.25f, 0.1f * noise.noise1(0.125f * beat), 0.0f},
    }};
}

void Cathedral::drawIntoLightBuffer(Device& device, const Matrix4& view, float beat)
{
    device.applyBlendState(BlendState::additive());
    RasterState twoSided;
    twoSided.cullEnabled = false;
    device.applyRasterState(twoSided);

    device.setModelViewMatrix(view);
    const Program* program = meshLightProgram_.get();
    // The program must be in use before the uniforms are set, because setUniform* skips any
    // program that is not the current one.
    device.useProgram(meshLightProgram_);
    setUniform2f(program, "viewport", invViewport()[0], invViewport()[1]);
    setUniform1f(program, "NormalOffset", 0.1f);
    setUniform1f(program, "Smoothness", 50.0f);
    setUniform1f(program, "AlphaTest", 1.0f);
    device.bindVertexBuffer(katedralMesh_->vertexBuffer());
    device.bindIndexBuffer(katedralMesh_->indexBuffer());
    device.bindSamplerSet(meshLightSamplers_);

    const MeshLightParams p = meshLightParams(beat);
    // Params is set before each bin draws, so each bin gets its own row of p.
    for (int i = 0; i < 3; ++i) {
        setUniform4f(program, "Params", p.params[i][0], p.params[i][1], p.params[i][2], p.params[i][3]);
        lightBins_[i]->draw(device, beat);
    }
    // Only the raster state returns to default here; the additive blend state stays applied.
    device.applyRasterState(RasterState());
}

} // namespace orvo::cathedral
