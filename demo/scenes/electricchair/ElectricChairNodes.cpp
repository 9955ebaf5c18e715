/*
 * Builds the scene's node tree from the scene file's items, with one add call per kind of thing,
 * all hung on the given SceneTree. Greetings and pipes share program-and-material parent nodes
 * that are made on first use; worms hang under the pipes' parent. addGreeting records each
 * greeting with its flight controller in flights_, and addGreetSparks turns those records into
 * step inputs, so every greeting must be added before it. addGreetSparks also fetches the particle
 * program and samplers that addWormSparks reuses, so it must come before that too. Items missing a
 * channel or mesh are skipped.
 */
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
#include "scenes/common/CameraBuilder.h"
#include "scenes/common/LightBuilders.h"
#include "scenes/common/SubModelBuilder.h"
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
// Four corridor lights, 4 units apart along z, all at the same height.
constexpr float kCorridorZ[4] = {-13.0f, -9.0f, -5.0f, -1.0f};
constexpr float kCorridorLightHeight = 2.6f;
// Capacity of each particle system.
constexpr int kParticles = 1024;

// Every shape parameter is set to 1 and each ring has 8 vertices; callers vary only the texture
// scales, the profile size and the segment density.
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

ElectricChairNodes::ElectricChairNodes(SceneContent& content, SceneTree& tree) : content_(content), tree_(tree) {}

void ElectricChairNodes::addCamera()
{
    tree_.append(CameraBuilder().fieldOfView(55.0f).nearPlane(1.0f).build<ElectricChairCamera>(content_));
}

void ElectricChairNodes::addChair()
{
    // Texture pairs indexed by chair-mesh bin; each bin gets its own material node with one
    // submodel under it.
    static const char* const kMaterials[4][2] = {
        {"wood_diffuse.jpg", "wood_specular.jpg"}, // 0 the chair
        {"floor.jpg", "floor_specular.jpg"},       // 1 the floor
        {"wall.jpg", "wall_specular.jpg"},         // 2 the walls
        {"wall2.jpg", "wall2_specular.jpg"},       // 3 the corridor
    };
    Ref<Program> geometry = content_.program("deferred_geometry");
    Ref<Mesh> mesh = content_.mesh(kChairMesh, kChairBins);
    Ref<Model> model = addTo(*tree_.addProgram(geometry), makeRef<Model>(mesh));
    for (int32_t bin = 0; bin < 4; ++bin)
        addTo(*model, content_.material(geometry, {{"diffuse", kMaterials[bin][0]}, {"specular", kMaterials[bin][1]}}))
            ->addChild(SubModelBuilder(content_, mesh, bin).build());
}

