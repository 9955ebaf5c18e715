#pragma once

#include "core/Ref.h"
#include "core/Vector3.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

// The pieces of the cube stormer's tree, made from its scene file and
// meshes. Every piece records what is missing in the SceneContent it reads
// from, so the scene checks content.ok() once at the end.

namespace orvo {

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

// The top-level chain of a tree: root, camera, lights… in the order they
// are appended.
class TopLevelChain {
public:
    explicit TopLevelChain(const corvane::Ref<corvane::Node>& root) : last_(root) { }
    void append(const corvane::Ref<corvane::Node>& node);

private:
    corvane::Ref<corvane::Node> last_;
};

class CubeStormerBuilder {
public:
    // Items of rubiks.lws.
    static constexpr int32_t kCubeCount = 26;
    static constexpr int32_t kFirstArmItem = 27;
    static constexpr int32_t kItemsPerArm = 7;
    static constexpr int32_t kArmCount = 4;
    static constexpr int32_t kFirstWormItem = 57;
    static constexpr int32_t kWormCount = 10;

    explicit CubeStormerBuilder(SceneContent& content);

    // The program of the name, or null (recorded).
    corvane::Ref<corvane::Program> program(const char* name);
    // A texture set for `program` from (sampler, texture) pairs; a sampler
    // the program lacks is left out, a texture that is not loaded is
    // recorded.
    corvane::Ref<corvane::SamplerSetNode> materials(const corvane::Ref<corvane::Program>& program,
        std::initializer_list<std::pair<const char*, const char*>> samplers);

    // The camera on the last item.
    corvane::Ref<corvane::Camera> camera();
    // Appends the row's pulsing lights to the chain.
    void pulsingRow(TopLevelChain& chain, const PulsingRow& row);
    // White, at a tenth.
    static corvane::Ref<corvane::AmbientLight> ambientLight();
    // Steady light k (0 to 3) on the circle of radius 4 around the z axis.
    static corvane::Ref<corvane::PointLight> steadyLight(int32_t k);

    // The four arms of the machine, whose meshes the machine's Model binds:
    // the arm bases as children of `parent`. A wrong layer is recorded.
    void arms(corvane::Node& parent, const corvane::Mesh& machine);
    // SubModels of fixed bins (world coordinates) under `parent`.
    static void fixedBins(corvane::Node& parent, const corvane::Mesh& mesh, std::initializer_list<int32_t> bins);
    // The 26 small cubes under `parent`.
    void cubes(corvane::Node& parent, const corvane::Mesh& cube);
    // The ten worms, each carrying its light, under `parent`.
    void worms(corvane::Node& parent);

private:
    // A SubModel of `bin` animated by the item's channels 0-5; with
    // withPivot the item's pivot is used when it is not zero.
    corvane::Ref<corvane::SubModel> animated(const corvane::Mesh& mesh, int32_t bin, int32_t item, bool withPivot);
    // A chain of three parts (items first … first + 2, layers 2, 3, 4) with
    // the lamp under its last part; returns the first part.
    corvane::Ref<corvane::Node> chain(const corvane::Mesh& machine, int32_t first);
    bool expectLayer(int32_t item, int32_t layer, const char* what);

    SceneContent& content_;
};

} // namespace orvo
