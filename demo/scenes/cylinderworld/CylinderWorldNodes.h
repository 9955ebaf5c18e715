#pragma once

#include "core/Ref.h"
#include "effects/Emitter.h"
#include "effects/ParticleSprites.h"
#include "effects/ParticleSystem.h"
#include "gpu/Mesh.h"
#include "scene/Drawable.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"
#include "scenes/common/SceneTree.h"
#include "scenes/cylinderworld/GroundFlash.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvo::cylinderworld {

class CubeLightCylinderController;

// Makes the Cylinder world's groups of nodes from the items of "scene2.lws"
// and the bins of "cylinders-1.rmsh" and "cubelight-1.rmsh", and hangs them
// in the tree; each cylinder, wall and cube also adds its ground flashes
// to the scene's flash list. Whatever the content lacks is recorded in the
// SceneContent; the calls go on making what they can.
//
// The tree: under the root, "deferred_geometry" with the cylinders' model
// (materials concrete, metal, mud, sand, cube sides) and the cube lights'
// model; the top-level chain root, camera, sun, sparks.
class CylinderWorldNodes {
public:
    enum Material : int32_t { Concrete, Metal, Mud, Sand, CubeSides, kMaterials };

    CylinderWorldNodes(SceneContent& content, SceneTree& tree, const corvane::Ref<corvane::Mesh>& mesh,
                       std::vector<GroundFlash>& flashes);
    ~CylinderWorldNodes();

    // The camera over the last item.
    void addCamera();
    // The cylinders' model with its five materials, empty.
    void addMaterials();
    // Items first..end-1: cylinders of `bin` that rise out of the ground,
    // in `material`, each with its flash.
    void addCylinders(Material material, int32_t first, int32_t end, int32_t bin);
    // Items 39-53: the walls, with their flashes.
    void addWalls();
    // Items 88-90: the ground's three parts.
    void addGround();
    // Items 91-96: the tumbling cubes, with a flash where each lands.
    void addCubes();
    // Items 85-87: the cube lights, each carrying its light; returns their
    // nodes.
    std::array<corvane::Ref<corvane::Node>, 3> addCubeLights();
    // The sun: the shadow map's light, dark.
    void addSun();
    // The sparks that trail the cube lights (after addCubeLights), drawn by
    // the scene with sparkSprites(); none once the content has a fault.
    corvane::Ref<ParticleSystem> addSparks();
    ParticleSprites sparkSprites();

private:
    corvane::Ref<corvane::SubModel> itemNode(corvane::Node& parent, int32_t item, int32_t bin, int32_t mode);

    SceneContent& content_;
    SceneTree& tree_;
    corvane::Ref<corvane::Mesh> mesh_;
    std::vector<GroundFlash>& flashes_;
    corvane::Ref<corvane::Program> geometry_;
    corvane::Ref<corvane::ProgramNode> geometryNode_;
    corvane::Ref<corvane::SamplerSetNode> materials_[kMaterials];
    // The sparks' emitter, made with the cube lights that aim it and handed
    // to the sparks.
    std::unique_ptr<DualPointEmitter> sparkEmitter_;
    CubeLightCylinderController* cubeLights_[3] = {}; // held by the cube lights' nodes
};

} // namespace orvo::cylinderworld
