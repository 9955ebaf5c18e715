#pragma once

#include "core/Ref.h"
#include "gpu/Program.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"

namespace orvo {

// The tree a scene's buildScene puts together, and the one way to end the
// build. The tree's top level is a chain: the root Group, then the camera,
// then lights and particle systems, in the order they are appended; under
// the root hang the scene's program branches (a ProgramNode each, its
// Model, materials and SubModels below it).
//
//     SceneTree tree;
//     tree.append(CameraBuilder().fieldOfView(55.0f).build<Camera>(content));
//     Ref<ProgramNode> geometry = tree.addProgram(content.program("deferred_geometry"));
//     ...
//     return tree.finish(content);
//
// Nothing links back up the chain or to the root with a count, so a tree
// given up half-built (a fault, an early return) frees itself.
class SceneTree {
public:
    SceneTree();

    const corvane::Ref<corvane::Group>& root() const { return root_; }

    // Appends `node` to the top-level chain (after the root and whatever
    // was appended before) and returns it.
    template <class T>
    corvane::Ref<T> append(corvane::Ref<T> node)
    {
        appendNode(node);
        return node;
    }
    // A ProgramNode for `program`, as the root's last child.
    corvane::Ref<corvane::ProgramNode> addProgram(const corvane::Ref<corvane::Program>& program);

    // Ends the build. With every piece of content found: the scene over the
    // tree. Otherwise none, and the content's fault printed as one line on
    // standard error (loading then stops with a non-zero exit).
    corvane::Ref<corvane::Scene> finish(const SceneContent& content) const;

private:
    void appendNode(const corvane::Ref<corvane::Node>& node);

    corvane::Ref<corvane::Group> root_;
    corvane::Node* last_; // the end of the top-level chain
};

// Adds `child` as the last child of `parent` and returns it, so that a
// branch reads from the top down:
//     Ref<Model> model = addTo(*geometry, makeRef<Model>(mesh));
//     Ref<SamplerSetNode> sand = addTo(*model, content.material(...));
template <class T>
corvane::Ref<T> addTo(corvane::Node& parent, corvane::Ref<T> child)
{
    parent.addChild(child);
    return child;
}

} // namespace orvo
