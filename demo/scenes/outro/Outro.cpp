#include "scenes/outro/Outro.h"

#include "effects/EnvelopePath.h"
#include "loaders/ResourceRegistry.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Light.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"
#include "scenes/outro/Cues.h"
#include "scenes/outro/OutroControllers.h"
#include "scenes/outro/OutroParticles.h"
#include "scenes/outro/OutroSplineMesh.h"
#include "scenes/outro/OutroWorm.h"

#include <cmath>
#include <string>
#include <utility>

namespace orvo {

using namespace corvane;

namespace {

const Vector3 kWarm{1.0f, 0.9f, 0.8f};
const Vector3 kCool{0.8f, 0.9f, 1.0f};

struct SplineShape {
    int32_t bin;
    float appearTime;
    Vector3 position;
    Vector3 controlPoints[3];
};

const SplineShape kSplineShapes[4] = {
    {4, outro::kSplineAppear[0], {6.7f, -5.2f, 0.0f}, {{-2.6999998f, -9.5f, 5.9f}, {-3.8999999f, -4.5f, 5.7f}, {0, 0, 0}}},
    {5, outro::kSplineAppear[1], {2.9f, -5.2f, 0.0f}, {{-7.6f, -6.2f, 13.3f}, {0.099999905f, -3.0f, 7.0f}, {0, 0, 0}}},
    {2, outro::kSplineAppear[2], {0.0f, -5.2f, 0.0f}, {{-9.6f, -2.0f, 9.6f}, {-8.2f, 2.0f, 3.5f}, {0, 0, 0}}},
    {3, outro::kSplineAppear[3], {3.5f, -6.6f, -5.0f}, {{-6.6f, -7.0000005f, -0.8000002f}, {-8.5f, -1.7999997f, 3.0f}, {0, 0, 0}}},
};

// Builds the top-level chain: each node added becomes the next sibling of
// the one added before it.
class Chain {
public:
    explicit Chain(Ref<Node> first) : last_(std::move(first)) {}
    template <typename T>
    Ref<T> add(Ref<T> node)
    {
        last_->setNextSibling(node);
        last_ = node;
        return node;
    }

private:
    Ref<Node> last_;
};

Ref<Program> program(const char* name) { return ResourceRegistry::instance(Registry::Programs).findAs<Program>(name); }

Ref<Texture> texture(const char* name) { return ResourceRegistry::instance(Registry::Textures).findAs<Texture>(name); }

Ref<SamplerSet> samplers(const Ref<Program>& forProgram,
                         std::initializer_list<std::pair<const char*, const char*>> bindings)
{
    SamplerSetBuilder builder;
    builder.setProgram(forProgram);
    builder.newSet();
    for (const auto& [sampler, name] : bindings)
        builder.add(sampler, texture(name));
    return builder.set();
}

EnvelopePath pathOf(SceneContent& content, int32_t item)
{
    return {content.channel(item, 0, 1), content.channel(item, 1, 1), content.channel(item, 2, 1)};
}

Ref<PointLight> pointLight(const Vector3& colour, float intensity, float radius, const Vector3& position)
{
    Ref<PointLight> light = makeRef<PointLight>(colour, intensity, radius);
    light->transform().mode = TransformMode::Translate;
    light->transform().position = position;
    return light;
}

Ref<SubModel> subModel(const Ref<Mesh>& mesh, int32_t bin) { return makeRef<SubModel>(mesh->bin(bin)); }

// A bin drawn by a program that leaves its vertices in place: the runs of
// it that are out of view are skipped.
Ref<SubModel> culledSubModel(const Ref<Mesh>& mesh, int32_t bin)
{
    Ref<SubModel> node = subModel(mesh, bin);
    node->cullByChunks(mesh, bin);
    return node;
}

} // namespace

Outro::Outro(std::string sceneFile) : sceneFile_(std::move(sceneFile)), focusEnvelope_(makeRef<Envelope>())
{
    const struct {
        float value, beat;
        KeyShape shape;
    } keys[] = {
        {3, 560, KeyShape::Stepped},     {5, 567.875f, KeyShape::Linear}, {4.5f, 568, KeyShape::Stepped},
        {6, 575.875f, KeyShape::Linear}, {4, 576, KeyShape::Stepped},     {8, 580, KeyShape::Linear},
        {6, 582, KeyShape::Linear},      {10, 583.875f, KeyShape::Linear}, {9, 584, KeyShape::Stepped},
        {8, 591.875f, KeyShape::Linear}, {6, 592, KeyShape::Stepped},     {6.5f, 597, KeyShape::Linear},
        {7, 602, KeyShape::Linear},      {12, 605, KeyShape::Stepped},
    };
    for (const auto& k : keys)
        focusEnvelope_->addKey(k.value, k.beat, k.shape);
}

void Outro::update(float beat)
{
    glowEnabled = true;
    streaksEnabled = true;
    depthOfField = false;
    const float f = focusEnvelope_->evaluate(beat);
    dofParams[0] = 1.0f;
    dofParams[1] = f;
    dofParams[2] = f + 1.5f;
    DeferredScenePart::update(beat);
}

Ref<Scene> Outro::buildScene()
{
    SceneContent content;
    if (!content.loadScene(sceneFile_, kMinimumItems)) {
        content.report();
        return nullptr;
    }
    Ref<Mesh> mesh = content.mesh(kModel, kMinimumBins);
    Ref<Envelope> cameraChannels[6];
    content.channels6(content.cameraIndex(), cameraChannels);
    const EnvelopePath paths[2] = {pathOf(content, kPathItems[0]), pathOf(content, kPathItems[1])};
    Vector3 flickerPositions[kFlickerCount];
    for (int32_t k = 0; k < kFlickerCount; ++k)
        for (int32_t c = 0; c < 3; ++c)
            (&flickerPositions[k].x)[c] = content.valueAtZero(kFirstFlickerItem + k, c);
    if (!content.ok()) {
        content.report();
        return nullptr;
    }

    Ref<Group> root = makeRef<Group>();
    Chain chain(root);

    Ref<Camera> camera = chain.add(makeRef<Camera>());
    camera->setFieldOfView(45.0f);
    camera->setNearPlane(0.5f);
    camera->setFarPlane(256.0f);
    camera->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    camera->addController(makeRef<OutroCamera>(cameraChannels));

    Ref<AmbientLight> ambient = chain.add(makeRef<AmbientLight>());
    ambient->setColour({1.0f, 1.0f, 1.0f});
    ambient->setIntensity(0.15f);

    // Items 7-19: the flickering lights, warm and cool in turn.
    for (int32_t k = 0; k < kFlickerCount; ++k)
        chain.add(pointLight(k % 2 == 0 ? kWarm : kCool, 1.0f, 8.0f, flickerPositions[k]))
            ->addController(makeRef<OutroPointLightController>());

    // Items 5, 6: the cube swarms, built first: they take the paths over in beats.
    Ref<Program> extrude = program("particle_extrude");
    Ref<SamplerSet> mud = samplers(extrude, {{"diffuse", "mud.jpg"}, {"specular", "mud.jpg"}});
    for (const EnvelopePath& path : paths)
        chain.add(makeRef<OutroCubeSystem>(extrude, mud, path))->init(1024);

    // Items 5, 6: 48 lights along each path, half a unit above it, circling it.
    for (const EnvelopePath& path : paths) {
        const float first = path.firstKeyTime(), span = path.lastKeyTime() - first;
        for (int32_t v = 0; v < kPathLightCount; ++v) {
            const float tv = static_cast<float>(v) * 0.020833334f * span + first;
            const Vector3 on = path.at(tv);
            const Vector3 at(on.x + std::sin(3.1415927f * tv), on.y + 0.5f, on.z + std::cos(3.1415927f * tv));
            chain.add(pointLight(v % 2 == 0 ? kWarm : kCool, 1.0f, 1.5f, at));
        }
    }

    // Bins 0, 1: cobbles and flagstones; the particle streams of items 5, 6.
    Ref<Program> geometry = program("deferred_geometry");
    Ref<ProgramNode> grounds = makeRef<ProgramNode>(geometry);
    root->addChild(grounds);
    Ref<Model> groundModel = makeRef<Model>(mesh);
    grounds->addChild(groundModel);
    Ref<SamplerSetNode> cobbles = makeRef<SamplerSetNode>(
        samplers(geometry, {{"diffuse", "cobbles.jpg"}, {"specular", "cobbles_specular.jpg"}}));
    groundModel->addChild(cobbles);
    cobbles->addChild(culledSubModel(mesh, 0));
    Ref<SamplerSetNode> flagstones = makeRef<SamplerSetNode>(
        samplers(geometry, {{"diffuse", "flagstones.jpg"}, {"specular", "flagstones_specular.jpg"}}));
    groundModel->addChild(flagstones);
    flagstones->addChild(culledSubModel(mesh, 1));
    for (const EnvelopePath& path : paths) {
        Ref<OutroParticleSystem> stream = makeRef<OutroParticleSystem>(extrude, mud, path);
        stream->init(1024);
        flagstones->addChild(stream);
    }

    // Items 5, 6: the worms, reptile-skinned.
    Ref<Program> dot3 = program("deferred_geometry_dot3");
    Ref<ProgramNode> worms = makeRef<ProgramNode>(dot3);
    root->addChild(worms);
    Ref<SamplerSetNode> reptile = makeRef<SamplerSetNode>(samplers(
        dot3, {{"diffuse", "reptile.jpg"}, {"bumpmap", "reptile_dot3.jpg"}, {"specular", "white.png"}}));
    worms->addChild(reptile);
    for (const EnvelopePath& path : paths)
        reptile->addChild(makeRef<OutroWorm>(path));

    // Bin 6: the cube-mapped object.
    Ref<Program> cubemap = program("deferred_geometry_cubemap");
    Ref<ProgramNode> mirrored = makeRef<ProgramNode>(cubemap);
    root->addChild(mirrored);
    Ref<Model> mirroredModel = makeRef<Model>(mesh);
    mirrored->addChild(mirroredModel);
    Ref<SamplerSetNode> nightPath =
        makeRef<SamplerSetNode>(samplers(cubemap, {{"cubemap", "NightPath_256_cubemap.dds"}}));
    mirroredModel->addChild(nightPath);
    nightPath->addChild(subModel(mesh, 6));

    // Bins 4, 5, 2, 3: the spline shapes.
    Ref<Program> spline = program("deferred_geometry_triangle_spline");
    Ref<ProgramNode> splines = makeRef<ProgramNode>(spline);
    root->addChild(splines);
    Ref<Model> splineModel = makeRef<Model>(mesh);
    splines->addChild(splineModel);
    Ref<SamplerSetNode> blueGround = makeRef<SamplerSetNode>(
        samplers(spline, {{"diffuse", "blue_ground.jpg"}, {"specular", "blue_ground_specular.jpg"}}));
    splineModel->addChild(blueGround);
    for (const SplineShape& s : kSplineShapes) {
        Ref<OutroSplineMesh> shape = makeRef<OutroSplineMesh>(mesh->bin(s.bin), s.controlPoints, s.appearTime);
        shape->transform().mode = TransformMode::Translate;
        shape->transform().position = s.position;
        blueGround->addChild(shape);
    }

    Ref<Scene> scene = makeRef<Scene>();
    scene->setRoot(root);
    return scene;
}

} // namespace orvo
