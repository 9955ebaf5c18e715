/*
 * Turns items of the scene file and bins of the shared mesh into the Cube world's nodes. Each
 * builder call makes a node from a bin, sets its transform mode and render mask, and gives it a
 * controller over a chosen six of the item's channels through control(). addField must run before
 * material() is used, because it sets the geometry program every field material binds to. The
 * flower is the one nested group: a chain of stem segments that carries petals and parts.
 */
#include "scenes/cubeworld/CubeWorldNodes.h"

#include "effects/Road.h"
#include "effects/RoadStateSetup.h"
#include "scenes/common/CameraBuilder.h"
#include "scenes/common/LightBuilders.h"
#include "scenes/common/SubModelBuilder.h"
#include "scenes/cubeworld/CubeWorldCloudEmitter.h"
#include "scenes/cubeworld/CubeWorldControllers.h"

#include <memory>

namespace orvo::cubeworld {

using namespace corvane;

namespace {

// Channel indices into an item: 0-2 feed position, 3-5 rotation and 6-8 scale, matching how the
// controllers that take each set read them.
constexpr int kPositionAndRotation[6] = {0, 1, 2, 3, 4, 5};
constexpr int kPositionAndScale[6] = {0, 1, 2, 6, 7, 8};
constexpr int kRotationAndScale[6] = {3, 4, 5, 6, 7, 8};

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
    // Only copies with a nonzero heading get the Rotate mode, so the first copy is only moved.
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
    auto emitter = std::make_unique<CubeWorldCloudEmitter>();
    emitter->respawn = true;
    emitter->durationBase = 1.0f;
    emitter->massBase = 1.0f;
    emitter->lifeBase = 1.0f;
    emitter->sizeBase = 1.5f;
    emitter->sizeSpread = 1.0f;
    return emitter;
}

} // namespace

CubeWorldNodes::CubeWorldNodes(SceneContent& content, SceneTree& tree, const Ref<Mesh>& mesh)
    : content_(content), tree_(tree), mesh_(mesh)
{
}

void CubeWorldNodes::addCamera()
{
    // The camera is appended to the tree's top-level chain and driven by channels 0-5 of the item
    // that cameraIndex names.
    Ref<Camera> camera = tree_.append(CameraBuilder().build());
    control<CubeWorldCamera>(*camera, content_.cameraIndex(), kPositionAndRotation);
}

void CubeWorldNodes::addField()
{
    // Stored for material(), which every field group below binds against.
    geometry_ = content_.program("deferred_geometry");
    Ref<ProgramNode> geometryNode = tree_.addProgram(geometry_);
    Ref<Model> model = addTo(*geometryNode, makeRef<Model>(mesh_));
    // All groups hang under one Model of the shared mesh, and each material node holds the
    // SubModels drawn with its textures.
    Ref<SamplerSetNode> cubes = addTo(*model, material("metal_cube_side.jpg", "metal_cube_side_specular.jpg"));
    // Cubes take items 0-25 in order; plates (26-75) and crosses (76-90) follow the same pattern.
    for (int k = 0; k < kCubeCount; ++k)
        cubes->addChild(cube(kFirstCube + k));
    Ref<SamplerSetNode> plates = addTo(*model, material("metal_cube_side.jpg", "white.png"));
    for (int k = 0; k < kPlateCount; ++k)
        plates->addChild(plate(kFirstPlate + k));
    addTo(*model, material("sand.jpg", "sand_specular.jpg"))->addChild(still(kGround));
    Ref<SamplerSetNode> crosses = addTo(*model, material("orange.png", "white.png"));
    for (int k = 0; k < kCrossCount; ++k)
        crosses->addChild(cross(kFirstCross + k));
    // The flower shares the cube material, and its returned root segment carries every stem, petal
    // and part node.
    addTo(*model, material("metal_cube_side.jpg", "metal_cube_side_specular.jpg"))->addChild(flower());
    addTo(*model, material("mountains.jpg", "mountains.jpg"))->addChild(still(kMountains));
}

void CubeWorldNodes::addRoad()
{
    Ref<Program> dual = content_.program("deferred_geometry_dual");
    Ref<ProgramNode> dualNode = tree_.addProgram(dual);
    Ref<RoadStateSetup> roadState = addTo(*dualNode, makeRef<RoadStateSetup>());
    // The road's white material is made against the dual program, not geometry_.
    Ref<SamplerSetNode> white = addTo(*roadState, content_.material(dual, {{"diffuse", "white.png"}, {"specular", "white.png"}}));
    Ref<Mesh> road = roadMesh();
    // When the mesh fails, the fault is recorded and the program, state and material nodes already
    // added stay in the tree without children.
    if (!road) {
        content_.fault("the road's mesh could not be built");
        return;
    }
    for (const RoadCopy& copy : kRoadCopies)
        white->addChild(roadCopy(road, copy));
}

Ref<DirectionalLight> CubeWorldNodes::addSun()
{
    return tree_.append(SunBuilder().rotation({-2.5115929f, 0.86f, 0.0f}).build());
}

