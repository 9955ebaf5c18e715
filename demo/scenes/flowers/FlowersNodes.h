#pragma once

#include "core/Ref.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "scene/Node.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"
#include "scenes/common/SceneTree.h"

#include <cstdint>

namespace orvo::flowers {

class FlowerFlashes;

// Where the scene's content is.
constexpr const char* kSceneFile = "content/scenes/flowers.lws";
constexpr const char* kFlowersMesh = "flowers-1.rmsh";
// Items of the scene file, by index: 0 is not used.
constexpr int32_t kFirstFlower = 1, kFlowers = 13; // 1-13
constexpr int32_t kFirstWorm = 14, kWorms = 28;    // 14-41
constexpr int32_t kMinItems = 43;                  // ... and the camera last
// Bins of the flowers mesh: the flower, the ground, its five glowing parts.
constexpr int32_t kFlowerBin = 0, kGroundBin = 1, kFlowersBins = 7;

// Makes the Flowers' groups of nodes from the items of "flowers.lws" and
// the bins of "flowers-1.rmsh" and hangs them in the tree. Whatever the
// content lacks is recorded in the SceneContent; the calls go on making
// what they can.
//
// The tree: under the root, "deferred_geometry" with the ground and the
// flowers and "deferred_geometry_dot3" with the worms and their lights;
// the top-level chain root, camera, sun.
class FlowersNodes {
public:
    FlowersNodes(SceneContent& content, SceneTree& tree, const corvane::Ref<corvane::Mesh>& mesh);

    void addCamera();
    // The flowers' material with the ground in it.
    void addGround();
    // Flower d (item d + 1) with its six lights; its flashes go to `flashes`.
    void addFlower(int32_t d, FlowerFlashes& flashes);
    // Worm w (item w + 14) and its light.
    void addWorm(int32_t w);
    void addSun();

private:
    corvane::Ref<corvane::SamplerSetNode> wormsNode();

    SceneContent& content_;
    SceneTree& tree_;
    corvane::Ref<corvane::Mesh> mesh_;
    corvane::Ref<corvane::SamplerSetNode> flowers_, worms_;
};

} // namespace orvo::flowers
