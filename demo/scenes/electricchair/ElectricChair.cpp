#include "scenes/electricchair/ElectricChair.h"

#include "renderer/Uniforms.h"
#include "scenes/electricchair/Cues.h"
#include "scenes/electricchair/ElectricChairEmitter.h"
#include "scenes/electricchair/ElectricChairNodes.h"
#include "scenes/electricchair/ElectricChairParticles.h"
#include "scenes/electricchair/StripReveal.h"

#include <cmath>

namespace orvo::electricchair {

using namespace corvane;

namespace {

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
    RasterState twoSided;
    twoSided.cullEnabled = false;
    device.applyRasterState(twoSided);
}

// The first two rows of the upper 3 x 3 of m, normalised.
void cameraAxes(const Matrix4& m, Vector3& x, Vector3& y)
{
    x = Vector3(m(0, 0), m(0, 1), m(0, 2)).normalized();
    y = Vector3(m(1, 0), m(1, 1), m(1, 2)).normalized();
}

} // namespace

Ref<Envelope> makeFlashEnvelope()
{
    Ref<Envelope> e = makeRef<Envelope>();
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
    if (!content.loadScene(kSceneFile, kMinItems)) {
        content.report();
        return nullptr;
    }
    auto emitter = makeGreetEmitter();
    ElectricChairEmitter* sparks = emitter.get();
    ElectricChairNodes nodes(content);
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
    greetSparks_ = nodes.addGreetSparks(std::move(emitter));
    for (int32_t w = 0; w < kWorms; ++w)
        nodes.addWormSparks(w);                          // items 19-25 again
    sparkProgram_ = nodes.program("deferred_animated_particle");
    sparkSamplers_ = nodes.samplers(sparkProgram_, {{"normal_depth", "normal_depth"}, {"particle", "pointlight.png"}});
    meshLightProgram_ = nodes.program("deferred_meshlight");
    stripSamplers_ = nodes.samplers(meshLightProgram_, {{"normal_depth", "normal_depth"},
                                                        {"diffuse_specular", "diffuse_specular"},
                                                        {"lightcolor", "gradient.png"}});
    flashSamplers_ = nodes.samplers(meshLightProgram_, {{"normal_depth", "normal_depth"},
                                                        {"diffuse_specular", "diffuse_specular"},
                                                        {"lightcolor", "korridor_flash.png"}});
    chairMesh_ = content.mesh(kChairMesh, kChairBins);
    flashEnvelope_ = makeFlashEnvelope();
    if (!content.ok()) {
        content.report();
        return nullptr;
    }
    Ref<Scene> scene = makeRef<Scene>();
    scene->setRoot(nodes.root());
    return scene;
}

void ElectricChair::update(float beat)
{
    streaksEnabled = true;
    depthOfField = false;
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
    device.setModelViewMatrix(view * greetSparks_->transform().worldMatrix);
    Vector3 xAxis, yAxis;
    cameraAxes(device.modelViewMatrix(), xAxis, yAxis);
    const Program* sparks = sparkProgram_.get();
    device.useProgram(sparkProgram_);
    setUniform2f(sparks, "viewport", invViewport()[0], invViewport()[1]);
    setUniform3f(sparks, "XAxis", xAxis.x, xAxis.y, xAxis.z);
    setUniform3f(sparks, "YAxis", yAxis.x, yAxis.y, yAxis.z);
    setUniform4f(sparks, "AnimationParams", 1.0f, 1.0f, 1.0f, 1.0f);
    device.bindSamplerSet(sparkSamplers_);
    greetSparks_->drawPoints(device, beat);

    // The chair's strips, as far as they are revealed.
    device.setModelViewMatrix(view);
    const Program* strips = meshLightProgram_.get();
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

    if (beat >= kFlashStart) {
        const float a = flashEnvelope_->evaluate(beat);
        setUniform1f(strips, "NormalOffset", 0.0f);
        drawFlash(device, a, 10.0f, a);
    }
    device.applyRasterState(RasterState());
}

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
