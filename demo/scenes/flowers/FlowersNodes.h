#pragma once

#include "core/Ref.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "scene/Node.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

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

// Builds the Flowers' tree node by node, in the order of the scene file's
// items, checking every item, channel, mesh, program and texture through
// the scene content (the first thing missing is recorded there).
//
// The tree: root G with two program nodes as children, the flowers and
// ground under "deferred_geometry", the worms and their lights under
// "deferred_geometry_dot3"; the top-level chain G, camera, sun.
class FlowersNodes {
public:
    explicit FlowersNodes(SceneContent& content);

    const corvane::Ref<corvane::Group>& root() const { return root_; }

    void addCamera();
    // The flowers' material with the ground in it.
    void addGround();
    // Flower d (item d + 1) with its six lights; its flashes go to `flashes`.
    void addFlower(int32_t d, FlowerFlashes& flashes);
    // Worm w (item w + 14) and its light.
    void addWorm(int32_t w);
    void addSun();

    // Registry lookups, recorded as faults when absent.
    corvane::Ref<corvane::Program> program(const char* name) { return content_.program(name); }
    corvane::Ref<corvane::Texture> texture(const char* name) { return content_.texture(name); }
    corvane::Ref<corvane::SamplerSet> samplers(const corvane::Ref<corvane::Program>& program,
                                               std::initializer_list<std::pair<const char*, const char*>> bindings)
    {
        return content_.samplers(program, bindings);
    }

private:
    corvane::Ref<corvane::SamplerSetNode> wormsNode();

    SceneContent& content_;
    corvane::Ref<corvane::Group> root_;
    corvane::Node* lastTopLevel_;
    corvane::Ref<corvane::Mesh> mesh_;
    corvane::Ref<corvane::SamplerSetNode> flowers_, worms_;
};

} // namespace orvo::flowers
