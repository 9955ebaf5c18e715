/*
 * Builds the Cylinder world's nodes into the tree and appends ground flashes to the caller's
 * vector, in call order. addMaterials must run before the cylinders, walls, ground, cubes and cube
 * lights, since those hang under materials_ and geometryNode_. addCubeLights must run before
 * addSparks, which moves the emitter into the sparks and wires each cube light controller in as a
 * step input. An item whose channels are missing still gets its node, but no controller and no
 * flash.
 */
#include "scenes/cylinderworld/CylinderWorldNodes.h"

#include "scene/Light.h"
#include "scenes/common/CameraBuilder.h"
#include "scenes/common/LightBuilders.h"
#include "scenes/common/SubModelBuilder.h"
#include "scenes/cylinderworld/CylinderWorld.h"
#include "scenes/cylinderworld/CylinderWorldControllers.h"
#include "scenes/cylinderworld/Cues.h"

#include <utility>

namespace orvo::cylinderworld {

using namespace corvane;

namespace {

using Items = CylinderWorld::Items;
using Bins = CylinderWorld::Bins;

constexpr int32_t kSparkCount = 64;

} // namespace

CylinderWorldNodes::CylinderWorldNodes(SceneContent& content, SceneTree& tree, const Ref<Mesh>& mesh,
                                       std::vector<GroundFlash>& flashes)
    : content_(content), tree_(tree), mesh_(mesh), flashes_(flashes), sparkEmitter_(std::make_unique<DualPointEmitter>())
{
}

CylinderWorldNodes::~CylinderWorldNodes() = default;

void CylinderWorldNodes::addCamera()
{
    tree_.append(CameraBuilder().fieldOfView(55.0f).nearPlane(1.0f).build<CylinderWorldCamera>(content_));
}

void CylinderWorldNodes::addMaterials()
{
    // Two textures per material, diffuse then specular, indexed by the Material enum. Mud reuses
    // its diffuse image as specular.
    static const char* const kTextures[kMaterials][2] = {
        {"concrete.jpg", "concrete_specular.jpg"},               // Concrete
        {"metal_wall.jpg", "metal_wall_specular.jpg"},           // Metal
        {"mud.jpg", "mud.jpg"},                                  // Mud
        {"sand.jpg", "sand_specular.jpg"},                       // Sand
        {"metal_cube_side.jpg", "metal_cube_side_specular.jpg"}, // CubeSides
    };
    geometry_ = content_.program("deferred_geometry");
    geometryNode_ = tree_.addProgram(geometry_);
    // One model of the whole cylinders mesh sits under the geometry program. Each material node
    // below it holds the sub-models drawn with that material's textures.
    Ref<Model> cylinders = addTo(*geometryNode_, makeRef<Model>(mesh_));
    for (int32_t m = 0; m < kMaterials; ++m)
        materials_[m] = addTo(*cylinders, content_.material(geometry_, {{"diffuse", kTextures[m][0]},
                                                                        {"specular", kTextures[m][1]}}));
}

Ref<SubModel> CylinderWorldNodes::itemNode(Node& parent, int32_t item, int32_t bin, int32_t mode)
{
    // The node is placed at the item's position at time zero, which is where a flash built from
    // node->transform().position will sit.
    return addTo(parent, SubModelBuilder(content_, mesh_, bin)
                             .renderMask(1)
                             .mode(mode)
                             .position(content_.positionAtZero(item))
                             .build());
}

void CylinderWorldNodes::addCylinders(Material material, int32_t first, int32_t end, int32_t bin)
{
    for (int32_t item = first; item < end; ++item) {
        // Only the cylinders include Scale in their mode, since grow drives scale y.
        Ref<SubModel> node = itemNode(*materials_[material], item, bin,
                                      TransformMode::Translate | TransformMode::Rotate | TransformMode::Scale);
        Ref<Envelope> grow = content_.channel(item, 7, 1);
        // Without a grow channel the cylinder stays in the tree, unanimated and with no flash.
        if (!grow)
            continue;
        Ref<ConcreteCylinderController> controller = makeRef<ConcreteCylinderController>(grow);
        node->addController(controller);
        // The flash begins at grow's first key and lasts kCylinderFlashBeats.
        flashes_.push_back(GroundFlash::at(node->transform().position, controller->start(), kCylinderFlashBeats));
    }
}

void CylinderWorldNodes::addWalls()
{
    for (int32_t item = Items::kWalls; item < Items::kWallsEnd; ++item) {
        Ref<SubModel> node =
            itemNode(*materials_[Metal], item, Bins::kWall, TransformMode::Translate | TransformMode::Rotate);
        Ref<Envelope> height = content_.channel(item, 1, 1);
        if (!height)
            continue;
        Ref<Wall2CylinderController> controller = makeRef<Wall2CylinderController>(height);
        node->addController(controller);
        // A wall's flash starts kWallFlashDelay after the height's first key, not when the wall
        // first shows.
        flashes_.push_back(
            GroundFlash::at(node->transform().position, controller->start() + kWallFlashDelay, kWallFlashBeats));
    }
}

void CylinderWorldNodes::addGround()
{
    for (int32_t part = 0; part < 3; ++part) {
        // Ground part k pairs item kGround+k with bin kGround+k, so items 88-90 go with bins 4-6.
        // A missing roll channel leaves that part still.
        Ref<SubModel> node = itemNode(*materials_[Sand], Items::kGround + part, Bins::kGround + part,
                                      TransformMode::Translate | TransformMode::Rotate);
        if (Ref<Envelope> roll = content_.channel(Items::kGround + part, 4))
            node->addController(makeRef<GroundCylinderController>(roll));
    }
}

void CylinderWorldNodes::addCubes()
{
    for (int32_t item = Items::kCubes; item < Items::kCubesEnd; ++item) {
        // Cubes take no starting position from the item, because their controller writes the
        // position on every update from channels 0-2.
        Ref<SubModel> node = addTo(*materials_[CubeSides], SubModelBuilder(content_, mesh_, Bins::kCube)
                                                               .renderMask(1)
                                                               .mode(TransformMode::Translate | TransformMode::Rotate)
                                                               .build());
        Ref<Envelope> channels[6];
        if (!content_.channels6(item, channels))
            continue;
        Ref<CubeCylinderController> controller = makeRef<CubeCylinderController>(channels);
        node->addController(controller);
        // There is one flash per low point of the height channel, at most kMaxLowPoints per cube.
        // The cube's position is evaluated at that beat; for example, a low key at beat 150
        // flashes where the cube is at 150, and GroundFlash::at then drops the height.
        for (float t : lowPoints(controller->channel(1))) {
            const Vector3 p(controller->channel(0).evaluate(t), controller->channel(1).evaluate(t),
                            controller->channel(2).evaluate(t));
            flashes_.push_back(GroundFlash::at(p, t, kCubeFlashBeats));
        }
    }
}

std::array<Ref<Node>, 3> CylinderWorldNodes::addCubeLights()
{
    Ref<Mesh> body = content_.mesh(CylinderWorld::kCubeLightMeshName, 1);
    Ref<Model> model = addTo(*geometryNode_, makeRef<Model>(body));
    Ref<SamplerSetNode> orange =
        addTo(*model, content_.material(geometry_, {{"diffuse", "orange.png"}, {"specular", "white.png"}}));
    std::array<Ref<Node>, 3> nodes;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t item = Items::kCubeLights + i;
        Ref<SubModel> node = addTo(*orange, SubModelBuilder(content_, body, 0)
                                                .renderMask(1)
                                                .mode(TransformMode::Translate | TransformMode::Rotate)
                                                .build());
        nodes[i] = node;
        // The point is set before the channel check, so a light without a controller still has a
        // source point, fixed at its time-zero position.
        sparkEmitter_->points[i] = content_.positionAtZero(item);
        Ref<Envelope> channels[6];
        if (!content_.channels6(item, channels))
            continue;
        Ref<CubeLightCylinderController> controller =
            makeRef<CubeLightCylinderController>(channels, sparkEmitter_.get(), i);
        cubeLights_[i] = controller.get();
        node->addController(controller);
        // The light is a child of the node, so it moves with the cube light's animation.
        Ref<CubeLight> light = makeRef<CubeLight>();
        light->setColour({1.0f, 1.0f, 1.0f});
        light->setIntensity(1.0f);
        light->setRadius(9.0f);
        node->addChild(light);
    }
    return nodes;
}

