#include "scenes/cylinderworld/CylinderWorld.h"

#include "gpu/RenderStates.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/Uniforms.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scenes/cylinderworld/Controllers.h"
#include "scenes/cylinderworld/Cues.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace orvo {

using namespace corvane;
using namespace cylinderworld;

namespace {

constexpr float kPi = 3.1415927f;
constexpr int32_t kSparkCount = 64;
// Where the logo's shape is drawn; the model places the logo inside its
// bin so that it lands in front of the camera.
const Vector3 kLogoTranslation{-22.33f, 0.0f, -0.885f};

Ref<Program> program(const char* name)
{
    return ResourceRegistry::instance(Registry::Programs).findAs<Program>(name);
}

// A sampler set for the program from (sampler, texture) name pairs; samplers
// the program lacks and textures that are absent are left out.
Ref<SamplerSet> samplers(const Ref<Program>& program, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.newSet();
    for (const auto& [sampler, textureName] : pairs)
        builder.add(sampler, ResourceRegistry::instance(Registry::Textures).findAs<Texture>(textureName));
    return builder.set() ? builder.set() : makeRef<SamplerSet>();
}

// The mesh-light program's samplers with `light` as the light's shape.
Ref<SamplerSet> meshLightSamplers(const Ref<Program>& meshLight, const char* light)
{
    return samplers(meshLight,
                    {{"normal_depth", "normal_depth"}, {"diffuse_specular", "diffuse_specular"}, {"lightcolor", light}});
}

Vector3 positionAtZero(SceneContent& content, int32_t item)
{
    return Vector3(content.valueAtZero(item, 0), content.valueAtZero(item, 1), content.valueAtZero(item, 2));
}

// The flare over a flash u beats after it started: lifted a little and
// widened to 1 + u.
Matrix4 flareScale(float u)
{
    return Matrix4(1.0f + u, 0.0f, 0.0f, 0.0f,
                   0.0f, 1.0f, 0.0f, 0.05f,
                   0.0f, 0.0f, 1.0f + u, 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f);
}

Vector3 normalizedRow(const Matrix4& m, int row)
{
    return Vector3(m(row, 0), m(row, 1), m(row, 2)).normalized();
}

} // namespace

