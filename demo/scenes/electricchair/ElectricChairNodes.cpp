#include "scenes/electricchair/ElectricChairNodes.h"

#include "effects/EnvelopePath.h"
#include "effects/Operator.h"
#include "effects/Pipe.h"
#include "effects/Worm.h"
#include "loaders/ResourceRegistry.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Light.h"
#include "scene/SceneFileCameraController.h"
#include "scenes/electricchair/Cues.h"
#include "scenes/electricchair/ElectricChairEmitter.h"
#include "scenes/electricchair/ElectricChairGreet.h"
#include "scenes/electricchair/ElectricChairHead.h"
#include "scenes/electricchair/ElectricChairParticles.h"
#include "scenes/electricchair/ElectricChairPipes.h"
#include "scenes/electricchair/ElectricChairPointLight.h"
#include "scenes/electricchair/ElectricChairWorm.h"

#include <algorithm>
#include <string>

namespace orvo::electricchair {

using namespace corvane;

// The scene's camera is the scene-file camera of the engine.
using ElectricChairCamera = SceneFileCameraController;

namespace {

const Vector3 kWhite{1.0f, 1.0f, 1.0f};
const Vector3 kOrange{0.9372549f, 0.42352942f, 0.07058824f};
const Vector3 kCoolWhite{0.8f, 0.9f, 1.0f};
constexpr float kCorridorZ[4] = {-13.0f, -9.0f, -5.0f, -1.0f};
constexpr float kCorridorLightHeight = 2.6f;
constexpr int kParticles = 1024;

// The path of an item's position channels, in beats.
EnvelopePath itemPath(SceneContent& content, int32_t item)
{
    EnvelopePath path{content.channel(item, 0, 1), content.channel(item, 1), content.channel(item, 2)};
    for (Envelope* e : {path.x.get(), path.y.get(), path.z.get()})
        if (e)
            e->convertSecondsToBeats();
    return path;
}

void setShape(TubeSettings& tube, float uScale, float vScale, float profileScale, int segmentsPerUnit)
{
    tube.uScale = uScale;
    tube.vScale = vScale;
    tube.shapeA = tube.shapeB = tube.shapeM = 1.0f;
    tube.shapeN1 = tube.shapeN2 = tube.shapeN3 = 1.0f;
    tube.profileScale = profileScale;
    tube.ringVertices = 8;
    tube.segmentsPerUnit = segmentsPerUnit;
}

} // namespace

ElectricChairNodes::ElectricChairNodes(SceneContent& content)
    : content_(content), root_(makeRef<Group>()), lastTopLevel_(root_.get())
{
}

void ElectricChairNodes::appendTopLevel(const Ref<Node>& node)
{
    node->setParent(root_.get());
    lastTopLevel_->setNextSibling(node);
    lastTopLevel_ = node.get();
}

void ElectricChairNodes::addCamera()
{
    Ref<Envelope> channels[6];
    content_.channels6(content_.cameraIndex(), channels);
    Ref<Camera> camera = makeRef<Camera>();
    camera->setFieldOfView(55.0f);
    camera->setNearPlane(1.0f);
    camera->setFarPlane(64.0f);
    camera->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    camera->addController(makeRef<ElectricChairCamera>(channels));
    root_->setNextSibling(camera);
    lastTopLevel_ = camera.get();
}

void ElectricChairNodes::addChair()
{
    static const char* const kMaterials[4][2] = {
        {"wood_diffuse.jpg", "wood_specular.jpg"}, // 0 the chair
        {"floor.jpg", "floor_specular.jpg"},       // 1 the floor
        {"wall.jpg", "wall_specular.jpg"},         // 2 the walls
        {"wall2.jpg", "wall2_specular.jpg"},       // 3 the corridor
    };
    Ref<Program> geometry = program("deferred_geometry");
    Ref<Mesh> mesh = content_.mesh(kChairMesh, kChairBins);
    Ref<ProgramNode> programNode = makeRef<ProgramNode>(geometry);
    root_->addChild(programNode);
    Ref<Model> model = makeRef<Model>(mesh);
    programNode->addChild(model);
    for (int32_t bin = 0; bin < 4; ++bin) {
        Ref<SamplerSetNode> material =
            makeRef<SamplerSetNode>(samplers(geometry, {{"diffuse", kMaterials[bin][0]}, {"specular", kMaterials[bin][1]}}));
        model->addChild(material);
        if (mesh)
            material->addChild(makeRef<SubModel>(mesh->bin(bin)));
    }
}

Ref<SamplerSetNode> ElectricChairNodes::greetingsNode()
{
    if (!greetings_) {
        greetProgram_ = program("deferred_geometry_alpha_expl");
        Ref<ProgramNode> programNode = makeRef<ProgramNode>(greetProgram_);
        root_->addChild(programNode);
        Ref<Model> model = makeRef<Model>(content_.mesh(kGreetingsMesh, kGreetings));
        programNode->addChild(model);
        greetings_ = makeRef<SamplerSetNode>(
            samplers(greetProgram_, {{"diffuse", "egreets.png"}, {"specular", "blue_ground_specular.jpg"}}));
        model->addChild(greetings_);
    }
    return greetings_;
}

void ElectricChairNodes::addGreeting(int32_t k, ElectricChairEmitter* sparks)
{
    Ref<SamplerSetNode> parent = greetingsNode();
    const int32_t item = kFirstGreeting + k;
    Ref<Envelope> pitch = content_.channel(item, 4, 1);
    Ref<Mesh> mesh = content_.mesh(kGreetingsMesh, kGreetings);
    const LwsItem* it = content_.item(item);
    if (!pitch || !mesh || !it)
        return;
    Ref<ElectricChairGreetController> flight = makeRef<ElectricChairGreetController>(pitch, sparks);
    const float last = flight->lastKeyTime();
    Ref<ElectricChairGreetModel> greeting = makeRef<ElectricChairGreetModel>(mesh->bin(k), greetProgram_, last);
    NodeTransform& t = greeting->transform();
    t.mode = TransformMode::Translate | TransformMode::Rotate | TransformMode::Pivot;
    t.pivot = it->pivot;
    t.position = Vector3(content_.valueAtZero(item, 0), content_.valueAtZero(item, 1), content_.valueAtZero(item, 2));
    t.rotation = Vector3(content_.valueAtZero(item, 3), content_.valueAtZero(item, 4), content_.valueAtZero(item, 5));
    greeting->addController(flight);
    parent->addChild(greeting);
    flights_.push_back({flight.get(), greeting.get()});

    Ref<PointLight> light = makeRef<PointLight>(kWhite, 1.0f, 3.0f);
    light->transform().mode = TransformMode::Translate;
    light->transform().position = Vector3(0.0f, 1.0f, -1.0f);
    light->addController(makeRef<ElectricChairGreetLightController>(flight->firstKeyTime(), last + kGreetGoneBeats));
    greeting->addChild(light);
}

Ref<SamplerSetNode> ElectricChairNodes::pipesNode()
{
    if (!pipes_) {
        pipeProgram_ = program("deferred_geometry_pipes");
        Ref<ProgramNode> programNode = makeRef<ProgramNode>(pipeProgram_);
        root_->addChild(programNode);
        pipes_ = makeRef<SamplerSetNode>(samplers(pipeProgram_, {{"diffuse", "floor.jpg"}, {"specular", "floor_specular.jpg"}}));
        programNode->addChild(pipes_);
    }
    return pipes_;
}

void ElectricChairNodes::addPipe(int32_t j)
{
    Ref<SamplerSetNode> parent = pipesNode();
    const int32_t item = kFirstPipe + j;
    EnvelopePath path = itemPath(content_, item);
    if (!path.x)
        return;
    const float t0 = path.firstKeyTime(), t1 = path.lastKeyTime();
    Pipe pipe;
    setShape(pipe, 0.25f, 32.0f, 0.03125f, 32);
    EnvelopePipeFunctor functor(path);
    Ref<Mesh> mesh = pipe.build(functor, t0, t1);
    if (!mesh) {
        content_.fault(content_.scenePath() + ": item " + std::to_string(item) +
                       " is too short a path for a pipe (channel 0 spans " + std::to_string(t1 - t0) + " beats)");
        return;
    }
    Ref<Envelope> travel = makePipeTravelEnvelope(t0, t1, j);
    Ref<ElectricChairPipeModel> model = makeRef<ElectricChairPipeModel>(mesh, pipeProgram_, path, travel);
    parent->addChild(model);

    const float dx = (j == 4 || j == 6) ? 0.1f : (j == 5 || j == 7) ? -0.1f : 0.0f;
    Ref<PointLight> light = makeRef<PointLight>(kOrange, ElectricChairPipeLightController::kIntensity, 0.5f);
    light->transform().mode = TransformMode::Translate;
    light->addController(makeRef<ElectricChairPipeLightController>(path, travel, Vector3(dx, 0.0f, 0.0f)));
    model->addChild(light);
}

void ElectricChairNodes::addWorm(int32_t w)
{
    Ref<SamplerSetNode> parent = pipesNode();
    EnvelopePath path = itemPath(content_, kFirstWorm + w);
    if (!path.x)
        return;
    Ref<Worm> worm = makeRef<Worm>();
    setShape(*worm, 1.0f, 30.0f, 0.0625f, 16);
    worm->init(30.0f);
    const float first = path.firstKeyTime(), last = path.lastKeyTime();
    worm->setFunctor(std::make_unique<EnvelopeWormFunctor>(std::move(path)));
    parent->addChild(makeRef<ElectricChairWorm>(worm, first, last));
}

void ElectricChairNodes::addCorridorLight(int32_t i)
{
    Ref<PointLight> light = makeRef<PointLight>(kCoolWhite, 1.0f, 3.5f);
    light->transform().mode = TransformMode::Translate;
    light->transform().position = Vector3(0.0f, kCorridorLightHeight, kCorridorZ[i]);
    light->addController(makeRef<ElectricChairPointLight>(kCorridorLightsOn + kCorridorLightSpacing * static_cast<float>(i)));
    appendTopLevel(light);
}

void ElectricChairNodes::addHead()
{
    EnvelopePath path = itemPath(content_, kHeadItem);
    Ref<Program> headProgram = program("deferred_geometry_head_spline");
    Ref<SamplerSet> materials = samplers(headProgram, {{"diffuse", "floor.jpg"}, {"specular", "floor_specular.jpg"}});
    Ref<Mesh> mesh = content_.mesh(kHeadMesh, 1);
    if (!path.x || !path.y || !path.z || !mesh)
        return;
    appendTopLevel(makeRef<ElectricChairHead>(headProgram, materials, mesh, *path.x, *path.y, *path.z));
}

Ref<ElectricChairParticleSystem> ElectricChairNodes::addGreetSparks(std::unique_ptr<ElectricChairEmitter> emitter)
{
    particleProgram_ = program("particle_extrude");
    particleSamplers_ = samplers(particleProgram_, {{"diffuse", "white.png"}, {"specular", "white.png"}});
    Ref<ElectricChairParticleSystem> sparks = makeRef<ElectricChairParticleSystem>(particleProgram_, particleSamplers_);
    sparks->transform().mode = TransformMode::Translate;
    sparks->setEmitter(std::move(emitter));
    sparks->addOperator(std::make_unique<ReflectionPlane>(Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f));
    sparks->addOperator(std::make_unique<Force>(Vector3(0.0f, -1.0f, 0.0f), 0.5f));
    sparks->addOperator(std::make_unique<ForceToVelocity>());
    sparks->init(kParticles);
    // The greetings' bursts aim the emitter step by step, in greeting order;
    // the sparks rest until the first of them.
    float firstBurst = 1.0e30f;
    for (const Flight& f : flights_) {
        sparks->addStepInput([f](float t) { f.controller->aimSparks(*f.greeting, t); });
        firstBurst = std::min(firstBurst, f.controller->lastKeyTime());
    }
    sparks->setFirstBurst(firstBurst);
    appendTopLevel(sparks);
    return sparks;
}

void ElectricChairNodes::addWormSparks(int32_t w)
{
    EnvelopePath path = itemPath(content_, kFirstWorm + w);
    auto emitter = std::make_unique<SphereEmitter>();
    emitter->respawn = false;
    emitter->durationBase = 1.0f;
    emitter->durationSpread = 0.5f;
    emitter->massBase = 1.0f;
    emitter->massSpread = 0.0f;
    emitter->lifeBase = 1.0f;
    emitter->lifeSpread = 0.0f;
    emitter->sizeBase = 0.015f;
    emitter->sizeSpread = 0.003f;
    emitter->center = Vector3(0.0f, ElectricChairParticleSystem2::kParkedY, 0.0f);
    emitter->radius = 0.05f;
    emitter->speedBase = 0.0f;
    emitter->speedScale = 0.0025f;
    emitter->sizeRate = -0.001875f;
    Ref<ElectricChairParticleSystem2> sparks =
        makeRef<ElectricChairParticleSystem2>(particleProgram_, particleSamplers_, std::move(path), std::move(emitter));
    sparks->init(kParticles);
    appendTopLevel(sparks);
}

} // namespace orvo::electricchair