void CylinderWorldNodes::addSun()
{
    tree_.append(SunBuilder().intensity(0.0f).rotation({-2.5115929f, 0.86f, 0.0f}).build());
}

Ref<ParticleSystem> CylinderWorldNodes::addSparks()
{
    // The sparks' buffers are made only from content that is whole so far.
    if (!content_.ok())
        return nullptr;
    // The raw pointer is taken before the unique_ptr is moved into the sparks, so the emitter can
    // still be tuned after setEmitter.
    DualPointEmitter* emitter = sparkEmitter_.get();
    emitter->respawn = true;
    emitter->massBase = 1.0f;
    emitter->lifeBase = 1.0f;
    emitter->sizeBase = 0.05f;
    Ref<ParticleSystem> sparks = makeRef<ParticleSystem>();
    sparks->transform().mode = TransformMode::Translate;
    sparks->transform().position = {0.0f, 0.0f, 0.0f};
    sparks->setEmitter(std::move(sparkEmitter_));
    // The first sparks live shorter, so that they do not all die at once.
    emitter->durationBase = 0.1f;
    emitter->durationSpread = 0.1f;
    // init is the call that reads the 0.1-beat base. The values set after it are what the emitter
    // holds from then on.
    sparks->init(kSparkCount);
    emitter->durationBase = 0.2f;
    emitter->durationSpread = 0.1f;
    // The sparks leave from where the cube lights are at each step.
    for (CubeLightCylinderController* light : cubeLights_)
        if (light)
            sparks->addStepInput([light](float stepTime) { light->aimSparks(stepTime); });
    return tree_.append(sparks);
}

ParticleSprites CylinderWorldNodes::sparkSprites()
{
    Ref<Program> program = content_.program("deferred_animated_particle");
    return ParticleSprites(program,
                           content_.samplers(program, {{"normal_depth", "normal_depth"}, {"particle", "white.png"}}))
        .smoothness(1.0f);
}

} // namespace orvo::cylinderworld
