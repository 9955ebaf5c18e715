/*
 * Walks the scene graph from the root, visiting each node and then its children, once to update
 * and once to render. Rendering keeps the current view, mask and state set in members for the
 * recursive walk. A state node is pushed before its subtree and popped after it, so it applies
 * only to that subtree. Each drawable is given view × world as its model-view matrix before it
 * draws.
 */
#include "scene/Scene.h"

#include "scene/Drawable.h"
#include "scene/State.h"
#include "scene/StateSet.h"

namespace corvane {

void Scene::update(float time)
{
    time_ = time;
    updateChain(root_.get());
}

void Scene::updateChain(Node* node)
{
    // Siblings are handled by the loop and children by recursion, so stack depth follows tree
    // depth only.
    for (; node; node = node->nextSibling().get()) {
        node->updateNode(time_);
        updateChain(node->firstChild().get());
    }
}

void Scene::render(const Matrix4& view, StateSet& stateSet, int32_t mask)
{
    view_ = view;
    renderMask_ = mask;
    // Without a device nothing is drawn, but the view and mask are still recorded.
    if (!stateSet.device())
        return;
    stateSet_ = &stateSet;
    renderChain(root_.get());
    stateSet_ = nullptr;
}

void Scene::renderChain(Node* node)
{
    for (; node; node = node->nextSibling().get()) {
        // An invisible node skips its whole subtree, and any state it holds is never pushed.
        if (!node->visible())
            continue;
        // Classified by the code; the cast only guards against a plain node
        // built with a state's or drawable's code.
        const int32_t kind = node->kind();
        State* state = NodeKind::isState(kind) ? dynamic_cast<State*>(node) : nullptr;
        if (state) {
            state->push(*stateSet_);
        } else if (NodeKind::isDrawable(kind) && (renderMask_ == 0 || (node->renderMask() & renderMask_) != 0)) {
            if (Drawable* drawable = dynamic_cast<Drawable*>(node)) {
                Device& device = *stateSet_->device();
                modelView_ = view_ * node->transform().worldMatrix;
                device.setModelViewMatrix(modelView_);
                drawable->draw(device, time_);
            }
        }
        renderChain(node->firstChild().get());
        // Popped only after the children, so following siblings do not see the state.
        if (state)
            state->pop(*stateSet_);
    }
}

} // namespace corvane
