/*
 * Builds each node's local matrix from position, rotation, scale and pivot as the mode bits
 * select, and chains it into a world matrix in updateNode. updateNode reads the parent's world
 * matrix, so parents must be updated before their children. Child and sibling links are counted
 * references, and both the destructor and releaseTree walk them with an explicit worklist rather
 * than by recursion. A process-wide counter tracks how many nodes exist.
 */
#include "scene/Node.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvane {

namespace {
// Raised by every constructor and lowered by every destructor; atomic, so nodes created and
// destroyed on different threads still leave an exact count.
std::atomic<int64_t> liveNodes{0};
} // namespace

Matrix4 NodeTransform::rotationMatrix(const Vector3& hpb)
{
    float ch = std::cos(hpb.x), sh = std::sin(hpb.x);
    float cp = std::cos(hpb.y), sp = std::sin(hpb.y);
    float cb = std::cos(hpb.z), sb = std::sin(hpb.z);
    return {cb * ch, sp * sh + sb * cp * ch, sb * sp * ch - cp * sh, 0.0f,
            -sb,     cb * cp,                cb * sp,                0.0f,
            cb * sh, sb * cp * sh - sp * ch, cp * ch + sb * sp * sh, 0.0f,
            0.0f,    0.0f,                   0.0f,                   1.0f};
}

Matrix4 NodeTransform::buildLocalMatrix() const
{
    Matrix4 m;
    switch (mode) {
    // Mode 0 returns the default-constructed matrix unchanged.
    case 0:
        break;
    case TransformMode::Translate:
        m.setTranslation(position);
        break;
    case TransformMode::Rotate:
        m = rotationMatrix(rotation);
        break;
    case TransformMode::Translate | TransformMode::Rotate:
        m = rotationMatrix(rotation);
        m.setTranslation(position);
        break;
    case TransformMode::Scale:
        m = Matrix4::scaling(scale);
        break;
    case TransformMode::Translate | TransformMode::Scale:
        m = Matrix4::scaling(scale);
        m.setTranslation(position);
        break;
    case TransformMode::Translate | TransformMode::Rotate | TransformMode::Scale:
        m = rotationMatrix(rotation) * Matrix4::scaling(scale);
        m.setTranslation(position);
        break;
    // With the pivot, the translation is position minus the rotated pivot, so the pivot point
    // lands on position: no rotation, pivot (1,0,0) and position (5,0,0) give translation (4,0,0).
    case TransformMode::Translate | TransformMode::Rotate | TransformMode::Pivot:
        m = rotationMatrix(rotation);
        m.setTranslation(position - m.transformVector(pivot));
        break;
    // Every combination not listed takes this form, for example Rotate|Scale or Pivot alone, and
    // it applies position and pivot even when their bits are clear.
    default: // T(P) · R · S · T(-V)
        m = rotationMatrix(rotation) * Matrix4::scaling(scale);
        m.setTranslation(position - m.transformVector(pivot));
        break;
    }
    return m;
}

Node::Node(int32_t kind) : kind_(kind) { ++liveNodes; }

Node::~Node()
{
    // The children and following siblings that nothing but this tree holds
    // are taken apart here one at a time, not by nested destructors, so that
    // a long chain cannot exhaust the stack.
    orphanChildren();
    std::vector<Ref<Node>> dying;
    dying.push_back(std::move(firstChild_));
    dying.push_back(std::move(nextSibling_));
    while (!dying.empty()) {
        Ref<Node> node = std::move(dying.back());
        dying.pop_back();
        // A count other than 1 means something outside this worklist also holds the node, so it
        // survives with its own links and dropping this reference only lowers the count.
        if (!node || node->refCount() != 1)
            continue;
        // The node is about to die, so its children must stop naming it before that happens.
        node->orphanChildren();
        dying.push_back(std::move(node->firstChild_));
        dying.push_back(std::move(node->nextSibling_));
    }
    --liveNodes;
}

int64_t Node::liveCount() { return liveNodes.load(); }

void Node::orphanChildren()
{
    for (Node* child = firstChild_.get(); child; child = child->nextSibling_.get())
        if (child->parent_ == this)
            child->parent_ = nullptr;
}

void Node::update(float) {}

void Node::postUpdate(float) {}

void Node::updateNode(float time)
{
    update(time);
    // Index loop: a controller may add controllers to the node it runs on.
    for (size_t i = 0; i < controllers_.size(); ++i)
        controllers_[i]->update(*this, time);
    // A locked node keeps whatever was written into its local matrix, world matrix and world
    // position.
    bool locked = (transform_.mode & TransformMode::Locked) != 0;
    if (!locked)
        transform_.localMatrix = transform_.buildLocalMatrix();
    // postUpdate sees this frame's local matrix but the world matrix left from the previous
    // update.
    postUpdate(time);
    if (!locked) {
        if (parent_)
            transform_.worldMatrix = parent_->transform_.worldMatrix * transform_.localMatrix;
        else
            transform_.worldMatrix = transform_.localMatrix;
        transform_.worldPosition = transform_.worldMatrix.translation();
    }
}

void Node::addChild(const Ref<Node>& child)
{
    if (!child)
        return;
    // The end of the chain is found by walking it, so adding n children one by one takes quadratic
    // time. The child keeps its own nextSibling link, so any chain it already heads is appended
    // with it.
    if (!firstChild_) {
        firstChild_ = child;
    } else {
        Node* last = firstChild_.get();
        while (last->nextSibling_)
            last = last->nextSibling_.get();
        last->nextSibling_ = child;
    }
    child->parent_ = this;
}

bool Node::addController(const Ref<Controller>& controller)
{
    if (!controller)
        return false;
    // Duplicates are found by comparing references, in a linear scan.
    if (std::find(controllers_.begin(), controllers_.end(), controller) != controllers_.end())
        return false;
    controllers_.push_back(controller);
    return true;
}

void Node::releaseTree(const Ref<Node>& root)
{
    // Every node reachable through child and sibling links is held here
    // while its links and controllers (which may name other nodes) are
    // dropped, then released at the end.
    std::vector<Ref<Node>> nodes;
    if (root)
        nodes.push_back(root);
    // An index loop, because the vector grows while it is walked. Each node's links are copied
    // into the vector before they are reset, and every node stays held until the function returns.
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node* node = nodes[i].get();
        if (node->firstChild_)
            nodes.push_back(node->firstChild_);
        if (node->nextSibling_)
            nodes.push_back(node->nextSibling_);
        node->firstChild_.reset();
        node->nextSibling_.reset();
        node->parent_ = nullptr;
        // Clearing controllers breaks cycles that run through them.
        node->controllers_.clear();
    }
}

} // namespace corvane
