#pragma once

#include "core/Matrix4.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "scene/Node.h"

#include <cstdint>

namespace corvane {

class StateSet;

// Owns a tree of nodes and walks it: the update walk animates every node
// once per frame; the render walk pushes and pops state nodes and draws
// the visible drawables, optionally only those of a render mask. The top
// level is the chain root, root.nextSibling, …; by convention the camera
// is root.nextSibling.
class Scene : public Object {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void setRoot(const Ref<Node>& root) { root_ = root; }
    const Ref<Node>& root() const { return root_; }

    // Sets the time and runs updateNode on every node, visible or not,
    // each parent before its children.
    void update(float time);

    // Walks the tree from the root: a hidden node is skipped with its
    // subtree; a state node is pushed, its children walked, then popped; a
    // drawable is drawn with view × its world matrix as model-view when mask
    // is 0 or shares a bit with the node's render mask. The state set's
    // device does the drawing; without a device nothing is walked. The state
    // set is used during the walk only.
    virtual void render(const Matrix4& view, StateSet& stateSet, int32_t mask);

    const Matrix4& view() const { return view_; }
    // The model-view matrix of the drawable drawn last.
    const Matrix4& modelView() const { return modelView_; }
    float time() const { return time_; }
    int32_t renderMask() const { return renderMask_; }

private:
    void updateChain(Node* node);
    void renderChain(Node* node);

    Ref<Node> root_;
    Matrix4 view_;
    Matrix4 modelView_;
    StateSet* stateSet_ = nullptr;
    float time_ = 0.0f;
    int32_t renderMask_ = 0;
};

} // namespace corvane
