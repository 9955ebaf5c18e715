#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "scene/Node.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"
#include "scenes/common/SceneTree.h"

#include <cstdint>
#include <initializer_list>

namespace orvo::cathedral {

// Where the scene's content is.
constexpr const char* kSceneFile = "content/scenes/katedral.lws";
constexpr const char* kKatedralMesh = "katedral-1.rmsh";
constexpr const char* kChainsMesh = "chains-1.rmsh";
// Items of the scene file, by index: 0-3, 16 and 17 are not used.
constexpr int32_t kFirstPath = 4, kPaths = 12;       // 4-15: worms and streams
constexpr int32_t kFirstSwarm = 12, kSwarms = 4;     // 12-15: also swarms, path lights
constexpr int32_t kFirstLink = 18, kChains = 6;      // 18-101: 14 links a chain
constexpr int32_t kMinItems = 103;                   // ... and the camera last
constexpr int32_t kLightsPerPath = 24;
// Bins of the cathedral mesh.
constexpr int32_t kKatedralBins = 13;
constexpr int32_t kGrassBin = 8, kLightPoolBin = 10, kWindowBin = 11, kMountainBin = 12;
constexpr int32_t kChainsBins = 2;

// Makes the Cathedral's groups of nodes from the items of "katedral.lws"
// and its meshes, in the order the scene file's items come, and hangs them
// in the tree. Whatever the content lacks is recorded in the SceneContent;
// the calls go on making what they can.
//
// The tree: under the root the "deferred_geometry" program node (the
// chains' model, then the cathedral's with its materials); the top-level
// chain root, camera, ambient light, the 89 fixed lights, the twelve mud
// streams, the four cube swarms and the 96 path lights.
class CathedralNodes {
public:
    CathedralNodes(SceneContent& content, SceneTree& tree);

    void addCamera();
    void addAmbientLight();
    void addFixedLights();
    void addStream(int32_t item);
    void addSwarm(int32_t item);
    void addPathLights(int32_t item);
    void addChain(int32_t c, float releaseTime);
    // The cathedral's model and its materials, with the worms (items 4-15)
    // and the grass in theirs.
    void addCathedral();

private:
    // The position channels of a path item, converted to beats once and
    // shared by its stream, worm, swarm and lights.
    const EnvelopePath& path(int32_t item);
    corvane::Ref<corvane::SamplerSetNode> material(const corvane::Ref<corvane::Node>& parent, const char* diffuse,
                                                   const char* specular);
    void addBins(const corvane::Ref<corvane::Node>& parent, std::initializer_list<int32_t> bins, int32_t renderMask);

    SceneContent& content_;
    SceneTree& tree_;
    corvane::Ref<corvane::Program> geometry_, particles_;
    corvane::Ref<corvane::ProgramNode> programNode_;
    corvane::Ref<corvane::SamplerSetNode> chainsMaterial_;
    corvane::Ref<corvane::Mesh> katedral_, chains_;
    EnvelopePath paths_[kPaths];
};

} // namespace orvo::cathedral