Ref<Scene> CylinderWorld::buildScene()
{
    SceneContent content;
    if (!checkContent(content)) {
        content.report();
        return nullptr;
    }
    flashes_.clear();

    Ref<Group> root = makeRef<Group>();
    Ref<Camera> camera = addCamera(content, root);
    Ref<ProgramNode> geometry = makeRef<ProgramNode>(program("deferred_geometry"));
    root->addChild(geometry);
    Ref<Model> cylinders = makeRef<Model>(mesh_);
    geometry->addChild(cylinders);
    Ref<SamplerSetNode> concrete = addMaterial(cylinders, "concrete.jpg", "concrete_specular.jpg");
    Ref<SamplerSetNode> metal = addMaterial(cylinders, "metal_wall.jpg", "metal_wall_specular.jpg");
    Ref<SamplerSetNode> mud = addMaterial(cylinders, "mud.jpg", "mud.jpg");
    Ref<SamplerSetNode> sand = addMaterial(cylinders, "sand.jpg", "sand_specular.jpg");
    Ref<SamplerSetNode> cubeSides = addMaterial(cylinders, "metal_cube_side.jpg", "metal_cube_side_specular.jpg");
    addGrowingCylinders(content, concrete, Items::kConcrete, Items::kConcreteEnd, Bins::kConcrete);
    closeGroup(ConcreteFlashes);
    addWalls(content, metal);
    closeGroup(WallFlashes);
    addGrowingCylinders(content, metal, Items::kMetal, Items::kMetalEnd, Bins::kMetal);
    addGrowingCylinders(content, mud, Items::kMud, Items::kMudEnd, Bins::kMud);
    closeGroup(CylinderFlashes);
    addGround(content, sand);
    addCubes(content, cubeSides);
    closeGroup(CubeFlashes);

    auto emitter = std::make_unique<DualPointEmitter>();
    emitter->respawn = true;
    emitter->massBase = 1.0f;
    emitter->lifeBase = 1.0f;
    emitter->sizeBase = 0.05f;
    addCubeLights(content, geometry, emitter.get());

    Ref<DirectionalLight> sun = makeRef<DirectionalLight>();
    sun->setColour({1.0f, 1.0f, 1.0f});
    sun->setIntensity(0.0f);
    sun->setRadius(11.0f);
    sun->transform().mode = TransformMode::Rotate;
    sun->transform().rotation = {-2.5115929f, 0.86f, 0.0f};
    sun->setParent(root.get());
    camera->setNextSibling(sun);

    particleProgram_ = program("deferred_animated_particle");
    particleSamplers_ = samplers(particleProgram_, {{"normal_depth", "normal_depth"}, {"particle", "white.png"}});
    sparks_ = makeRef<ParticleSystem>();
    sparks_->transform().mode = TransformMode::Translate;
    sparks_->transform().position = {0.0f, 0.0f, 0.0f};
    DualPointEmitter* sparkEmitter = emitter.get();
    sparks_->setEmitter(std::move(emitter));
    // The first sparks live shorter, so that they do not all die at once.
    sparkEmitter->durationBase = 0.1f;
    sparkEmitter->durationSpread = 0.1f;
    sparks_->init(kSparkCount);
    sparkEmitter->durationBase = 0.2f;
    sparkEmitter->durationSpread = 0.1f;
    // The sparks leave from where the cube lights are at each step.
    for (CubeLightCylinderController* light : cubeLightControllers_)
        if (light)
            sparks_->addStepInput([light](float stepTime) { light->aimSparks(stepTime); });
    sparks_->setParent(root.get());
    sun->setNextSibling(sparks_);

    meshLightProgram_ = program("deferred_meshlight");
    electricitySamplers_ = meshLightSamplers(meshLightProgram_, "radial_electricity.jpg");
    handLightSamplers_ = meshLightSamplers(meshLightProgram_, "hand_light.png");
    flareSamplers_ = meshLightSamplers(meshLightProgram_, "sg_lensflare_6.jpg");
    logoSamplers_ = meshLightSamplers(meshLightProgram_, "orvo_logo.png");
    cubeGlowSamplers_ = meshLightSamplers(meshLightProgram_, "hand_light.png");
    for (int32_t bin = Bins::kFlash; bin < Bins::kCount; ++bin)
        shapes_[bin] = makeRef<SubModel>(mesh_->bin(bin));

    Ref<Scene> scene = makeRef<Scene>();
    scene->setRoot(root);
    return scene;
}

bool CylinderWorld::checkContent(SceneContent& content)
{
    if (!content.loadScene(kScenePath, Items::kMinCount))
        return false;
    for (int32_t item = Items::kConcrete; item < Items::kMudEnd; ++item) {
        positionAtZero(content, item);
        const bool wall = item >= Items::kWalls && item < Items::kWallsEnd;
        content.channel(item, wall ? 1 : 7, 1);
    }
    Ref<Envelope> channels[6];
    for (int32_t item = Items::kCubeLights; item < Items::kCubeLights + 3; ++item)
        content.channels6(item, channels);
    for (int32_t item = Items::kGround; item < Items::kGround + 3; ++item) {
        positionAtZero(content, item);
        content.channel(item, 4);
    }
    for (int32_t item = Items::kCubes; item < Items::kCubesEnd; ++item)
        content.channels6(item, channels);
    content.channels6(content.cameraIndex(), channels);
    mesh_ = content.mesh(kMeshName, Bins::kCount);
    content.mesh(kCubeLightMeshName, 1);
    for (const char* name : {"deferred_geometry", "deferred_meshlight", "deferred_animated_particle"})
        if (!program(name))
            content.fault(std::string("program \"") + name + "\" is not loaded");
    return content.ok();
}

