#pragma once

#include "core/Ref.h"
#include "core/Vector3.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "scene/Drawable.h"
#include "scene/Node.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"
#include "scenes/common/SceneTree.h"
#include "scenes/cubestormer/CubeStormerParticles.h"

#include <cstdint>
#include <initializer_list>

namespace orvo::cubestormer {

// One row of pulsing lights: the items it reads and how its lights look.
struct PulsingRow {
    int32_t firstItem, lastItem;
    corvane::Vector3 oddColour; // even lights are white
    float radius;
    float zScale, zOffset; // light z = zScale * item z + zOffset
    float phaseStep;       // phase = n * phaseStep
    float frequency;
    // Lights of the items from firstDarkItem on stay dark up to and
    // including the beat darkUntil (the hall's ring, until the hall is
    // there); none when firstDarkItem lies past the row.
    int32_t firstDarkItem = INT32_MAX;
    float darkUntil = 0.0f;
};

// Makes the cube stormer's groups of nodes from the items of "rubiks.lws"
// and the bins of "cubestormer-1.rmsh", "outro-1.rmsh" and
// "metal_cube-1.rmsh", and hangs them in the tree. Whatever the content
// lacks is recorded in the SceneContent; the calls go on making what they
// can.
//
// The tree: under the root, "deferred_geometry" with the machine (arms,
// frame, platform), the room and the cube; "deferred_geometry" again with
// the worms; "deferred_geometry_cubemap" with the mirror-like part of the
// machine; the star bursts. The top-level chain: root, camera, ambient
// light, the rows of pulsing lights, four steady lights.
class CubeStormerNodes {
public:
    // Items of rubiks.lws.
    static constexpr int32_t kCubeCount = 26;
    static constexpr int32_t kFirstArmItem = 27;
    static constexpr int32_t kItemsPerArm = 7;
    static constexpr int32_t kArmCount = 4;
    static constexpr int32_t kFirstWormItem = 57;
    static constexpr int32_t kWormCount = 10;
    static constexpr int32_t kMinItems = 357;

    CubeStormerNodes(SceneContent& content, SceneTree& tree);

    // The camera on the last item.
    void addCamera();
    // White, at a tenth.
    void addAmbientLight();
    // The row's pulsing lights.
    void addPulsingRow(const PulsingRow& row);
    // Four steady lights on the circle of radius 4 around the z axis.
    void addSteadyLights();
    // The machine: the four arms (items 27-54), frame and platform. A wrong
    // layer is recorded.
    void addMachine();
    // The room that appears around everything; returned for inspection.
    corvane::Ref<corvane::Node> addRoom();
    // The 26 small cubes (items 0-25).
    void addCube();
    // The ten worms (items 57-66), each carrying its light.
    void addWorms();
    // The mirror-like part of the machine.
    void addMirror();
    // The star bursts, drawn into the light buffer by the scene.
    corvane::Ref<CubeStormerParticleSystem> addBursts();

private:
    corvane::Ref<corvane::SamplerSetNode> addMaterial(corvane::Node& model, const char* diffuse,
                                                      const char* specular);
    // SubModels of fixed bins (world coordinates) under `parent`.
    void addFixedBins(corvane::Node& parent, const corvane::Ref<corvane::Mesh>& mesh,
                      std::initializer_list<int32_t> bins);
    // A SubModel of `bin` animated by the item's channels 0-5; with
    // withPivot the item's pivot is used when it is not zero.
    corvane::Ref<corvane::SubModel> animated(const corvane::Ref<corvane::Mesh>& mesh, int32_t bin, int32_t item,
                                             bool withPivot);
    // A chain of three parts (items first … first + 2, layers 2, 3, 4) with
    // the lamp under its last part; returns the first part.
    corvane::Ref<corvane::Node> chain(int32_t first);
    bool expectLayer(int32_t item, int32_t layer, const char* what);

    SceneContent& content_;
    SceneTree& tree_;
    corvane::Ref<corvane::Mesh> machineMesh_, roomMesh_, cubeMesh_;
    corvane::Ref<corvane::Program> geometry_;
    corvane::Ref<corvane::ProgramNode> solids_;
};

} // namespace orvo::cubestormer