// Created on the first call only: a program node, one model over all kGreetings bins and its
// material. greetProgram_ is set here, so addGreeting calls this before using it.
Ref<SamplerSetNode> ElectricChairNodes::greetingsNode()
{
    if (!greetings_) {
        greetProgram_ = content_.program("deferred_geometry_alpha_expl");
        Ref<Model> model = addTo(*tree_.addProgram(greetProgram_), makeRef<Model>(content_.mesh(kGreetingsMesh, kGreetings)));
        greetings_ = addTo(*model, content_.material(greetProgram_, {{"diffuse", "egreets.png"},
                                                                     {"specular", "blue_ground_specular.jpg"}}));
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
    // A greeting lacking its pitch channel, mesh or item is skipped entirely: no node, no light
    // and no flight, so it never aims the sparks.
    if (!pitch || !mesh || !it)
        return;
    Ref<ElectricChairGreetController> flight = makeRef<ElectricChairGreetController>(pitch, sparks);
    const float last = flight->lastKeyTime();
    Ref<ElectricChairGreetModel> greeting = makeRef<ElectricChairGreetModel>(mesh->bin(k), greetProgram_, last);
    NodeTransform& t = greeting->transform();
    // Placed from the item's values at time zero; the flight controller then overwrites rotation.y
    // on every visible frame.
    t.mode = TransformMode::Translate | TransformMode::Rotate | TransformMode::Pivot;
    t.pivot = it->pivot;
    t.position = content_.positionAtZero(item);
    t.rotation = Vector3(content_.valueAtZero(item, 3), content_.valueAtZero(item, 4), content_.valueAtZero(item, 5));
    greeting->addController(flight);
    parent->addChild(greeting);
    // Kept so that addGreetSparks can give each flight a step input.
    flights_.push_back({flight.get(), greeting.get()});

    Ref<PointLight> light = PointLightBuilder().colour(kWhite).radius(3.0f).position({0.0f, 1.0f, -1.0f}).build();
    // The light's span matches the one in which the greeting is shown: from its first pitch key to
    // last + kGreetGoneBeats.
    light->addController(makeRef<ElectricChairGreetLightController>(flight->firstKeyTime(), last + kGreetGoneBeats));
    greeting->addChild(light);
}

Ref<SamplerSetNode> ElectricChairNodes::pipesNode()
{
    if (!pipes_) {
        pipeProgram_ = content_.program("deferred_geometry_pipes");
        pipes_ = addTo(*tree_.addProgram(pipeProgram_),
                       content_.material(pipeProgram_, {{"diffuse", "floor.jpg"}, {"specular", "floor_specular.jpg"}}));
    }
    return pipes_;
}

void ElectricChairNodes::addPipe(int32_t j)
{
    Ref<SamplerSetNode> parent = pipesNode();
    const int32_t item = kFirstPipe + j;
    EnvelopePath path = content_.path(item, 1, true);
    if (!path.x || !path.y || !path.z)
        return;
    const float t0 = path.firstKeyTime(), t1 = path.lastKeyTime();
    Pipe pipe;
    setShape(pipe, 0.25f, 32.0f, 0.03125f, 32);
    EnvelopePipeFunctor functor(path);
    // A null mesh means the path is too short for a pipe; the fault message reports its span as t1
    // - t0 beats.
    Ref<Mesh> mesh = pipe.build(functor, t0, t1);
    if (!mesh) {
        content_.fault(content_.scenePath() + ": item " + std::to_string(item) +
                       " is too short a path for a pipe (channel 0 spans " + std::to_string(t1 - t0) + " beats)");
        return;
    }
    // The same path and travel envelope go to both the pipe's model and its light controller.
    Ref<Envelope> travel = makePipeTravelEnvelope(t0, t1, j);
    Ref<ElectricChairPipeModel> model = makeRef<ElectricChairPipeModel>(mesh, pipeProgram_, path, travel);
    parent->addChild(model);

    // Pipes 4 and 6 shift their light +0.1 in x, pipes 5 and 7 shift it -0.1, and the rest get no
    // shift.
    const float dx = (j == 4 || j == 6) ? 0.1f : (j == 5 || j == 7) ? -0.1f : 0.0f;
    Ref<PointLight> light =
        PointLightBuilder().colour(kOrange).intensity(ElectricChairPipeLightController::kIntensity).radius(0.5f).build();
    light->addController(makeRef<ElectricChairPipeLightController>(path, travel, Vector3(dx, 0.0f, 0.0f)));
    model->addChild(light);
}

void ElectricChairNodes::addWorm(int32_t w)
{
    Ref<SamplerSetNode> parent = pipesNode();
    EnvelopePath path = content_.path(kFirstWorm + w, 1, true);
    if (!path.x || !path.y || !path.z)
        return;
    // Worms share the pipes' program and material parent.
    parent->addChild(makeRef<ElectricChairWorm>(std::move(path)));
}

void ElectricChairNodes::addCorridorLight(int32_t i)
{
    // Light i sits at z = kCorridorZ[i] and gets the time kCorridorLightsOn +
    // i·kCorridorLightSpacing; for example, light 2 sits at z = -5, two spacings after light 0.
    tree_.append(PointLightBuilder().colour(kCoolWhite).radius(3.5f).position({0.0f, kCorridorLightHeight, kCorridorZ[i]}).build())
        ->addController(
            makeRef<ElectricChairPointLight>(kCorridorLightsOn + kCorridorLightSpacing * static_cast<float>(i)));
}

void ElectricChairNodes::addHead()
{
    EnvelopePath path = content_.path(kHeadItem, 1, true);
    Ref<Program> headProgram = content_.program("deferred_geometry_head_spline");
    Ref<SamplerSet> materials =
        content_.samplers(headProgram, {{"diffuse", "floor.jpg"}, {"specular", "floor_specular.jpg"}});
    Ref<Mesh> mesh = content_.mesh(kHeadMesh, 1);
    // The program and samplers are fetched even when the head is then skipped for a missing path
    // channel or mesh.
    if (!path.x || !path.y || !path.z || !mesh)
        return;
    tree_.append(makeRef<ElectricChairHead>(headProgram, materials, mesh, *path.x, *path.y, *path.z));
}

Ref<ElectricChairParticleSystem> ElectricChairNodes::addGreetSparks(std::unique_ptr<ElectricChairEmitter> emitter)
{
    // Kept in members for addWormSparks, which must run after this.
    particleProgram_ = content_.program("particle_extrude");
    particleSamplers_ = content_.samplers(particleProgram_, {{"diffuse", "white.png"}, {"specular", "white.png"}});
    Ref<ElectricChairParticleSystem> sparks = makeRef<ElectricChairParticleSystem>(particleProgram_, particleSamplers_);
    sparks->transform().mode = TransformMode::Translate;
    sparks->setEmitter(std::move(emitter));
    // Added in this order: a reflecting plane with an upward normal, a downward force of 0.5, then
    // conversion of forces into velocity.
    sparks->addOperator(std::make_unique<ReflectionPlane>(Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f));
    sparks->addOperator(std::make_unique<Force>(Vector3(0.0f, -1.0f, 0.0f), 0.5f));
    sparks->addOperator(std::make_unique<ForceToVelocity>());
    sparks->init(kParticles);
    // The greetings' bursts aim the emitter step by step, in greeting order;
    // the sparks rest until the first of them.
    float firstBurst = 1.0e30f;
    // Each step input captures its flight by value and aims the emitter at that step's time.
    // firstBurst ends as the earliest last pitch key, or 1e30 when no greeting was added.
    for (const Flight& f : flights_) {
        sparks->addStepInput([f](float t) { f.controller->aimSparks(*f.greeting, t); });
        firstBurst = std::min(firstBurst, f.controller->lastKeyTime());
    }
    sparks->setFirstBurst(firstBurst);
    return tree_.append(sparks);
}

void ElectricChairNodes::addWormSparks(int32_t w)
{
    EnvelopePath path = content_.path(kFirstWorm + w, 1, true);
    auto emitter = std::make_unique<SphereEmitter>();
    // A one-shot emitter with no respawn, life 1 with no spread, and particles spawned on a sphere
    // of radius 0.05 centred at kParkedY.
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
    tree_.append(sparks);
}

} // namespace orvo::electricchair
