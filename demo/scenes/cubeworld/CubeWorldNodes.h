#pragma once

#include "core/Ref.h"
#include "effects/ParticleSprites.h"
#include "effects/ParticleSystem.h"
#include "gpu/Mesh.h"
#include "scene/Drawable.h"
#include "scene/Light.h"
#include "scenes/common/SceneContent.h"
#include "scenes/common/SceneTree.h"

namespace orvo::cubeworld {

// Makes the Cube world's groups of nodes from the items of "cubes.lws" and
// the bins of "metal_cube-1.rmsh", each node with its mode, render mask and
// controller, and hangs them in the tree. Whatever the content lacks is
// recorded in the SceneContent (the tree's finish reports it); the calls
// still make nodes, so that the build reads through to its end.
//
// The tree: under the root, "deferred_geometry" with the model's materials
// (cubes, plates, sand, crosses, flower, mountains) and
// "deferred_geometry_dual" with the road; the top-level chain root, camera,
// sun, clouds.
class CubeWorldNodes {
public:
    CubeWorldNodes(SceneContent& content, SceneTree& tree, const corvane::Ref<corvane::Mesh>& mesh);

    // The camera over channels 0-5 of the last item.
    void addCamera();
    // Items 0-114: the cubes, plates, ground, crosses, flower and mountains.
    void addField();
    // The road: four copies of one generated ribbon, two-sided.
    void addRoad();
    // The low sun that casts the scene's shadows.
    corvane::Ref<corvane::DirectionalLight> addSun();
    // The cloud sprites, drawn by the scene over the finished picture with
    // cloudSprites().
    corvane::Ref<ParticleSystem> addClouds();
    ParticleSprites cloudSprites();

    static constexpr int kFirstCube = 0, kCubeCount = 26, kUnlitCube = 25;
    static constexpr int kFirstPlate = 26, kPlateCount = 50;
    static constexpr int kFirstCross = 76, kCrossCount = 15;
    static constexpr int kFirstStem = 91, kFirstPetal = 99, kFlowerSegments = 8;
    static constexpr int kFirstFlowerPart = 109, kFlowerPartCount = 6;
    static constexpr int kMinItems = 116;

    // Bins of "metal_cube-1.rmsh".
    enum Bin { kCube = 0, kGround = 1, kPlate = 2, kCross = 3, kStem = 5, kPetal = 6, kMountains = 7,
               kFirstPartBin = 8, kBinCount = 14 };

private:
    // A material of the field: "diffuse" and "specular".
    corvane::Ref<corvane::SamplerSetNode> material(const char* diffuse, const char* specular);
    // Item 0-25: bin 0, turned about the item's pivot when it has one.
    corvane::Ref<corvane::SubModel> cube(int item);
    // Items 26-75: bin 2, moved and scaled.
    corvane::Ref<corvane::SubModel> plate(int item);
    // Items 76-90: bin 3, moved and scaled while the crosses are shown.
    corvane::Ref<corvane::SubModel> cross(int item);
    // The flower from items 91-98 (stem), 99-106 (petals) and 109-114
    // (parts on petals 1-6): the stem segments form a chain, each the
    // first child of the one before; petal j hangs below segment j and
    // part j below petal j. Returns segment 0.
    corvane::Ref<corvane::SubModel> flower();
    // A bin drawn where the mesh puts it (ground, mountains); no shadow.
    corvane::Ref<corvane::SubModel> still(int bin);
    // Gives the node a controller of that type over six channels of the
    // item, in the given order.
    template <class ControllerType>
    void control(corvane::Node& node, int item, const int (&which)[6]);

    SceneContent& content_;
    SceneTree& tree_;
    corvane::Ref<corvane::Mesh> mesh_;
    corvane::Ref<corvane::Program> geometry_;
};

} // namespace orvo::cubeworld
