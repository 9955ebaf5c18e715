#include "scenes/cubestormer/CubeStormer.h"

#include "gpu/RenderStates.h"
#include "renderer/Uniforms.h"
#include "scenes/cubestormer/CubeStormerControllers.h"
#include "scenes/cubestormer/Cues.h"

namespace orvo {

using namespace corvane;

namespace {

constexpr float kPi = 3.14159265358979f;
const Vector3 kOrange(0.9372549f, 0.42352942f, 0.07058824f);
const Vector3 kPaleBlue(0.6f, 0.8f, 1.0f);

// The first three entries of a row of the matrix's upper 3 × 3, normalised.
Vector3 axisOfRow(const Matrix4& m, int row)
{
    return Vector3(m(row, 0), m(row, 1), m(row, 2)).normalized();
}

} // namespace

const PulsingRow CubeStormer::kPulsingRows[4] = {
    {68, 163, kOrange, 1.0f, 1.0f, 0.0f, 1.0f / kPi, 8.0f},
    {164, 307, kOrange, 1.0f, 1.1f, 0.0f, 1.0f / (2.0f * kPi), 8.0f, cubestormer::kFirstHallLight,
     cubestormer::kRoomAppears},
    {308, 355, kPaleBlue, 1.5f, 1.0f, -1.6f, 1.0f / (2.0f * kPi), -8.0f},
    {308, 355, kPaleBlue, 1.5f, 1.0f, 1.6f, 1.0f / (2.0f * kPi), -8.0f},
};

Ref<Scene> CubeStormer::buildScene()
{
    SceneContent content;
    if (!content.loadScene(scenePath_, kMinItems)) {
        content.report();
        return nullptr;
    }
    CubeStormerBuilder build(content);
    Ref<Program> geometry = build.program("deferred_geometry");
    Ref<Program> cubeMap = build.program("deferred_geometry_cubemap");
    Ref<Mesh> machineMesh = content.mesh("cubestormer-1.rmsh", 9);
    Ref<Mesh> roomMesh = content.mesh("outro-1.rmsh", 2);
    Ref<Mesh> cubeMesh = content.mesh("metal_cube-1.rmsh", 1);
    if (!content.ok()) {
        content.report();
        return nullptr;
    }

    Ref<Group> root = makeRef<Group>();
    TopLevelChain chain(root);
    chain.append(build.camera());
    chain.append(CubeStormerBuilder::ambientLight());
    for (const PulsingRow& row : kPulsingRows)
        build.pulsingRow(chain, row);
    for (int32_t k = 0; k < 4; ++k)
        chain.append(CubeStormerBuilder::steadyLight(k));

    // The machine, the room and the cube under deferred_geometry.
    Ref<ProgramNode> solids = makeRef<ProgramNode>(geometry);
    root->addChild(solids);
    Ref<Model> machine = makeRef<Model>(machineMesh);
    solids->addChild(machine);
    Ref<SamplerSetNode> armMetal
        = build.materials(geometry, {{"diffuse", "brushed_metal.jpg"}, {"specular", "brushed_metal.jpg"}});
    machine->addChild(armMetal);
    build.arms(*armMetal, *machineMesh);
    Ref<SamplerSetNode> frameMetal = build.materials(
        geometry, {{"diffuse", "blue_rusted_metal.jpg"}, {"specular", "blue_rusted_metal_specular.jpg"}});
    machine->addChild(frameMetal);
    CubeStormerBuilder::fixedBins(*frameMetal, *machineMesh, {4, 5});
    Ref<SamplerSetNode> platform
        = build.materials(geometry, {{"diffuse", "sand.jpg"}, {"specular", "sand_specular.jpg"}});
    machine->addChild(platform);
    CubeStormerBuilder::fixedBins(*platform, *machineMesh, {6, 7});

    room_ = makeRef<Model>(roomMesh);
    room_->transform().mode = TransformMode::Scale;
    room_->transform().scale = Vector3(0.072f, 0.072f, 0.072f);
    room_->addController(makeRef<CubeStormerChaosRoomController>(cubestormer::kRoomAppears));
    solids->addChild(room_);
    Ref<SamplerSetNode> cobbles
        = build.materials(geometry, {{"diffuse", "cobbles.jpg"}, {"specular", "cobbles_specular.jpg"}});
    room_->addChild(cobbles);
    CubeStormerBuilder::fixedBins(*cobbles, *roomMesh, {0});
    Ref<SamplerSetNode> flagstones
        = build.materials(geometry, {{"diffuse", "flagstones.jpg"}, {"specular", "flagstones_specular.jpg"}});
    room_->addChild(flagstones);
    CubeStormerBuilder::fixedBins(*flagstones, *roomMesh, {1});

    Ref<Model> cube = makeRef<Model>(cubeMesh);
    solids->addChild(cube);
    Ref<SamplerSetNode> cubeMetal
        = build.materials(geometry, {{"diffuse", "metal_cube_side.jpg"}, {"specular", "metal_cube_side_specular.jpg"}});
    cube->addChild(cubeMetal);
    build.cubes(*cubeMetal, *cubeMesh);

    // The worms under a program node of their own.
    Ref<ProgramNode> wormProgram = makeRef<ProgramNode>(geometry);
    root->addChild(wormProgram);
    Ref<SamplerSetNode> reptile = build.materials(
        geometry, {{"diffuse", "reptile.jpg"}, {"bumpmap", "reptile_dot3.jpg"}, {"specular", "white.png"}});
    wormProgram->addChild(reptile);
    build.worms(*reptile);

    // The mirror-like part of the machine.
    Ref<ProgramNode> mirror = makeRef<ProgramNode>(cubeMap);
    root->addChild(mirror);
    Ref<Model> mirrorModel = makeRef<Model>(machineMesh);
    mirror->addChild(mirrorModel);
    Ref<SamplerSetNode> nightPath = build.materials(cubeMap, {{"cubemap", "NightPath_256_cubemap.dds"}});
    mirrorModel->addChild(nightPath);
    CubeStormerBuilder::fixedBins(*nightPath, *machineMesh, {8});

    // The bursts, drawn into the light buffer by the hook.
    particleProgram_ = build.program("deferred_animated_particle");
    particleSamplers_
        = build.materials(particleProgram_, {{"normal_depth", "normal_depth"}, {"particle", "mirel_stjerne.png"}})
              ->samplerSet();
    bursts_ = makeRef<CubeStormerParticleSystem>();
    bursts_->init(1024);
    root->addChild(bursts_);

    if (!content.ok()) {
        content.report();
        return nullptr;
    }
    Ref<Scene> scene = makeRef<Scene>();
    scene->setRoot(root);
    return scene;
}

void CubeStormer::update(float beat)
{
    glowEnabled = true;
    streaksEnabled = true;
    depthOfField = false;
    LightStreaksEngine& streaks = lightStreaks();
    streaks.direction1[0] = 0.25f;
    streaks.direction1[1] = 0.25f;
    streaks.direction2[0] = -0.25f;
    streaks.direction2[1] = 0.25f;
    DeferredScenePart::update(beat);
}

void CubeStormer::drawIntoLightBuffer(Device& device, const Matrix4& view, float beat)
{
    if (!bursts_ || !bursts_->visible())
        return;
    BlendState blend;
    blend.enabled = true;
    device.applyBlendState(blend);
    RasterState raster;
    raster.cullEnabled = false;
    device.applyRasterState(raster);

    device.setModelViewMatrix(view);
    const Vector3 xAxis = axisOfRow(view, 0);
    const Vector3 yAxis = axisOfRow(view, 1);
    device.useProgram(particleProgram_);
    const Program* program = particleProgram_.get();
    setUniform2f(program, "viewport", invViewport()[0], invViewport()[1]);
    setUniform3f(program, "XAxis", xAxis.x, xAxis.y, xAxis.z);
    setUniform3f(program, "YAxis", yAxis.x, yAxis.y, yAxis.z);
    setUniform4f(program, "AnimationParams", 1.0f, 1.0f, 1.0f, 1.0f);
    setUniform1f(program, "Smoothness", 1.0f);
    device.bindSamplerSet(particleSamplers_);
    bursts_->drawPoints(device, beat);
}

} // namespace orvo
