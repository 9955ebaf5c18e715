/*
 * Links the top-level chain as siblings from the root, hangs program branches under the root, and
 * gates the finished scene on the content's faults.
 */
#include "scenes/common/SceneTree.h"

namespace orvo {

using namespace corvane;

SceneTree::SceneTree() : root_(makeRef<Group>()), last_(root_.get()) {}

void SceneTree::appendNode(const Ref<Node>& node)
{
    // A null node is skipped, so the chain stays unbroken when a build step failed.
    if (!node)
        return;
    last_->setNextSibling(node);
    last_ = node.get();
}

Ref<ProgramNode> SceneTree::addProgram(const Ref<Program>& program)
{
    Ref<ProgramNode> node = makeRef<ProgramNode>(program);
    root_->addChild(node);
    return node;
}

// Faults are checked only here, so a build can append nodes made from missing content and still
// yield no scene.
Ref<Scene> SceneTree::finish(const SceneContent& content) const
{
    if (!content.ok()) {
        content.report();
        return nullptr;
    }
    Ref<Scene> scene = makeRef<Scene>();
    scene->setRoot(root_);
    return scene;
}

} // namespace orvo