Ref<Camera> CylinderWorld::addCamera(SceneContent& content, const Ref<Group>& root)
{
    Ref<Envelope> channels[6];
    content.channels6(content.cameraIndex(), channels);
    Ref<Camera> camera = makeRef<Camera>();
    camera->setFieldOfView(55.0f);
    camera->setNearPlane(1.0f);
    camera->setFarPlane(64.0f);
    camera->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    camera->addController(makeRef<CylinderWorldCamera>(channels));
    camera->setParent(root.get());
    root->setNextSibling(camera);
    return camera;
}

Ref<SamplerSetNode> CylinderWorld::addMaterial(const Ref<Node>& model, const char* diffuse, const char* specular)
{
    Ref<SamplerSetNode> node =
        makeRef<SamplerSetNode>(samplers(program("deferred_geometry"), {{"diffuse", diffuse}, {"specular", specular}}));
    model->addChild(node);
    return node;
}

Ref<SubModel> CylinderWorld::itemNode(SceneContent& content, const Ref<Node>& parent, int32_t item, int32_t bin,
                                      int32_t mode)
{
    Ref<SubModel> node = makeRef<SubModel>(mesh_->bin(bin));
    node->setRenderMask(1);
    node->transform().mode = mode;
    node->transform().position = positionAtZero(content, item);
    parent->addChild(node);
    return node;
}

void CylinderWorld::addGrowingCylinders(SceneContent& content, const Ref<Node>& material, int32_t first, int32_t end,
                                        int32_t bin)
{
    for (int32_t item = first; item < end; ++item) {
        Ref<SubModel> node = itemNode(content, material, item, bin,
                                      TransformMode::Translate | TransformMode::Rotate | TransformMode::Scale);
        Ref<ConcreteCylinderController> controller = makeRef<ConcreteCylinderController>(content.channel(item, 7));
        node->addController(controller);
        flashes_.push_back(GroundFlash::at(node->transform().position, controller->start(), kCylinderFlashBeats));
    }
}

void CylinderWorld::addWalls(SceneContent& content, const Ref<Node>& material)
{
    for (int32_t item = Items::kWalls; item < Items::kWallsEnd; ++item) {
        Ref<SubModel> node =
            itemNode(content, material, item, Bins::kWall, TransformMode::Translate | TransformMode::Rotate);
        Ref<Wall2CylinderController> controller = makeRef<Wall2CylinderController>(content.channel(item, 1));
        node->addController(controller);
        flashes_.push_back(
            GroundFlash::at(node->transform().position, controller->start() + kWallFlashDelay, kWallFlashBeats));
    }
}

void CylinderWorld::addGround(SceneContent& content, const Ref<Node>& material)
{
    for (int32_t part = 0; part < 3; ++part) {
        Ref<SubModel> node = itemNode(content, material, Items::kGround + part, Bins::kGround + part,
                                      TransformMode::Translate | TransformMode::Rotate);
        node->addController(makeRef<GroundCylinderController>(content.channel(Items::kGround + part, 4)));
    }
}

void CylinderWorld::addCubes(SceneContent& content, const Ref<Node>& material)
{
    for (int32_t item = Items::kCubes; item < Items::kCubesEnd; ++item) {
        Ref<SubModel> node = makeRef<SubModel>(mesh_->bin(Bins::kCube));
        node->setRenderMask(1);
        node->transform().mode = TransformMode::Translate | TransformMode::Rotate;
        material->addChild(node);
        Ref<Envelope> channels[6];
        content.channels6(item, channels);
        Ref<CubeCylinderController> controller = makeRef<CubeCylinderController>(channels);
        node->addController(controller);
        for (float t : lowPoints(controller->channel(1))) {
            const Vector3 p(controller->channel(0).evaluate(t), controller->channel(1).evaluate(t),
                            controller->channel(2).evaluate(t));
            flashes_.push_back(GroundFlash::at(p, t, kCubeFlashBeats));
        }
    }
}

