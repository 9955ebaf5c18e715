#include "scenes/cubeworld/CubeWorldNodes.h"

#include "gpu/SamplerSet.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "scenes/cubeworld/CubeWorldControllers.h"

#include <utility>

namespace orvo::cubeworld {

using namespace corvane;

namespace {

constexpr int kPositionAndRotation[6] = {0, 1, 2, 3, 4, 5};
constexpr int kPositionAndScale[6] = {0, 1, 2, 6, 7, 8};
constexpr int kRotationAndScale[6] = {3, 4, 5, 6, 7, 8};

} // namespace

CubeWorldNodes::CubeWorldNodes(SceneContent& content, const Ref<Mesh>& mesh) : content_(content), mesh_(mesh) {}

Ref<Camera> CubeWorldNodes::camera()
{
    Ref<Camera> camera = makeRef<Camera>();
    camera->setFieldOfView(45.0f);
    camera->setNearPlane(0.5f);
    camera->setFarPlane(64.0f);
    camera->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    control<CubeWorldCamera>(*camera, content_.cameraIndex(), kPositionAndRotation);
    return camera;
}

Ref<Program> CubeWorldNodes::program(const std::string& name)
{
    Ref<Program> program = ResourceRegistry::instance(Registry::Programs).findAs<Program>(name);
    if (!program)
        content_.fault("program \"" + name + "\" is not loaded");
    return program;
}

Ref<SamplerSet> CubeWorldNodes::samplers(const Ref<Program>& program, const char* sampler1,
                                         const std::string& texture1, const char* sampler2,
                                         const std::string& texture2)
{
    ResourceRegistry& textures = ResourceRegistry::instance(Registry::Textures);
    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.newSet();
    const std::pair<const char*, const std::string*> pairs[2] = {{sampler1, &texture1}, {sampler2, &texture2}};
    for (const auto& [sampler, name] : pairs) {
        Ref<Texture> texture = textures.findAs<Texture>(*name);
        if (!texture)
            content_.fault("content/textures/" + *name + ": not loaded");
        builder.add(sampler, texture);
    }
    return builder.set();
}

Ref<SamplerSetNode> CubeWorldNodes::materials(const Ref<Program>& program, const std::string& diffuse,
                                              const std::string& specular)
{
    return makeRef<SamplerSetNode>(samplers(program, "diffuse", diffuse, "specular", specular));
}

Ref<SubModel> CubeWorldNodes::cube(int item)
{
    Ref<SubModel> cube = subModel(kCube, item == kUnlitCube ? 0 : 1, TransformMode::Translate | TransformMode::Rotate);
    if (const LwsItem* it = content_.item(item)) {
        if (it->pivot.x != 0.0f || it->pivot.y != 0.0f || it->pivot.z != 0.0f) {
            cube->transform().mode |= TransformMode::Pivot;
            cube->transform().pivot = it->pivot;
        }
    }
    control<MetalCubeController>(*cube, item, kPositionAndRotation);
    return cube;
}

Ref<SubModel> CubeWorldNodes::plate(int item)
{
    Ref<SubModel> plate = subModel(kPlate, 1, TransformMode::Translate | TransformMode::Scale);
    control<MetalPlateController>(*plate, item, kPositionAndScale);
    return plate;
}

Ref<SubModel> CubeWorldNodes::cross(int item)
{
    Ref<SubModel> cross = subModel(kCross, 1, TransformMode::Translate | TransformMode::Scale);
    control<MetalCrossController>(*cross, item, kPositionAndScale);
    return cross;
}

Ref<SubModel> CubeWorldNodes::flower()
{
    const int jointed = TransformMode::Translate | TransformMode::Rotate | TransformMode::Scale;
    Ref<SubModel> segments[kFlowerSegments], petals[kFlowerSegments];
    for (int j = 0; j < kFlowerSegments; ++j) {
        const int item = kFirstStem + j;
        segments[j] = subModel(kStem, 1, jointed);
        segments[j]->transform().position = positionAtZero(item);
        control<MetalFlowerController>(*segments[j], item, kRotationAndScale);
        if (j > 0)
            segments[j - 1]->addChild(segments[j]);
    }
    for (int j = 0; j < kFlowerSegments; ++j) {
        const int item = kFirstPetal + j;
        petals[j] = subModel(kPetal, 0, jointed | TransformMode::Pivot);
        if (const LwsItem* it = content_.item(item))
            petals[j]->transform().pivot = it->pivot;
        petals[j]->transform().position = positionAtZero(item);
        control<MetalFlowerController>(*petals[j], item, kRotationAndScale);
        segments[j]->addChild(petals[j]);
    }
    for (int j = 1; j <= kFlowerPartCount; ++j) {
        const int item = kFirstFlowerPart + j - 1;
        Ref<SubModel> part = subModel(kFirstPartBin + j - 1, 0, TransformMode::Translate);
        part->transform().position = positionAtZero(item);
        petals[j]->addChild(part);
    }
    return segments[0];
}

Ref<SubModel> CubeWorldNodes::still(int bin) { return subModel(bin, 0, 0); }

Ref<SubModel> CubeWorldNodes::subModel(int bin, int renderMask, int mode)
{
    static const MeshBin kNoBin{};
    Ref<SubModel> node = makeRef<SubModel>(mesh_ && bin < mesh_->binCount() ? mesh_->bin(bin) : kNoBin);
    node->setRenderMask(renderMask);
    node->transform().mode = mode;
    return node;
}

template <class ControllerType>
void CubeWorldNodes::control(Node& node, int item, const int (&which)[6])
{
    Ref<Envelope> c[6];
    for (int i = 0; i < 6; ++i)
        c[i] = content_.channel(item, which[i]);
    node.addController(makeRef<ControllerType>(c));
}

Vector3 CubeWorldNodes::positionAtZero(int item)
{
    return Vector3(content_.valueAtZero(item, 0), content_.valueAtZero(item, 1), content_.valueAtZero(item, 2));
}

} // namespace orvo::cubeworld
