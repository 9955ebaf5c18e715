#include "scenes/maskiner/Maskiner.h"

#include "effects/Pipe.h"
#include "noise/Perlin.h"
#include "renderer/Uniforms.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"
#include "scenes/maskiner/Controllers.h"
#include "scenes/maskiner/Cues.h"
#include "scenes/maskiner/Drawables.h"
#include "scenes/maskiner/Resources.h"
#include "scenes/maskiner/SceneItems.h"
#include "scenes/maskiner/SplineEmitter.h"
#include "scenes/maskiner/StrikeFlow.h"

#include <cmath>
#include <memory>
#include <string>

namespace orvo {

using namespace corvane;
using namespace maskiner;

namespace {

constexpr float kPipeRadius[2] = {0.03125f, 0.015625f}; // thick, thin
constexpr float kBulgeSize[2] = {0.5f, 0.25f};
constexpr float kThinPipeLag = 0.25f; // per machine
const Vector3 kPipeLightColour{0.9372549f, 0.42352942f, 0.07058824f};
constexpr float kPipeLightIntensity = 10.0f;
constexpr float kPipeLightRadius = 0.5f;
constexpr int32_t kStreamParticles = 256;

// The hall's fixed lamps: position and radius.
struct HallLamp {
    Vector3 position;
    float radius;
};
const HallLamp kHallLamps[7] = {
    {{-3.8f, 1.62f, 5.63f}, 5.5f}, {{3.93f, 1.62f, 5.63f}, 5.5f}, {{0.058f, 1.62f, -0.76f}, 5.0f},
    {{-3.93f, 1.62f, -0.7f}, 5.0f}, {{3.93f, 1.62f, -0.77f}, 5.0f}, {{0.058f, 1.62f, 8.77f}, 10.0f},
    {{0.058f, 2.62f, -6.0f}, 4.0f},
};
const Vector3 kHallLampColour{0.9f, 0.95f, 1.0f};

Ref<SubModel> subModel(const Mesh& mesh, int32_t bin, int32_t mode, const Vector3& position)
{
    Ref<SubModel> node = makeRef<SubModel>(mesh.bin(bin));
    node->transform().mode = mode;
    node->transform().position = position;
    return node;
}

// The material node, as the next child of `parent`, holding one copy of
// the bin per machine.
void addMachineCopies(Node& parent, const Ref<SamplerSetNode>& material, const Mesh& mesh, int32_t bin)
{
    parent.addChild(material);
    for (int32_t i = 0; i < Maskiner::kMachines; ++i)
        material->addChild(subModel(mesh, bin, TransformMode::Translate, {Maskiner::machineX(i), 0.0f, 0.0f}));
}

Ref<SubModel> hammer(const Mesh& mesh, int32_t i, const Ref<Envelope>& pitch)
{
    Ref<SubModel> node = subModel(mesh, Maskiner::kHammerBin,
                                  TransformMode::Translate | TransformMode::Rotate | TransformMode::Pivot,
                                  {Maskiner::machineX(i), Maskiner::kHammerPivotY, 0.0f});
    node->transform().pivot = Vector3(0.0f, Maskiner::kHammerPivotY, 0.0f);
    node->addController(makeRef<MaskinerHammerController>(pitch));
    return node;
}

Ref<PointLight> pipeLight(const EnvelopePath& path, const Ref<Envelope>& flow)
{
    Ref<PointLight> light = makeRef<PointLight>(kPipeLightColour, kPipeLightIntensity, kPipeLightRadius);
    light->transform().mode = TransformMode::Translate;
    light->addController(makeRef<PipeLightController>(path, flow));
    return light;
}

Ref<Node> chain(const Ref<Node>& last, const Ref<Node>& next)
{
    last->setNextSibling(next);
    return next;
}

} // namespace

Ref<Scene> Maskiner::buildScene()
{
    SceneContent content;
    SceneItems items;
    if (!content.loadScene(kSceneFile, SceneItems::kMinItems) || !items.read(content)) {
        content.report();
        return nullptr;
    }
    Resources resources(content);
    mesh_ = content.mesh(kMeshFile, kBinCount);
    Ref<Program> geometry = resources.program("deferred_geometry");
    Ref<Program> pipes = resources.program("deferred_geometry_pipes");
    Ref<Program> alpha = resources.program("deferred_geometry_alpha");
    meshLightProgram_ = resources.program("deferred_meshlight");
    particleProgram_ = resources.program("deferred_animated_particle");
    if (!content.ok()) {
        content.report();
        return nullptr;
    }
    const Mesh& mesh = *mesh_;

    // 1. Root, and the camera on the last item as root's next sibling.
    Ref<Group> root = makeRef<Group>();
    Ref<Camera> camera = makeRef<Camera>();
    camera->setFieldOfView(45.0f);
    camera->setNearPlane(1.0f);
    camera->setFarPlane(64.0f);
    camera->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    camera->addController(makeRef<MaskinerCamera>(items.camera));
    root->setNextSibling(camera);

    // 2. The machines, five copies of each static part, the hall once.
    Ref<ProgramNode> machines = makeRef<ProgramNode>(geometry);
    root->addChild(machines);
    Ref<Model> model = makeRef<Model>(mesh_);
    machines->addChild(model);
    addMachineCopies(*model, resources.material(geometry, "white.png", "white.png"), mesh, kFrameBin);
    addMachineCopies(*model, resources.material(geometry, "sand.jpg", "sand_specular.jpg"), mesh, kFoundationBin);
    addMachineCopies(*model, resources.material(geometry, "metal_wall.jpg", "metal_wall_specular.jpg"), mesh, kBodyBin);
    addMachineCopies(*model, resources.material(geometry, "sand.jpg", "sand_specular.jpg"), mesh, kBlockBin);
    Ref<SamplerSetNode> hall = resources.material(geometry, "metal_wall.jpg", "metal_wall_specular.jpg");
    model->addChild(hall);
    hall->addChild(subModel(mesh, kHallBin, TransformMode::Translate, {0.0f, 0.0f, 0.0f}));
    // Hammers, items 5-9.
    Ref<SamplerSetNode> hammers = resources.material(geometry, "bumpy_metal.jpg", "bumpy_metal_specular.jpg");
    model->addChild(hammers);
    for (int32_t i = 0; i < kMachines; ++i)
        hammers->addChild(hammer(mesh, i, items.hammerPitch[i]));
    // Pistons, items 10-39.
    Ref<SamplerSetNode> pistons = resources.material(geometry, "metal_wall.jpg", "metal_wall_specular.jpg");
    model->addChild(pistons);
    for (int32_t j = 0; j < SceneItems::kPistons; ++j) {
        Ref<SubModel> piston = subModel(mesh, kPistonBin, TransformMode::Translate, items.pistonRest[j]);
        piston->addController(makeRef<MaskinerPistonController>(items.pistonY[j]));
        pistons->addChild(piston);
    }
    // The text, item 46.
    Ref<SamplerSetNode> text = resources.material(geometry, "orange.png", "white.png");
    model->addChild(text);
    textModel_ = subModel(mesh, kTextBin, TransformMode::Translate, {0.0f, 0.0f, 0.0f});
    textModel_->addController(makeRef<MaskinerTextController>(items.text));
    text->addChild(textModel_);

    // 3. The pipes: thick ones on items 41-45, thin ones with the
    // particle streams on items 49-53.
    Ref<ProgramNode> pipeBranch = makeRef<ProgramNode>(pipes);
    machines->setNextSibling(pipeBranch);
    Ref<SamplerSetNode> pipeMaterial = resources.material(pipes, "white.png", "white.png");
    pipeBranch->addChild(pipeMaterial);
    Ref<Pipe> pipe = makeRef<Pipe>();
    pipe->ringVertices = 8;
    pipe->segmentsPerUnit = 32;
    for (int32_t thin = 0; thin < 2 && content.ok(); ++thin) {
        pipe->profileScale = kPipeRadius[thin];
        for (int32_t k = 0; k < kMachines && content.ok(); ++k) {
            const int32_t item = (thin ? SceneItems::kFirstThinPipe : SceneItems::kFirstThickPipe) + k;
            MaskinPipeFunctor functor(thin ? items.thinPipe[k] : items.thickPipe[k]);
            const float start = functor.path.firstKeyTime(), end = functor.path.lastKeyTime();
            Ref<Mesh> pipeMesh = pipe->build(functor, start, end);
            if (!pipeMesh) {
                content.fault(std::string(kSceneFile) + ": item " + std::to_string(item) +
                              ": channel 0 spans too little time for a pipe");
                break;
            }
            Ref<Envelope> flow = buildFlow(*items.hammerPitch[k], start, end, thin ? static_cast<float>(k) * kThinPipeLag : 0.0f);
            if (!thin && k == kMachines - 1)
                handAlpha_ = buildHandAlpha(*flow, kHandFull, kHandGone);
            Ref<MaskinerPipeModel> pipeModel = makeRef<MaskinerPipeModel>(pipeMesh, pipes, functor.path, flow, kBulgeSize[thin]);
            pipeMaterial->addChild(pipeModel);
            pipeModel->addChild(pipeLight(functor.path, flow));
            pipeModels_[thin * kMachines + k] = pipeModel;
            if (thin) {
                auto emitter = std::make_unique<MaskinSplineEmitter>(functor.path);
                emitters_[k] = emitter.get();
                particleSystems_[k] = makeRef<ParticleSystem>();
                particleSystems_[k]->setEmitter(std::move(emitter));
                particleSystems_[k]->init(kStreamParticles);
                // From the scatter cue on the streams leave their pipes.
                MaskinSplineEmitter* stream = emitters_[k];
                particleSystems_[k]->addStepInput(
                    [stream](float stepTime) { stream->scatter = stepTime >= kStreamsScatter; });
            }
        }
    }
    if (!content.ok()) {
        content.report();
        return nullptr;
    }

    // 4. The hand.
    Ref<ProgramNode> handBranch = makeRef<ProgramNode>(alpha);
    pipeBranch->setNextSibling(handBranch);
    Ref<SamplerSetNode> handMaterial = resources.material(alpha, "hand_texture.png", "blue_ground_specular.jpg");
    handBranch->addChild(handMaterial);
    handMaterial->addChild(makeRef<MaskinerHandModel>(mesh_, alpha, handAlpha_));

    // 5. Lights after the camera: a faint sun, then the hall's lamps.
    Ref<DirectionalLight> sun = makeRef<DirectionalLight>();
    sun->setColour({1.0f, 1.0f, 1.0f});
    sun->setIntensity(0.1f);
    sun->setRadius(11.0f);
    sun->transform().mode = TransformMode::Rotate;
    sun->transform().rotation = {-2.5115929f, 0.86f, 0.0f};
    Ref<Node> last = chain(camera, sun);
    for (const HallLamp& lamp : kHallLamps) {
        Ref<PointLight> light = makeRef<PointLight>(kHallLampColour, 1.0f, lamp.radius);
        light->transform().mode = TransformMode::Translate;
        light->transform().position = lamp.position;
        last = chain(last, light);
    }

    // 6. The streams, drawn by the light-buffer hook.
    for (int32_t k = 0; k < kMachines; ++k)
        last = chain(last, particleSystems_[k]);

    // 7. What the hooks draw with.
    textGlowSamplers_ = resources.meshLight(meshLightProgram_, "orange.png");
    flashSamplers_ = resources.meshLight(meshLightProgram_, "flash_animated_single1.png");
    starSamplers_ = resources.meshLight(meshLightProgram_, "mirel_stjerne.png");
    handLightSamplers_ = resources.meshLight(meshLightProgram_, "hand_light.png");
    particleSamplers_ = resources.samplers(particleProgram_, {{"normal_depth", "normal_depth"}, {"particle", "pointlight.png"}});
    if (!content.ok()) {
        content.report();
        return nullptr;
    }

    // 8.
    Ref<Scene> scene = makeRef<Scene>();
    scene->setRoot(root);
    return scene;
}

void Maskiner::update(float time)
{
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
    setUniform2f(light, "viewport", invViewport()[0], invViewport()[1]);
    setUniform1f(light, "AlphaTest", 1.0f);
    setUniform1f(light, "NormalOffset", 0.0f);
    setUniform1f(light, "Smoothness", 10.0f);
    device.bindSamplerSet(flashSamplers_);

    // The flashes, one in front of each anvil, stepping through the strip.
    const float glow = flashGlow(time);
    for (int32_t c = 0; c < kMachines; ++c) {
        const float x = machineX(c);
        setUniform4f(light, "Params", 1.0f, glow, noise.noise1(x + time / 4.0f),
                     std::floor(x * 0.25f + 4.0f * time) * 0.125f);
        device.setModelViewMatrix(view * Matrix4::translation({x, 0.0f, 0.0f}));
        drawBin(device, mesh_->bin(kFlashBin));
    }

    // The star and the hand's glow, in world coordinates.
    const float hand = handAlpha_->evaluate(time);
    device.setModelViewMatrix(view);
    device.bindSamplerSet(starSamplers_);
    setUniform1f(light, "AlphaTest", hand);
    setUniform4f(light, "Params", 10.0f, noise.noise1(4.0f * time) * 0.25f, 0.0f, 0.0f);
    drawBin(device, mesh_->bin(kStarBin));
    device.bindSamplerSet(handLightSamplers_);
    setUniform1f(light, "AlphaTest", hand * hand + 0.02f);
    setUniform4f(light, "Params", 10.0f, noise.noise1(4.0f * time), 0.0f, 0.0f);
    setUniform1f(light, "NormalOffset", 0.1f);
    drawBin(device, mesh_->bin(kHandBin));

    // The streams.
    const Program* particles = particleProgram_.get();
    device.useProgram(particleProgram_);
    setUniform2f(particles, "viewport", invViewport()[0], invViewport()[1]);
    setUniform4f(particles, "AnimationParams", 1.0f, 1.0f, 1.0f, 1.0f);
    setUniform1f(particles, "Smoothness", 10.0f);
    const Vector3 xAxis = Vector3(view(0, 0), view(0, 1), view(0, 2)).normalized();
    const Vector3 yAxis = Vector3(view(1, 0), view(1, 1), view(1, 2)).normalized();
    setUniform3f(particles, "XAxis", xAxis.x, xAxis.y, xAxis.z);
    setUniform3f(particles, "YAxis", yAxis.x, yAxis.y, yAxis.z);
    device.bindSamplerSet(particleSamplers_);
    for (int32_t k = 0; k < kMachines; ++k) {
        particleSystems_[k]->drawPoints(device, time);
    }

    device.applyRasterState(RasterState());
}

void Maskiner::drawIntoGlowBuffer(Device& device, const Matrix4& view, float)
{
    device.applyBlendState(BlendState::additive()); // One + One on colour, alpha factors Zero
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

} // namespace orvo