void CylinderWorld::addCubeLights(SceneContent& content, const Ref<Node>& geometry, DualPointEmitter* emitter)
{
    Ref<Mesh> body = content.mesh(kCubeLightMeshName, 1);
    Ref<Model> model = makeRef<Model>(body);
    geometry->addChild(model);
    Ref<SamplerSetNode> orange =
        makeRef<SamplerSetNode>(samplers(program("deferred_geometry"), {{"diffuse", "orange.png"}, {"specular", "white.png"}}));
    model->addChild(orange);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t item = Items::kCubeLights + i;
        Ref<SubModel> node = makeRef<SubModel>(body->bin(0));
        node->setRenderMask(1);
        node->transform().mode = TransformMode::Translate | TransformMode::Rotate;
        orange->addChild(node);
        cubeLightNodes_[i] = node;
        emitter->points[i] = positionAtZero(content, item);
        Ref<Envelope> channels[6];
        content.channels6(item, channels);
        Ref<CubeLightCylinderController> controller = makeRef<CubeLightCylinderController>(channels, emitter, i);
        cubeLightControllers_[i] = controller.get();
        node->addController(controller);
        Ref<CubeLight> light = makeRef<CubeLight>();
        light->setColour({1.0f, 1.0f, 1.0f});
        light->setIntensity(1.0f);
        light->setRadius(9.0f);
        node->addChild(light);
    }
}

void CylinderWorld::update(float beat)
{
    streaksEnabled = true;
    depthOfField = false;
    dofParams[0] = 1.0f;
    dofParams[1] = 3.0f;
    dofParams[2] = 4.0f;
    DeferredScenePart::update(beat);
}

void CylinderWorld::drawShape(Device& device, const Matrix4& modelView, int32_t bin)
{
    device.setModelViewMatrix(modelView);
    shapes_[bin]->draw(device, 0.0f);
}

void CylinderWorld::drawIntoLightBuffer(Device& device, const Matrix4& view, float beat)
{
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
        for (int32_t i = g == 0 ? 0 : groupEnd_[g - 1]; i < groupEnd_[g]; ++i) {
            const GroundFlash& flash = flashes_[static_cast<size_t>(i)];
            if (!flash.activeAt(beat))
                continue;
            const float phase = flash.phase(beat);
            const float s = flashSwell(phase);
            const float v = noise.noise1(4.0f * (phase + beat)) + 1.5f * s;
            if (g == WallFlashes) {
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
            if (beat < flash.start || beat > flash.start + kFlareBeats)
                continue;
            const float u = beat - flash.start;
            const float w = noise.noise1(4.0f * (u + beat)) + 1.5f * std::sin(u * kPi);
            setUniform1f(p, "AlphaTest", 1.0f);
            setUniform4f(p, "Params", 5.0f, 0.5f * w, 0.0f, 0.0f);
            drawShape(device, view * flash.placement * flareScale(u), kGroupBins[g]);
        }
    }
    setUniform1f(p, "Smoothness", 10.0f);

    if (logoShown(beat)) {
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
    const Matrix4 sparksView = view * sparks_->transform().worldMatrix;
    device.setModelViewMatrix(sparksView);
    const Vector3 xAxis = normalizedRow(sparksView, 0);
    const Vector3 yAxis = normalizedRow(sparksView, 1);
    const Program* particles = particleProgram_.get();
    device.useProgram(particleProgram_);
    setUniform2f(particles, "viewport", invViewport()[0], invViewport()[1]);
    setUniform3f(particles, "XAxis", xAxis.x, xAxis.y, xAxis.z);
    setUniform3f(particles, "YAxis", yAxis.x, yAxis.y, yAxis.z);
    setUniform4f(particles, "AnimationParams", 1.0f, 1.0f, 1.0f, 1.0f);
    setUniform1f(particles, "Smoothness", 1.0f);
    device.bindSamplerSet(particleSamplers_);
    sparks_->drawPoints(device, beat);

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
        const float x = 2.6f * static_cast<float>(i) - 5.2f;
        setUniform1f(p, "AlphaTest", 1.0f);
        setUniform4f(p, "Params", 50.0f, 0.1f, 2.0f * noise.noise1(x + beat * 0.25f), cubeGlowFrame(x, beat));
        drawShape(device, view * cubeLightNodes_[i]->transform().worldMatrix, Bins::kCubeGlow);
    }
    device.applyRasterState(RasterState());
}

} // namespace orvo
