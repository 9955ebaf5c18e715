#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "scenes/common/SceneContent.h"
#include "scenes/common/SceneTree.h"

#include <cstdint>

namespace orvo::outro {

// Makes the Outro's groups of nodes from the items of "outro.lws" and the
// bins of "outro-1.rmsh" and hangs them in the tree. Whatever the content
// lacks is recorded in the SceneContent; the calls go on making what they
// can, but the swarms, streams and worms (which make buffers on the GPU)
// only from content that is whole so far.
//
// The tree: under the root, "deferred_geometry" (the grounds, and the
// streams under the flagstones), "deferred_geometry_dot3" (the worms),
// "deferred_geometry_cubemap" (the mirrored object) and
// "deferred_geometry_triangle_spline" (the spline shapes); the top-level
// chain root, camera, ambient light, the flickering lights, the swarms,
// the path lights.
class OutroNodes {
public:
    static constexpr int32_t kPathItems[2] = {5, 6};
    static constexpr int32_t kFirstFlickerItem = 7;
    static constexpr int32_t kFlickerCount = 13;
    static constexpr int32_t kPathLightCount = 48;

    // Reads the two paths (items 5, 6) in beats.
    OutroNodes(SceneContent& content, SceneTree& tree, const corvane::Ref<corvane::Mesh>& mesh);

    void addCamera();
    void addAmbientLight();
    // Items 7-19: the flickering lights, warm and cool in turn.
    void addFlickeringLights();
    // The swarms of mud cubes circling each path.
    void addSwarms();
    // 48 lights along each path, half a unit above it, circling it.
    void addPathLights();
    // Bins 0, 1: cobbles and flagstones; a stream of mud particles along
    // each path, drawn with the flagstones.
    void addGrounds();
    // A reptile-skinned worm on each path.
    void addWorms();
    // Bin 6: the object that mirrors the night sky.
    void addMirroredObject();
    // Bins 4, 5, 2, 3: the shapes that grow out of the ground.
    void addSplineShapes();

private:
    // The swarms' and streams' program and material.
    void lookUpMud();

    SceneContent& content_;
    SceneTree& tree_;
    corvane::Ref<corvane::Mesh> mesh_;
    EnvelopePath paths_[2];
    corvane::Ref<corvane::Program> extrude_;
    corvane::Ref<corvane::SamplerSet> mud_;
};

} // namespace orvo::outro
