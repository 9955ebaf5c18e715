#include "scenes/flowers/FlowersNodes.h"

#include "effects/EnvelopePath.h"
#include "effects/Worm.h"
#include "loaders/ResourceRegistry.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Light.h"
#include "scene/SceneFileCameraController.h"
#include "scenes/flowers/FlowersFlashes.h"
#include "scenes/flowers/FlowersWorm.h"

#include <string>

namespace orvo::flowers {

using namespace corvane;

// The scene's camera is the scene-file camera of the engine.
using FlowersCamera = SceneFileCameraController;

namespace {

const Vector3 kCoolWhite{0.8f, 0.9f, 1.0f};
const Vector3 kWarm{1.0f, 0.9f, 0.8f};
const Vector3 kWormLight{1.0f, 0.8f, 0.6f};

// A flower's six lights in its frame: the head's, then one under each
// petal, at 0.9 of the petal's reach.
constexpr float kPetalReach[5][2] = {{0.0f, 0.84f}, {0.79f, 0.26f}, {0.5f, -0.69f}, {-0.5f, -0.69f}, {-0.79f, 0.26f}};

Ref<PointLight> pointLight(const Vector3& colour, float radius, const Vector3& position)
{
    Ref<PointLight> light = makeRef<PointLight>(colour, 5.0f, radius);
    light->transform().mode = TransformMode::Translate;
    light->transform().position = position;
    return light;
}

} // namespace

FlowersNodes::FlowersNodes(SceneContent& content)
    : content_(content), root_(makeRef<Group>()), lastTopLevel_(root_.get())
{
}

void FlowersNodes::addCamera()
{
    Ref<Envelope> channels[6];
    content_.channels6(content_.cameraIndex(), channels);
    Ref<Camera> camera = makeRef<Camera>();
    camera->setFieldOfView(45.0f);
    camera->setNearPlane(0.5f);
    camera->setFarPlane(64.0f);
    camera->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    camera->addController(makeRef<FlowersCamera>(channels));
    root_->setNextSibling(camera);
    lastTopLevel_ = camera.get();
}

void FlowersNodes::addGround()
{
    Ref<Program> geometry = program("deferred_geometry");
    mesh_ = content_.mesh(kFlowersMesh, kFlowersBins);
    Ref<ProgramNode> programNode = makeRef<ProgramNode>(geometry);
    root_->addChild(programNode);
    Ref<Model> model = makeRef<Model>(mesh_);
    programNode->addChild(model);
    flowers_ = makeRef<SamplerSetNode>(
        samplers(geometry, {{"diffuse", "mossy_rock.jpg"}, {"specular", "mossy_rock_specular.jpg"}}));
    model->addChild(flowers_);
    if (mesh_) {
        Ref<SubModel> ground = makeRef<SubModel>(mesh_->bin(kGroundBin));
        ground->cullByChunks(mesh_, kGroundBin); // the G-buffer program leaves the vertices in place
        flowers_->addChild(ground);
    }
}

void FlowersNodes::addFlower(int32_t d, FlowerFlashes& flashes)
{
    const int32_t item = kFirstFlower + d;
    if (!mesh_ || !content_.item(item))
        return;
    Ref<SubModel> flower = makeRef<SubModel>(mesh_->bin(kFlowerBin));
    flower->cullByChunks(mesh_, kFlowerBin);
    flower->setRenderMask(1);
    NodeTransform& t = flower->transform();
    t.mode = TransformMode::Translate | TransformMode::Rotate;
    t.position = Vector3(content_.valueAtZero(item, 0), content_.valueAtZero(item, 1), content_.valueAtZero(item, 2));
    t.rotation = Vector3(-content_.valueAtZero(item, 3), -content_.valueAtZero(item, 4), -content_.valueAtZero(item, 5));
    t.localMatrix = t.buildLocalMatrix();
    flashes.addFlower(d, t.localMatrix);
    flowers_->addChild(flower);

    flower->addChild(pointLight(kCoolWhite, 0.6f, Vector3(0.0f, 0.55f, 0.0f)));
    for (const auto& reach : kPetalReach)
        flower->addChild(pointLight(kWarm, 0.45f, Vector3(0.9f * reach[0], 0.7f, 0.9f * reach[1])));
}

Ref<SamplerSetNode> FlowersNodes::wormsNode()
{
    if (!worms_) {
        Ref<Program> dot3 = program("deferred_geometry_dot3");
        Ref<ProgramNode> programNode = makeRef<ProgramNode>(dot3);
        root_->addChild(programNode);
        worms_ = makeRef<SamplerSetNode>(samplers(
            dot3, {{"diffuse", "reptile.jpg"}, {"specular", "reptile_specular.jpg"}, {"bumpmap", "reptile_dot3.jpg"}}));
        programNode->addChild(worms_);
    }
    return worms_;
}

void FlowersNodes::addWorm(int32_t w)
{
    Ref<SamplerSetNode> parent = wormsNode();
    const int32_t item = kFirstWorm + w;
    EnvelopePath path{content_.channel(item, 0, 1), content_.channel(item, 1), content_.channel(item, 2)};
    if (!path.x || !path.y || !path.z)
        return;
    for (Envelope* e : {path.x.get(), path.y.get(), path.z.get()})
        e->convertSecondsToBeats();
    const float first = path.firstKeyTime(), last = path.lastKeyTime();
    parent->addChild(makeRef<FlowersWorm>(makeRef<Worm>(), path));

    Ref<PointLight> light = makeRef<PointLight>(kWormLight, 5.0f, 0.5f);
    light->transform().mode = TransformMode::Translate;
    light->addController(makeRef<FlowersPointLightController>(std::move(path), first, last));
    parent->addChild(light);
}

void FlowersNodes::addSun()
{
    Ref<DirectionalLight> sun = makeRef<DirectionalLight>();
    sun->setColour(Vector3(1.0f, 1.0f, 1.0f));
    sun->setIntensity(0.15f);
    sun->setRadius(8.0f);
    sun->transform().mode = TransformMode::Rotate;
    sun->transform().rotation = Vector3(-0.1256637f, -1.3613569f, 0.0f);
    sun->setParent(root_.get());
    sun->setNextSibling(lastTopLevel_->nextSibling()); // after the camera
    lastTopLevel_->setNextSibling(sun);
    lastTopLevel_ = sun.get();
}

} // namespace orvo::flowers
