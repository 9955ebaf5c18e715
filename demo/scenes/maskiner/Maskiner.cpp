/*
 * Builds the machine hall's node tree once, then each frame adds the flashes, star, hand glow and
 * particle streams to the light buffer and the text to the glow buffer. buildScene loads the scene
 * file and items, hands node construction to MaskinerNodes, and keeps the mesh, the text drawable,
 * the pipe products and the mesh-light sampler sets in members. Both draw hooks read only those
 * members, so they rely on buildScene having run to the end. Both hooks draw additively with the
 * single "deferred_meshlight" program and switch light shapes by rebinding sampler sets.
 */
#include "scenes/maskiner/Maskiner.h"

#include "noise/Perlin.h"
#include "renderer/Uniforms.h"
#include "scenes/common/SceneTree.h"
#include "scenes/maskiner/Cues.h"
#include "scenes/maskiner/MaskinerDrawables.h"
#include "scenes/maskiner/StrikeFlow.h"

#include <cmath>

namespace orvo::maskiner {

using namespace corvane;

Ref<Scene> Maskiner::buildScene()
{
    SceneContent content;
    SceneTree tree;
    SceneItems items;
    // If the scene has too few items or any item fails to read, the tree is finished at once, with
    // no mesh, nodes, program or samplers made.
    if (!content.loadScene(kSceneFile, SceneItems::kMinItems) || !items.read(content))
        return tree.finish(content);
    // The mesh is asked for with kBinCount, the 11 bins named in Maskiner::Bin.
    mesh_ = content.mesh(kMeshFile, kBinCount);
    MaskinerNodes nodes(content, tree, mesh_, items);
    nodes.addCamera();                   // the last item
    nodes.addMachines();                 // five of each static part, the hall
    nodes.addHammers();                  // items 5-9
    nodes.addPistons();                  // items 10-39
    textModel_ = nodes.addText();        // item 46
    pipes_ = nodes.addPipes();           // items 41-45, 49-53
    // addHand and addStreams consume what addPipes returned, so they must come after it; handAlpha
    // stays null if the pipes stopped before the last thick pipe.
    nodes.addHand(pipes_.handAlpha);
    nodes.addLights();
    nodes.addStreams(pipes_);

    meshLightProgram_ = content.program("deferred_meshlight");
    // All four sets belong to the same program and differ only in the light-shape texture, so the
    // hooks keep the program bound and swap only the sampler set.
    textGlowSamplers_ = content.meshLightSamplers(meshLightProgram_, "orange.png");
    flashSamplers_ = content.meshLightSamplers(meshLightProgram_, "flash_animated_single1.png");
    starSamplers_ = content.meshLightSamplers(meshLightProgram_, "mirel_stjerne.png");
    handLightSamplers_ = content.meshLightSamplers(meshLightProgram_, "hand_light.png");
    Ref<Program> particles = content.program("deferred_animated_particle");
    // The streams use their own particle program, sampling the G-buffer's normal_depth and a
    // point-light sprite.
    streamSprites_ =
        ParticleSprites(particles, content.samplers(particles, {{"normal_depth", "normal_depth"}, {"particle", "pointlight.png"}}))
            .smoothness(10.0f);
    return tree.finish(content);
}

void Maskiner::update(float time)
{
    // Streaks on and depth of field off are reasserted every frame before the base update, so they
    // hold for this scene whatever was set before.
    streaksEnabled = true;
    depthOfField = false;
    DeferredScenePart::update(time);
}

void Maskiner::drawIntoLightBuffer(Device& device, const Matrix4& view, float time)
{
    const Perlin& noise = Perlin::instance();
    const Program* light = meshLightProgram_.get();
    RasterState twoSided;
    twoSided.cullEnabled = false;
    device.applyRasterState(twoSided);
    device.applyBlendState(BlendState::additive()); // One + One on colour, alpha factors Zero

    device.useProgram(meshLightProgram_);
    bindMesh(device, *mesh_);
    // The shader gets the inverse viewport size, used by the mesh-light program as its "viewport".
    setUniform2f(light, "viewport", invViewport()[0], invViewport()[1]);
    setUniform1f(light, "AlphaTest", 1.0f);
    setUniform1f(light, "NormalOffset", 0.0f);
    setUniform1f(light, "Smoothness", 10.0f);
    device.bindSamplerSet(flashSamplers_);

    // The flashes, one in front of each anvil, stepping through the strip.
    const float glow = flashGlow(time);
    for (int32_t c = 0; c < kMachines; ++c) {
        const float x = machineX(c);
        // Params.z samples noise at the machine's x shifted by time/4, so each machine flickers
        // differently; Params.w picks the strip frame as floor(x/4 + 4t)/8. For machine 0 (x =
        // -5.2) at t = 1: floor(-1.3 + 4) = 2, giving 0.25.
        setUniform4f(light, "Params", 1.0f, glow, noise.noise1(x + time / 4.0f),
                     std::floor(x * 0.25f + 4.0f * time) * 0.125f);
        // Each flash is the same bin, moved along the row by its machine's x.
        device.setModelViewMatrix(view * Matrix4::translation({x, 0.0f, 0.0f}));
        drawBin(device, mesh_->bin(kFlashBin));
    }

    // The star and the hand's glow, in world coordinates.
    const float hand = pipes_.handAlpha->evaluate(time);
    device.setModelViewMatrix(view);
    device.bindSamplerSet(starSamplers_);
    // The star's alpha test follows the hand envelope directly.
    setUniform1f(light, "AlphaTest", hand);
    setUniform4f(light, "Params", 10.0f, noise.noise1(4.0f * time) * 0.25f, 0.0f, 0.0f);
    drawBin(device, mesh_->bin(kStarBin));
    device.bindSamplerSet(handLightSamplers_);
    // The hand's glow uses the envelope squared plus 0.02, so it never fully vanishes; at 0.5 it
    // is 0.27.
    setUniform1f(light, "AlphaTest", hand * hand + 0.02f);
    setUniform4f(light, "Params", 10.0f, noise.noise1(4.0f * time), 0.0f, 0.0f);
    // NormalOffset is left at 0.1 for the streams and is reset to 0 at the start of the next call.
    setUniform1f(light, "NormalOffset", 0.1f);
    drawBin(device, mesh_->bin(kHandBin));

    // The streams.
    for (const Ref<ParticleSystem>& stream : pipes_.streams)
        streamSprites_.draw(device, view, invViewport(), *stream, time);

    // Only the raster state is restored (culling back on); the additive blend state is left in
    // place.
    device.applyRasterState(RasterState());
}

void Maskiner::drawIntoGlowBuffer(Device& device, const Matrix4& view, float)
{
    device.applyBlendState(BlendState::additive()); // One + One on colour, alpha factors Zero
    // The text is drawn at the world matrix its controller set during update, so this hook must
    // run after the tree's update.
    device.setModelViewMatrix(view * textModel_->transform().worldMatrix);
    device.useProgram(meshLightProgram_);
    const Program* light = meshLightProgram_.get();
    setUniform2f(light, "viewport", invViewport()[0], invViewport()[1]);
    setUniform4f(light, "Params", 10.0f, 0.0f, 0.0f, 0.0f);
    setUniform1f(light, "AlphaTest", 1.0f);
    setUniform1f(light, "NormalOffset", 0.0f);
    device.bindSamplerSet(textGlowSamplers_);
    bindMesh(device, *mesh_);
    drawBin(device, mesh_->bin(kTextBin));
}

} // namespace orvo::maskiner
