/*
 * Builds the cube stormer's groups of nodes from scene-file items and mesh bins and hangs them in
 * the SceneTree. addMachine must run first, because it sets geometry_ and solids_, which
 * addMaterial, addRoom, addCube and addWorms read. Animated parts are SubModels driven by their
 * item's channels, and fixed parts are plain SubModels of a bin. A layer mismatch ends the arm
 * loop and missing worm channels end the worm loop; whatever was built before the stop stays in
 * the tree.
 */
#include "scenes/cubestormer/CubeStormerNodes.h"

#include "effects/PathWorm.h"
#include "scene/Light.h"
#include "scenes/common/CameraBuilder.h"
#include "scenes/common/LightBuilders.h"
#include "scenes/common/SubModelBuilder.h"
#include "scenes/cubestormer/CubeStormerControllers.h"
#include "scenes/cubestormer/Cues.h"

#include <cmath>
#include <string>

namespace orvo::cubestormer {

using namespace corvane;

namespace {

// A worm of length 3 whose head follows its path from the path's first to
// its last key (both shown), hidden before and after.
const PathWormStyle kWorm = PathWormStyle().radius(0.15f).length(3.0f);

constexpr int32_t kBurstParticles = 1024;

} // namespace

// The three meshes are fetched once here and shared by every add call.
CubeStormerNodes::CubeStormerNodes(SceneContent& content, SceneTree& tree)
    : content_(content), tree_(tree), machineMesh_(content.mesh("cubestormer-1.rmsh", 9)),
      roomMesh_(content.mesh("outro-1.rmsh", 2)), cubeMesh_(content.mesh("metal_cube-1.rmsh", 1))
{
}

void CubeStormerNodes::addCamera()
{
    tree_.append(CameraBuilder().nearPlane(1.0f).farPlane(256.0f).build<CubeStormerCamera>(content_));
}

void CubeStormerNodes::addAmbientLight()
{
    Ref<AmbientLight> light = tree_.append(makeRef<AmbientLight>());
    light->setColour(Vector3(1.0f, 1.0f, 1.0f));
    light->setIntensity(0.1f);
}

void CubeStormerNodes::addPulsingRow(const PulsingRow& row)
{
    // The range includes lastItem, and n counts from 0. With firstItem 100, item 103 has n 3, so
    // it gets oddColour and phase 3 × phaseStep.
    for (int32_t item = row.firstItem; item <= row.lastItem; ++item) {
        const int32_t n = item - row.firstItem;
        const Vector3 colour = n % 2 == 0 ? Vector3(1.0f, 1.0f, 1.0f) : row.oddColour;
        Ref<PointLight> light = tree_.append(PointLightBuilder()
                                                 .colour(colour)
                                                 .intensity(2.0f)
                                                 .radius(row.radius)
                                                 .position(Vector3(content_.valueAtZero(item, 0),
                                                                   content_.valueAtZero(item, 1),
                                                                   row.zScale * content_.valueAtZero(item, 2) + row.zOffset))
                                                 .build());
        light->addController(makeRef<CubeStormerLightController>(static_cast<float>(n) * row.phaseStep, row.frequency));
        // The dark controller is added after the pulsing one so that its zero wins. With the
        // default INT32_MAX, no item qualifies.
        if (item >= row.firstDarkItem)
            light->addController(makeRef<CubeStormerDarkLightController>(row.darkUntil));
    }
}

void CubeStormerNodes::addSteadyLights()
{
    for (int32_t k = 0; k < 4; ++k) {
        // The angles are 45°, 135°, 225° and 315° in radians. For k 0 this gives (4 sin 45°, 4 cos
        // 45°, 0), about (2.83, 2.83, 0).
        const float a = static_cast<float>(90 * k + 45) * 0.017453292f;
        tree_.append(PointLightBuilder().radius(4.0f).position({4.0f * std::sin(a), 4.0f * std::cos(a), 0.0f}).build());
    }
}

Ref<SamplerSetNode> CubeStormerNodes::addMaterial(Node& model, const char* diffuse, const char* specular)
{
    // The material is made for geometry_, which is set in addMachine.
    return addTo(model, content_.material(geometry_, {{"diffuse", diffuse}, {"specular", specular}}));
}

void CubeStormerNodes::addFixedBins(Node& parent, const Ref<Mesh>& mesh, std::initializer_list<int32_t> bins)
{
    for (int32_t bin : bins)
        parent.addChild(SubModelBuilder(content_, mesh, bin).build());
}

void CubeStormerNodes::addMachine()
{
    geometry_ = content_.program("deferred_geometry");
    solids_ = tree_.addProgram(geometry_);
    Ref<Model> machine = addTo(*solids_, makeRef<Model>(machineMesh_));
    Ref<SamplerSetNode> armMetal = addMaterial(*machine, "brushed_metal.jpg", "brushed_metal.jpg");
    for (int32_t m = 0; m < kArmCount; ++m) {
        // Arm m takes items first … first + 6: the base, then chain A from first + 1 and chain B
        // from first + 4. For m 1 that is base 34 and chains 35-37 and 38-40.
        const int32_t first = kFirstArmItem + kItemsPerArm * m;
        if (!expectLayer(first, 1, "an arm's base"))
            break;
        Ref<SubModel> base = animated(machineMesh_, 0, first, false);
        Ref<Node> chainA = chain(first + 1);
        // Chain B is tried only when chain A succeeded, so a failed chain A records one fault, not
        // two.
        Ref<Node> chainB = chainA ? chain(first + 4) : nullptr;
        // A failed arm's base is dropped and the later arms are skipped, but the frame and
        // platform bins below are still added.
        if (!chainA || !chainB)
            break;
        base->addChild(chainA);
        base->addChild(chainB);
        armMetal->addChild(base);
    }
    addFixedBins(*addMaterial(*machine, "blue_rusted_metal.jpg", "blue_rusted_metal_specular.jpg"), machineMesh_, {4, 5});
    addFixedBins(*addMaterial(*machine, "sand.jpg", "sand_specular.jpg"), machineMesh_, {6, 7});
}

Ref<Node> CubeStormerNodes::addRoom()
{
    Ref<Model> room = addTo(*solids_, makeRef<Model>(roomMesh_));
    room->transform().mode = TransformMode::Scale;
    room->transform().scale = Vector3(0.072f, 0.072f, 0.072f);
    room->addController(makeRef<CubeStormerChaosRoomController>(kRoomAppears));
    addFixedBins(*addMaterial(*room, "cobbles.jpg", "cobbles_specular.jpg"), roomMesh_, {0});
    addFixedBins(*addMaterial(*room, "flagstones.jpg", "flagstones_specular.jpg"), roomMesh_, {1});
    return room;
}

void CubeStormerNodes::addCube()
{
    Ref<Model> cube = addTo(*solids_, makeRef<Model>(cubeMesh_));
    Ref<SamplerSetNode> metal = addMaterial(*cube, "metal_cube_side.jpg", "metal_cube_side_specular.jpg");
    for (int32_t item = 0; item < kCubeCount; ++item)
        metal->addChild(animated(cubeMesh_, 0, item, true));
}

void CubeStormerNodes::addWorms()
{
    // The worms get a program node of their own, with a material that adds a bump map.
    Ref<SamplerSetNode> reptile = addTo(
        *tree_.addProgram(geometry_),
        content_.material(geometry_, {{"diffuse", "reptile.jpg"}, {"bumpmap", "reptile_dot3.jpg"}, {"specular", "white.png"}}));
    for (int32_t item = kFirstWormItem; item < kFirstWormItem + kWormCount; ++item) {
        Ref<Envelope> channels[6];
        // A worm lacking channels, or any of its path's x, y or z, ends the loop and keeps the
        // worms already made.
        if (!content_.channels6(item, channels))
            return;
        EnvelopePath path = content_.path(item, 1, true);
        if (!path.x || !path.y || !path.z)
            return;
        Ref<PathWorm> worm = addTo(*reptile, makeRef<PathWorm>(path, kWorm));
        Ref<PointLight> light = addTo(*worm, PointLightBuilder().colour({1.0f, 0.8f, 0.6f}).radius(2.0f).build());
        // The light's controller sets its position each beat from the same item's X, Y and Z
        // channels.
        light->addController(makeRef<CubeStormerWormLightController>(channels));
    }
}

void CubeStormerNodes::addMirror()
{
    Ref<Program> cubeMap = content_.program("deferred_geometry_cubemap");
    Ref<Model> mirror = addTo(*tree_.addProgram(cubeMap), makeRef<Model>(machineMesh_));
    // Only bin 8 of the machine mesh is drawn with the cube-map program.
    addFixedBins(*addTo(*mirror, content_.material(cubeMap, {{"cubemap", "NightPath_256_cubemap.dds"}})), machineMesh_,
                 {8});
}

Ref<CubeStormerParticleSystem> CubeStormerNodes::addBursts()
{
    Ref<CubeStormerParticleSystem> bursts = makeRef<CubeStormerParticleSystem>();
    bursts->init(kBurstParticles);
    tree_.root()->addChild(bursts);
    return bursts;
}

Ref<SubModel> CubeStormerNodes::animated(const Ref<Mesh>& mesh, int32_t bin, int32_t item, bool withPivot)
{
    SubModelBuilder make(content_, mesh, bin);
    make.renderMask(1).mode(TransformMode::Translate | TransformMode::Rotate);
    const LwsItem* it = content_.item(item);
    // The pivot is set only when the item exists and its pivot is not all zero. Cubes ask for it;
    // arm bases do not.
    if (withPivot && it && (it->pivot.x != 0.0f || it->pivot.y != 0.0f || it->pivot.z != 0.0f))
        make.pivot(it->pivot);
    Ref<SubModel> part = make.build();
    Ref<Envelope> channels[6];
    // The result is ignored: channels that could not be read stay null, and the controller reads
    // them as 0.
    content_.channels6(item, channels);
    part->addController(makeRef<CubeStormerAnimationController>(channels));
    return part;
}

Ref<Node> CubeStormerNodes::chain(int32_t first)
{
    Ref<Node> head, last;
    for (int32_t j = 0; j < 3; ++j) {
        const int32_t layer = 2 + j;
        if (!expectLayer(first + j, layer, "an arm's chain part"))
            return nullptr;
        // The bin is layer − 1, so layers 2, 3 and 4 use bins 1, 2 and 3, just as the base's layer
        // 1 uses bin 0.
        Ref<SubModel> part = animated(machineMesh_, layer - 1, first + j, true);
        if (last)
            last->addChild(part);
        else
            head = part;
        last = part;
    }
    // The lamp at the chain's end.
    last->addChild(
        PointLightBuilder().colour({0.6f, 0.8f, 1.0f}).intensity(2.0f).radius(2.0f).position({-1.0f, 1.8f, 0.0f}).build());
    return head;
}

bool CubeStormerNodes::expectLayer(int32_t item, int32_t layer, const char* what)
{
    const int32_t found = content_.layer(item);
    // Once content_.ok() is false, a mismatch only returns false and adds no further message.
    if (found == layer || !content_.ok())
        return found == layer;
    const LwsItem* it = content_.item(item);
    // For example, item 30 found at layer 3 yields "…: item 30 (name) is layer 3, an arm's chain
    // part must be layer 2".
    content_.fault(content_.scenePath() + ": item " + std::to_string(item) + " (" + (it ? it->name : "") + ") is "
        + (found < 0 ? "not an object layer" : "layer " + std::to_string(found)) + ", " + what + " must be layer "
        + std::to_string(layer));
    return false;
}

} // namespace orvo::cubestormer
