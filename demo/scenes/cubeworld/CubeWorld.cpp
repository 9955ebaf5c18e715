#include "scenes/cubeworld/CubeWorld.h"

#include "effects/Road.h"
#include "effects/RoadStateSetup.h"
#include "renderer/Uniforms.h"
#include "scenes/cubeworld/CubeWorldCloudEmitter.h"
#include "scenes/cubeworld/CubeWorldNodes.h"
#include "scenes/cubeworld/Stutter.h"

#include <cmath>

namespace orvo {

using namespace corvane;
using cubeworld::CubeWorldNodes;

namespace {

// The road's four copies: position and heading.
struct RoadCopy {
    Vector3 position;
    float heading;
};
constexpr float kHalfPi = 1.5707964f;
const RoadCopy kRoadCopies[4] = {
    {{-1.5f, 1.05f, 0.5f}, 0.0f},
    {{-0.5f, 1.05f, -1.5f}, kHalfPi},
    {{-0.5f, 1.05f, 1.5f}, -kHalfPi},
    {{1.5f, 1.05f, -1.5f}, 3.1415927f},
};

Ref<SimpleModel> roadCopy(const Ref<Mesh>& road, const RoadCopy& copy)
{
    Ref<SimpleModel> node = makeRef<SimpleModel>(road);
    node->transform().mode = TransformMode::Translate | (copy.heading != 0.0f ? TransformMode::Rotate : 0);
    node->transform().position = copy.position;
    node->transform().rotation = Vector3(copy.heading, 0.0f, 0.0f);
    return node;
}

Ref<Mesh> roadMesh()
{
    Road road;
    road.stepLength = 1.0f;
    road.halfWidth = 0.0625f;
    road.commands = "luldluldrdrurdrdluldluldrdrurdru";
    return road.build();
}

std::unique_ptr<Emitter> cloudEmitter()
{
    auto emitter = std::make_unique<cubeworld::CubeWorldCloudEmitter>();
    emitter->respawn = true;
    emitter->durationBase = 1.0f;
    emitter->massBase = 1.0f;
    emitter->lifeBase = 1.0f;
    emitter->sizeBase = 1.5f;
    emitter->sizeSpread = 1.0f;
    return emitter;
}

} // namespace

Ref<Scene> CubeWorld::buildScene()
{
    SceneContent content;
    if (!content.loadScene(sceneFile_, CubeWorldNodes::kMinItems)) {
        content.report();
        return nullptr;
    }
    Ref<Mesh> mesh = content.mesh(kModel, CubeWorldNodes::kBinCount);
    CubeWorldNodes make(content, mesh);
    Ref<Group> root = makeRef<Group>();
    root->setNextSibling(make.camera());

    // Everything from the model file, under one program.
    Ref<Program> geometry = make.program("deferred_geometry");
    Ref<ProgramNode> geometryNode = makeRef<ProgramNode>(geometry);
    root->addChild(geometryNode);
    Ref<Model> model = makeRef<Model>(mesh);
    geometryNode->addChild(model);
    Ref<SamplerSetNode> cubes = make.materials(geometry, "metal_cube_side.jpg", "metal_cube_side_specular.jpg");
    model->addChild(cubes);
    for (int k = 0; k < CubeWorldNodes::kCubeCount; ++k)
        cubes->addChild(make.cube(CubeWorldNodes::kFirstCube + k));
    Ref<SamplerSetNode> plates = make.materials(geometry, "metal_cube_side.jpg", "white.png");
    model->addChild(plates);
    for (int k = 0; k < CubeWorldNodes::kPlateCount; ++k)
        plates->addChild(make.plate(CubeWorldNodes::kFirstPlate + k));
    Ref<SamplerSetNode> sand = make.materials(geometry, "sand.jpg", "sand_specular.jpg");
    model->addChild(sand);
    sand->addChild(make.still(CubeWorldNodes::kGround));
    Ref<SamplerSetNode> crosses = make.materials(geometry, "orange.png", "white.png");
    model->addChild(crosses);
    for (int k = 0; k < CubeWorldNodes::kCrossCount; ++k)
        crosses->addChild(make.cross(CubeWorldNodes::kFirstCross + k));
    Ref<SamplerSetNode> flower = make.materials(geometry, "metal_cube_side.jpg", "metal_cube_side_specular.jpg");
    model->addChild(flower);
    flower->addChild(make.flower());
    Ref<SamplerSetNode> mountains = make.materials(geometry, "mountains.jpg", "mountains.jpg");
    model->addChild(mountains);
    mountains->addChild(make.still(CubeWorldNodes::kMountains));

    // The road: four copies of one generated ribbon, two-sided.
    Ref<Program> dual = make.program("deferred_geometry_dual");
    Ref<ProgramNode> dualNode = makeRef<ProgramNode>(dual);
    root->addChild(dualNode);
    Ref<RoadStateSetup> roadState = makeRef<RoadStateSetup>();
    dualNode->addChild(roadState);
    Ref<SamplerSetNode> white = make.materials(dual, "white.png", "white.png");
    roadState->addChild(white);
    Ref<Mesh> road = roadMesh();
    for (const RoadCopy& copy : kRoadCopies)
        white->addChild(roadCopy(road, copy));

    // The low sun, casting the scene's shadows.
    sun_ = makeRef<DirectionalLight>();
    sun_->setColour({1.0f, 1.0f, 1.0f});
    sun_->setIntensity(1.0f);
    sun_->setRadius(11.0f);
    sun_->transform().mode = TransformMode::Rotate;
    sun_->transform().rotation = Vector3(-2.5115929f, 0.86f, 0.0f);
    root->nextSibling()->setNextSibling(sun_);
    addShadowLight(sun_);

    // The clouds, drawn over the finished picture.
    cloudProgram_ = make.program("deferred_animated_particle");
    cloudSamplers_ = make.samplers(cloudProgram_, "normal_depth", "normal_depth", "particle", "clouds.jpg");
    clouds_ = makeRef<ParticleSystem>();
    clouds_->setEmitter(cloudEmitter());
    clouds_->init(128);
    sun_->setNextSibling(clouds_);

    if (!road)
        content.fault("the road's mesh could not be built");
    if (!content.ok()) {
        content.report();
        return nullptr;
    }
    Ref<Scene> scene = makeRef<Scene>();
    scene->setRoot(root);
    return scene;
}

void CubeWorld::update(float beat)
{
    streaksEnabled = false;
    depthOfField = false;
    dofParams[0] = 1.0f;
    dofParams[1] = 1.0f;
    dofParams[2] = 2.0f;
    DeferredScenePart::update(cubeworld::stutteredBeat(beat));
}

void CubeWorld::drawOverFinalImage(Device& device, const Matrix4& view, float beat)
{
    BlendState blend;
    blend.enabled = true;
    blend.equation = BlendEquation::Add;
    blend.srcColor = BlendFactor::One;
    blend.dstColor = BlendFactor::OneMinusSrcColor;
    blend.srcAlpha = BlendFactor::Zero;
    blend.dstAlpha = BlendFactor::Zero;
    device.applyBlendState(blend);
    device.setModelViewMatrix(view);

    // The camera's right and up directions in world space.
    Vector3 xAxis(view(0, 0), view(0, 1), view(0, 2));
    Vector3 yAxis(view(1, 0), view(1, 1), view(1, 2));
    xAxis = xAxis.normalized();
    yAxis = yAxis.normalized();

    device.useProgram(cloudProgram_);
    const Program* program = cloudProgram_.get();
    setUniform2f(program, "viewport", invViewport()[0], invViewport()[1]);
    setUniform3f(program, "XAxis", xAxis.x, xAxis.y, xAxis.z);
    setUniform3f(program, "YAxis", yAxis.x, yAxis.y, yAxis.z);
    setUniform4f(program, "AnimationParams", 0.25f, 0.25f, 4.0f, 4.0f);
    setUniform1f(program, "Smoothness", 0.25f);
    device.bindSamplerSet(cloudSamplers_);
    clouds_->drawPoints(device, beat);
}

} // namespace orvo
