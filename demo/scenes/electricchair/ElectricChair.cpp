/*
 * Builds the electric-chair scene from its scene file, then each frame adds its light-emitting
 * parts straight into the deferred light and glow buffers. buildScene creates the nodes through
 * ElectricChairNodes in a fixed order. It also keeps the mesh-light program, two sampler sets, the
 * chair mesh and the flash envelope for drawing. update turns the beat into revealStep_, which
 * both draw methods use to cut the strip bins down to their revealed range. Both draw methods
 * start with additive, cull-free drawing and end by restoring the default raster state.
 */
#include "scenes/electricchair/ElectricChair.h"

#include "renderer/Uniforms.h"
#include "scenes/common/SceneTree.h"
#include "scenes/electricchair/Cues.h"
#include "scenes/electricchair/ElectricChairEmitter.h"
#include "scenes/electricchair/ElectricChairNodes.h"
#include "scenes/electricchair/ElectricChairParticles.h"
#include "scenes/electricchair/StripReveal.h"

#include <cmath>

namespace orvo::electricchair {

using namespace corvane;

namespace {

// The greetings' shared spark emitter, starting with its center at y = -10;
// ElectricChairGreetController::aimSparks later moves the center and rewrites respawn,
// durationSpread and sizeRate when a greeting bursts.
std::unique_ptr<ElectricChairEmitter> makeGreetEmitter()
{
    auto e = std::make_unique<ElectricChairEmitter>();
    e->respawn = true;
    e->durationBase = 0.0f;
    e->durationSpread = 0.0f;
    e->massBase = 1.0f;
    e->massSpread = 0.1f;
    e->lifeBase = 1.0f;
    e->lifeSpread = 0.1f;
    e->sizeBase = 0.01f;
    e->sizeSpread = 0.001f;
    e->center = Vector3(0.0f, -10.0f, 0.0f);
    e->speedBase = 0.0f;
    e->speedScale = 0.05f;
    e->sizeRate = -0.01f;
    return e;
}

// Additive, two-sided: what the strips, the flash and the sparks draw with.
void applyLightDrawing(Device& device)
{
    device.applyBlendState(BlendState::additive());
    // Only culling differs from the default state, which is why callers restore with a plain
    // RasterState() when they finish.
    RasterState twoSided;
    twoSided.cullEnabled = false;
    device.applyRasterState(twoSided);
}

} // namespace

Ref<Envelope> makeFlashEnvelope()
{
    Ref<Envelope> e = makeRef<Envelope>();
    // TCB keys: their tension and continuity bend the tangents at the start and at the peak, so
    // the swell between the two keys is not a straight line.
    EnvelopeKey* rise = e->addKey(0.00979f, kFlashStart, KeyShape::TCB);
    rise->tension = 0.9f;
    rise->continuity = 0.4f;
    EnvelopeKey* peak = e->addKey(0.75f, kFlashPeak, KeyShape::TCB);
    peak->tension = -1.0f;
    peak->continuity = -0.5f;
    return e;
}

Ref<Scene> ElectricChair::buildScene()
{
    SceneContent content;
    SceneTree tree;
    // On a failed load the tree is finished without nodes, and none of the draw resources below
    // are fetched.
    if (!content.loadScene(kSceneFile, kMinItems))
        return tree.finish(content);
    // The greetings get the raw pointer; ownership of the emitter moves into the greet spark
    // system later, in addGreetSparks.
    auto emitter = makeGreetEmitter();
    ElectricChairEmitter* sparks = emitter.get();
    ElectricChairNodes nodes(content, tree);
    nodes.addCamera();                                   // the last item
    nodes.addChair();                                    // the room, echair-1 bins 0-3
    for (int32_t k = 0; k < kGreetings; ++k)
        nodes.addGreeting(k, sparks);                    // items 3-10
    for (int32_t j = 0; j < kPipes; ++j)
        nodes.addPipe(j);                                // items 11-18
    for (int32_t w = 0; w < kWorms; ++w)
        nodes.addWorm(w);                                // items 19-25
    for (int32_t i = 0; i < 4; ++i)
        nodes.addCorridorLight(i);
    nodes.addHead();                                     // item 26
    // Must follow the greetings, because it registers step inputs only for the flights recorded so
    // far; it also sets the particle program that the worm sparks below reuse.
    greetSparks_ = nodes.addGreetSparks(std::move(emitter));
    for (int32_t w = 0; w < kWorms; ++w)
        nodes.addWormSparks(w);                          // items 19-25 again
    Ref<Program> sparkProgram = content.program("deferred_animated_particle");
    sparkSprites_ = ParticleSprites(sparkProgram, content.samplers(sparkProgram, {{"normal_depth", "normal_depth"},
                                                                                  {"particle", "pointlight.png"}}));
    meshLightProgram_ = content.program("deferred_meshlight");
    // One mesh-light program serves two sampler sets: the gradient texture for the strips and the
    // flash texture for the flash strip.
    stripSamplers_ = content.meshLightSamplers(meshLightProgram_, "gradient.png");
    flashSamplers_ = content.meshLightSamplers(meshLightProgram_, "korridor_flash.png");
    chairMesh_ = content.mesh(kChairMesh, kChairBins);
    flashEnvelope_ = makeFlashEnvelope();
    return tree.finish(content);
}

void ElectricChair::update(float beat)
{
    streaksEnabled = true;
    depthOfField = false;
    // Set before the base update, so both draw calls in this frame cut the strips at the same
    // step.
    revealStep_ = revealStep(beat);
    DeferredScenePart::update(beat);
}

void ElectricChair::drawFlash(Device& device, float opacity, float smoothness, float glow)
{
    const Program* program = meshLightProgram_.get();
    const MeshBin& flash = chairMesh_->bin(kFlashStripBin);
    device.bindSamplerSet(flashSamplers_);
    setUniform1f(program, "AlphaTest", opacity);
    setUniform1f(program, "Smoothness", smoothness);
    setUniform4f(program, "Params", 1.0f, glow, 0.0f, 0.0f);
    drawIndexRange(device, flash, {flash.first, flash.count});
}

void ElectricChair::drawIntoLightBuffer(Device& device, const Matrix4& view, float beat)
{
    applyLightDrawing(device);

    // The greetings' sparks, as light.
    sparkSprites_.draw(device, view * greetSparks_->transform().worldMatrix, invViewport(), *greetSparks_, beat);

    // The chair's strips, as far as they are revealed.
    device.setModelViewMatrix(view);
    const Program* strips = meshLightProgram_.get();
    // The mesh-light program and the chair's buffers are bound here, after the sprite draw, and
    // stay bound for drawFlash below.
    device.useProgram(meshLightProgram_);
    setUniform2f(strips, "viewport", invViewport()[0], invViewport()[1]);
    device.bindVertexBuffer(chairMesh_->vertexBuffer());
    device.bindIndexBuffer(chairMesh_->indexBuffer());
    device.bindSamplerSet(stripSamplers_);
    setUniform1f(strips, "NormalOffset", 0.0f);
    setUniform1f(strips, "AlphaTest", 1.0f);
    setUniform1f(strips, "Smoothness", 1000.0f);
    setUniform4f(strips, "Params", 1.0f, 25.0f, 0.0f, 0.0f);
    const MeshBin& lightStrips = chairMesh_->bin(kLightStripBin);
    drawIndexRange(device, lightStrips, revealedRange(lightStrips, revealStep_));

    // Before kFlashStart the flash is skipped. From then on, the envelope value drives both
    // opacity and glow: at the peak, a = 0.75 gives AlphaTest 0.75 and Params.y 0.75.
    if (beat >= kFlashStart) {
        const float a = flashEnvelope_->evaluate(beat);
        setUniform1f(strips, "NormalOffset", 0.0f);
        drawFlash(device, a, 10.0f, a);
    }
    device.applyRasterState(RasterState());
}

// Draws only the strips and the flash, with no sparks. The glow-strip bin comes first, with low
// Smoothness and Params (4, 0.0125). The light strips follow again with Smoothness 1000 but
// Params.y 0.1 instead of 25.
void ElectricChair::drawIntoGlowBuffer(Device& device, const Matrix4& view, float beat)
{
    applyLightDrawing(device);
    device.setModelViewMatrix(view);
    const Program* strips = meshLightProgram_.get();
    device.useProgram(meshLightProgram_);
    setUniform2f(strips, "viewport", invViewport()[0], invViewport()[1]);
    setUniform1f(strips, "NormalOffset", 0.0f);
    device.bindVertexBuffer(chairMesh_->vertexBuffer());
    device.bindIndexBuffer(chairMesh_->indexBuffer());
    device.bindSamplerSet(stripSamplers_);

    setUniform1f(strips, "Smoothness", 0.1f);
    setUniform1f(strips, "AlphaTest", 1.0f);
    setUniform4f(strips, "Params", 4.0f, 0.0125f, 0.0f, 0.0f);
    const MeshBin& glowStrips = chairMesh_->bin(kGlowStripBin);
    // Both strip bins are cut at the same revealStep_, so a strip's glow switches on together with
    // its light.
    drawIndexRange(device, glowStrips, revealedRange(glowStrips, revealStep_));

    setUniform1f(strips, "Smoothness", 1000.0f);
    setUniform4f(strips, "Params", 1.0f, 0.1f, 0.0f, 0.0f);
    const MeshBin& lightStrips = chairMesh_->bin(kLightStripBin);
    drawIndexRange(device, lightStrips, revealedRange(lightStrips, revealStep_));

    if (beat >= kFlashStart)
        drawFlash(device, flashEnvelope_->evaluate(beat), 1.0f, 0.2f);
    device.applyRasterState(RasterState());
}

} // namespace orvo::electricchair
