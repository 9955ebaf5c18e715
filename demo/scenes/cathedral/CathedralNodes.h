#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "scene/Node.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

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

// Builds the Cathedral's tree node by node, in the order the scene file's
// items come, checking every item, channel, mesh, program and texture
// through the scene content (the first thing missing is recorded there;
// the nodes built meanwhile are simply not used).
//
// The tree: root G whose only child is the "deferred_geometry" program
// node (the chains' model, then the cathedral's with its materials); the
// top-level chain G, camera, ambient light, the 89 fixed lights, the
// twelve mud streams, the four cube swarms and the 96 path lights.
class CathedralNodes {
public:
    explicit CathedralNodes(SceneContent& content);

    const corvane::Ref<corvane::Group>& root() const { return root_; }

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

    // Registry lookups, recorded as faults when absent.
    corvane::Ref<corvane::Program> program(const char* name) { return content_.program(name); }
    corvane::Ref<corvane::Texture> texture(const char* name) { return content_.texture(name); }
    corvane::Ref<corvane::SamplerSet> samplers(const corvane::Ref<corvane::Program>& program,
                                               std::initializer_list<std::pair<const char*, const char*>> bindings)
    {
        return content_.samplers(program, bindings);
    }

private:
    void appendTopLevel(const corvane::Ref<corvane::Node>& node);
    // The position channels of a path item, converted to beats once and
    // shared by its stream, worm, swarm and lights.
    const EnvelopePath& path(int32_t item);
    corvane::Ref<corvane::SamplerSetNode> material(const corvane::Ref<corvane::Node>& parent, const char* diffuse,
                                                   const char* specular);
    void addBins(const corvane::Ref<corvane::Node>& parent, std::initializer_list<int32_t> bins, int32_t renderMask);

    SceneContent& content_;
    corvane::Ref<corvane::Group> root_;
    corvane::Node* lastTopLevel_;
    corvane::Ref<corvane::Program> geometry_, particles_;
    corvane::Ref<corvane::ProgramNode> programNode_;
    corvane::Ref<corvane::SamplerSetNode> chainsMaterial_;
    corvane::Ref<corvane::Mesh> katedral_, chains_;
    EnvelopePath paths_[kPaths];
};

} // namespace orvo::cathedral
