/*
 * Builds the Cylinder world's tree and keeps, beside it, a list of ground flashes in four groups
 * and standalone shapes from the mesh's flash bins, which it draws by hand into the light and glow
 * buffers. buildScene fills flashes_ through CylinderWorldNodes and closes each group in turn. The
 * light pass walks the groups by those ends, picking a bin and textures per group, then adds
 * flares and the logo. The glow pass draws the sparks and three cube glows with culling off.
 */
#include "scenes/cylinderworld/CylinderWorld.h"

#include "gpu/RenderStates.h"
#include "noise/Perlin.h"
#include "renderer/Uniforms.h"
#include "scenes/common/SceneTree.h"
#include "scenes/common/SubModelBuilder.h"
#include "scenes/cylinderworld/CylinderWorldControllers.h"
#include "scenes/cylinderworld/CylinderWorldNodes.h"
#include "scenes/cylinderworld/Cues.h"

#include <cmath>

namespace orvo::cylinderworld {

using namespace corvane;

namespace {

constexpr float kPi = 3.1415927f;
// Where the logo's shape is drawn; the model places the logo inside its
// bin so that it lands in front of the camera.
const Vector3 kLogoTranslation{-22.33f, 0.0f, -0.885f};

// The flare over a flash u beats after it started: lifted a little and
// widened to 1 + u.
Matrix4 flareScale(float u)
{
    return Matrix4(1.0f + u, 0.0f, 0.0f, 0.0f,
                   0.0f, 1.0f, 0.0f, 0.05f,
                   0.0f, 0.0f, 1.0f + u, 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

Ref<Scene> CylinderWorld::buildScene()
{
    SceneContent content;
    SceneTree tree;
    if (!content.loadScene(kScenePath, Items::kMinCount))
        return tree.finish(content);
    mesh_ = content.mesh(kMeshName, Bins::kCount);
    // The flash list is emptied before the nodes append to it, so a rebuild starts from nothing.
    flashes_.clear();
    CylinderWorldNodes nodes(content, tree, mesh_, flashes_);
    using Nodes = CylinderWorldNodes;
    nodes.addCamera();                                                                    // the last item
    nodes.addMaterials();
    nodes.addCylinders(Nodes::Concrete, Items::kConcrete, Items::kConcreteEnd, Bins::kConcrete); // items 0-38
    // Each closeGroup marks the end of the flashes added so far, and the draw reads group g as the
    // range from the previous end to its own. The groups must therefore close in this order, with
    // the metal and mud cylinders sharing one group.
    closeGroup(ConcreteFlashes);
    nodes.addWalls();                                                                     // items 39-53
    closeGroup(WallFlashes);
    nodes.addCylinders(Nodes::Metal, Items::kMetal, Items::kMetalEnd, Bins::kMetal);      // items 54-70
    nodes.addCylinders(Nodes::Mud, Items::kMud, Items::kMudEnd, Bins::kMud);              // items 71-84
    closeGroup(CylinderFlashes);
    nodes.addGround();                                                                    // items 88-90
    nodes.addCubes();                                                                     // items 91-96
    closeGroup(CubeFlashes);
    cubeLightNodes_ = nodes.addCubeLights();                                              // items 85-87
    nodes.addSun();
    sparks_ = nodes.addSparks();
    sparkSprites_ = nodes.sparkSprites();

    meshLightProgram_ = content.program("deferred_meshlight");
    electricitySamplers_ = content.meshLightSamplers(meshLightProgram_, "radial_electricity.jpg");
    handLightSamplers_ = content.meshLightSamplers(meshLightProgram_, "hand_light.png");
    flareSamplers_ = content.meshLightSamplers(meshLightProgram_, "sg_lensflare_6.jpg");
    logoSamplers_ = content.meshLightSamplers(meshLightProgram_, "orvo_logo.png");
    cubeGlowSamplers_ = content.meshLightSamplers(meshLightProgram_, "hand_light.png");
    // Every bin from kFlash to the last gets a SubModel kept outside the tree and drawn only
    // through drawShape.
    for (int32_t bin = Bins::kFlash; bin < Bins::kCount; ++bin)
        shapes_[bin] = SubModelBuilder(content, mesh_, bin).build();
    return tree.finish(content);
}

void CylinderWorld::update(float beat)
{
    // Streaks are on and depth of field is off; the dof parameters are set even so.
    streaksEnabled = true;
    depthOfField = false;
    dofParams[0] = 1.0f;
    dofParams[1] = 3.0f;
    dofParams[2] = 4.0f;
    DeferredScenePart::update(beat);
}

void CylinderWorld::drawShape(Device& device, const Matrix4& modelView, int32_t bin)
{
    // Both callers bind the program, buffers and samplers first; the shape itself is drawn at time
    // 0.
    device.setModelViewMatrix(modelView);
    shapes_[bin]->draw(device, 0.0f);
}

void CylinderWorld::drawIntoLightBuffer(Device& device, const Matrix4& view, float beat)
{
    // Bins and textures per group are listed in the order the groups are closed in buildScene;
    // index 1 pairs the wall bin with the hand light, matching the wall-only branch below.
    static const int32_t kGroupBins[kFlashGroups] = {Bins::kFlash, Bins::kWallFlash, Bins::kGroundFlash, Bins::kFlash};
    const Ref<SamplerSet>* groupSamplers[kFlashGroups] = {&electricitySamplers_, &handLightSamplers_,
                                                          &electricitySamplers_, &electricitySamplers_};
    const Perlin& noise = Perlin::instance();
    const Program* p = meshLightProgram_.get();

    device.applyBlendState(BlendState::additive());
    device.useProgram(meshLightProgram_);
    setUniform2f(p, "viewport", invViewport()[0], invViewport()[1]);
    setUniform1f(p, "NormalOffset", 0.0f);
    setUniform1f(p, "Smoothness", 10.0f);
    device.bindVertexBuffer(mesh_->vertexBuffer());
    device.bindIndexBuffer(mesh_->indexBuffer());

    for (int32_t g = 0; g < kFlashGroups; ++g) {
        device.bindSamplerSet(*groupSamplers[g]);
        // Group g spans from groupEnd_[g - 1] to groupEnd_[g], and group 0 starts at 0.
        for (int32_t i = g == 0 ? 0 : groupEnd_[g - 1]; i < groupEnd_[g]; ++i) {
            const GroundFlash& flash = flashes_[static_cast<size_t>(i)];
            if (!flash.activeAt(beat))
                continue;
            const float phase = flash.phase(beat);
            const float s = flashSwell(phase);
            // The intensity is noise plus 1.5 times the swell, so s = 1 with noise 0.2 gives v =
            // 1.7.
            const float v = noise.noise1(4.0f * (phase + beat)) + 1.5f * s;
            if (g == WallFlashes) {
                // Wall flashes set their alpha test by the swell and carry half the intensity, a
                // beat-driven noise and a term that grows with the phase.
                setUniform1f(p, "AlphaTest", s);
                setUniform4f(p, "Params", 10.0f, 0.5f * v, 0.1f * noise.noise1(beat), 0.2f * phase);
            } else {
                setUniform1f(p, "AlphaTest", 1.0f);
                setUniform4f(p, "Params", 10.0f, v, 0.0f, 0.0f);
            }
            drawShape(device, view * flash.placement, kGroupBins[g]);
        }
    }

    // Flares over the cylinders' flashes, growing for a beat.
    device.bindSamplerSet(flareSamplers_);
    setUniform1f(p, "Smoothness", 5.0f);
    for (int32_t g : {ConcreteFlashes, CylinderFlashes}) {
        for (int32_t i = g == 0 ? 0 : groupEnd_[g - 1]; i < groupEnd_[g]; ++i) {
            const GroundFlash& flash = flashes_[static_cast<size_t>(i)];
            // A flare lasts from the flash's start through kFlareBeats after it, both ends
            // included.
            if (beat < flash.start || beat > flash.start + kFlareBeats)
                continue;
            const float u = beat - flash.start;
            // The sine term is 0 at u = 0 and u = 1 and reaches 1.5 at u = 0.5, so the flare
            // swells and dies within the beat.
            const float w = noise.noise1(4.0f * (u + beat)) + 1.5f * std::sin(u * kPi);
            setUniform1f(p, "AlphaTest", 1.0f);
            setUniform4f(p, "Params", 5.0f, 0.5f * w, 0.0f, 0.0f);
            drawShape(device, view * flash.placement * flareScale(u), kGroupBins[g]);
        }
    }
    // Smoothness returns to 10 for the logo after the flares' 5.
    setUniform1f(p, "Smoothness", 10.0f);

    if (logoShown(beat)) {
        // The same alpha drives the alpha test and twice the intensity.
        const float alpha = logoAlpha(beat);
        setUniform1f(p, "AlphaTest", alpha);
        setUniform4f(p, "Params", 10.0f, 2.0f * alpha, 0.0f, 0.0f);
        device.bindSamplerSet(logoSamplers_);
        drawShape(device, view * Matrix4::translation(kLogoTranslation), Bins::kLogo);
    }
}

void CylinderWorld::drawIntoGlowBuffer(Device& device, const Matrix4& view, float beat)
{
    device.applyBlendState(BlendState::additive());
    // The sparks are drawn first, under the caller's raster state, and the additive blend stays on
    // for the glow shapes too.
    sparkSprites_.draw(device, view * sparks_->transform().worldMatrix, invViewport(), *sparks_, beat);

    // The glow shapes are seen from every side.
    RasterState twoSided;
    twoSided.cullEnabled = false;
    device.applyRasterState(twoSided);
    const Program* p = meshLightProgram_.get();
    const Perlin& noise = Perlin::instance();
    device.useProgram(meshLightProgram_);
    setUniform2f(p, "viewport", invViewport()[0], invViewport()[1]);
    setUniform1f(p, "NormalOffset", 0.0f);
    device.bindVertexBuffer(mesh_->vertexBuffer());
    device.bindIndexBuffer(mesh_->indexBuffer());
    device.bindSamplerSet(cubeGlowSamplers_);
    setUniform1f(p, "Smoothness", 0.083333336f);
    for (int32_t i = 0; i < 3; ++i) {
        // The lights get x = -5.2, -2.6 and 0, and x offsets each light's noise and glow frame so
        // the three flicker apart.
        const float x = 2.6f * static_cast<float>(i) - 5.2f;
        setUniform1f(p, "AlphaTest", 1.0f);
        setUniform4f(p, "Params", 50.0f, 0.1f, 2.0f * noise.noise1(x + beat * 0.25f), cubeGlowFrame(x, beat));
        drawShape(device, view * cubeLightNodes_[i]->transform().worldMatrix, Bins::kCubeGlow);
    }
    // The default raster state is restored after the two-sided glow shapes.
    device.applyRasterState(RasterState());
}

} // namespace orvo::cylinderworld