Ref<ParticleSystem> CubeWorldNodes::addClouds()
{
    Ref<ParticleSystem> clouds = makeRef<ParticleSystem>();
    clouds->setEmitter(cloudEmitter());
    clouds->init(128);
    // Appended to the top-level chain after the sun and returned so the scene can draw it with
    // cloudSprites().
    return tree_.append(clouds);
}

ParticleSprites CubeWorldNodes::cloudSprites()
{
    Ref<Program> program = content_.program("deferred_animated_particle");
    return ParticleSprites(program,
                           content_.samplers(program, {{"normal_depth", "normal_depth"}, {"particle", "clouds.jpg"}}))
        .animation(0.25f, 0.25f, 4.0f, 4.0f)
        .smoothness(0.25f);
}

Ref<SamplerSetNode> CubeWorldNodes::material(const char* diffuse, const char* specular)
{
    return content_.material(geometry_, {{"diffuse", diffuse}, {"specular", specular}});
}

Ref<SubModel> CubeWorldNodes::cube(int item)
{
    SubModelBuilder make(content_, mesh_, kCube);
    // Item 25 gets render mask 0 and the other cubes get 1; still() and the petals set no mask.
    make.renderMask(item == kUnlitCube ? 0 : 1).mode(TransformMode::Translate | TransformMode::Rotate);
    // A missing item or an all-zero pivot leaves the builder's default pivot.
    if (const LwsItem* it = content_.item(item))
        if (it->pivot.x != 0.0f || it->pivot.y != 0.0f || it->pivot.z != 0.0f)
            make.pivot(it->pivot);
    Ref<SubModel> cube = make.build();
    control<MetalCubeController>(*cube, item, kPositionAndRotation);
    return cube;
}

Ref<SubModel> CubeWorldNodes::plate(int item)
{
    Ref<SubModel> plate =
        SubModelBuilder(content_, mesh_, kPlate).renderMask(1).mode(TransformMode::Translate | TransformMode::Scale).build();
    control<MetalPlateController>(*plate, item, kPositionAndScale);
    return plate;
}

Ref<SubModel> CubeWorldNodes::cross(int item)
{
    Ref<SubModel> cross =
        SubModelBuilder(content_, mesh_, kCross).renderMask(1).mode(TransformMode::Translate | TransformMode::Scale).build();
    control<MetalCrossController>(*cross, item, kPositionAndScale);
    return cross;
}

Ref<SubModel> CubeWorldNodes::flower()
{
    // The controllers of stems and petals drive only rotation and scale, so their position is
    // fixed at build from positionAtZero.
    const int jointed = TransformMode::Translate | TransformMode::Rotate | TransformMode::Scale;
    Ref<SubModel> segments[kFlowerSegments], petals[kFlowerSegments];
    for (int j = 0; j < kFlowerSegments; ++j) {
        const int item = kFirstStem + j;
        segments[j] = SubModelBuilder(content_, mesh_, kStem)
                          .renderMask(1)
                          .mode(jointed)
                          .position(content_.positionAtZero(item))
                          .build();
        control<MetalFlowerController>(*segments[j], item, kRotationAndScale);
        // Each segment becomes the child of the one before it, so turning segment 0 carries the
        // whole chain of 8 nested levels.
        if (j > 0)
            segments[j - 1]->addChild(segments[j]);
    }
    for (int j = 0; j < kFlowerSegments; ++j) {
        const int item = kFirstPetal + j;
        const LwsItem* it = content_.item(item);
        petals[j] = SubModelBuilder(content_, mesh_, kPetal)
                        .mode(jointed)
                        .pivot(it ? it->pivot : Vector3(0.0f, 0.0f, 0.0f))
                        .position(content_.positionAtZero(item))
                        .build();
        control<MetalFlowerController>(*petals[j], item, kRotationAndScale);
        // Petal j hangs below segment j inside the chain, so it follows every segment above it.
        segments[j]->addChild(petals[j]);
    }
    // Parts go on petals 1-6 only: j = 1 takes item 109 and bin 8, and j = 6 takes item 114 and
    // bin 13. Parts have no controller and simply ride their petal.
    for (int j = 1; j <= kFlowerPartCount; ++j) {
        const int item = kFirstFlowerPart + j - 1;
        petals[j]->addChild(SubModelBuilder(content_, mesh_, kFirstPartBin + j - 1)
                                .mode(TransformMode::Translate)
                                .position(content_.positionAtZero(item))
                                .build());
    }
    return segments[0];
}

// No controller and no transform mode are set, so the bin stays where the mesh places it.
Ref<SubModel> CubeWorldNodes::still(int bin) { return SubModelBuilder(content_, mesh_, bin).build(); }

template <class ControllerType>
void CubeWorldNodes::control(Node& node, int item, const int (&which)[6])
{
    // Whatever channel() returns is passed on; a null channel reads as 0 in
    // SixChannelController::evaluate.
    Ref<Envelope> c[6];
    for (int i = 0; i < 6; ++i)
        c[i] = content_.channel(item, which[i]);
    // The controller's constructor converts these envelopes' key times into beats.
    node.addController(makeRef<ControllerType>(c));
}

} // namespace orvo::cubeworld
