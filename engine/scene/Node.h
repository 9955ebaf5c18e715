#pragma once

#include "core/Matrix4.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/Vector3.h"

#include <cstdint>
#include <vector>

namespace corvane {

class Controller;

// Bits of NodeTransform::mode: which components build the local matrix.
struct TransformMode {
    enum : int32_t {
        Translate = 1,
        Rotate = 2,
        Scale = 4,
        Pivot = 8,
        // The matrices are written directly by whoever set the bit and are
        // never recomputed.
        Locked = 16,
    };
};

// What a node is. Traversals classify by these codes: 259 is a state, bit
// 0x400 a drawable, bit 0x800 a light whose kind is the low byte.
struct NodeKind {
    enum : int32_t {
        Group = 0x101,
        State = 0x103,
        Camera = 0x200,
        Drawable = 0x400,
        Light = 0x800,
    };
    static bool isState(int32_t kind) { return kind == State; }
    static bool isDrawable(int32_t kind) { return (kind & Drawable) != 0; }
    static bool isLight(int32_t kind) { return (kind & Light) != 0; }
    static int32_t lightKind(int32_t kind) { return kind & 0xff; }
};

// The transform of a node: components, the local matrix built from them
// and the world matrix.
struct NodeTransform {
    int32_t mode = 0;
    Vector3 position{0, 0, 0};
    Vector3 rotation{0, 0, 0}; // heading, pitch, bank in radians
    Vector3 scale{1, 1, 1};
    Vector3 pivot{0, 0, 0};
    Matrix4 localMatrix;
    Vector3 worldPosition{0, 0, 0};
    Matrix4 worldMatrix;

    // R = Ry(-heading) · Rz(-bank) · Rx(-pitch).
    static Matrix4 rotationMatrix(const Vector3& headingPitchBank);
    // The local matrix the mode selects from the components (identity for
    // mode 0; the general T(P)·R·S·T(-V) for modes without a shorter form).
    // The Locked bit is not looked at here.
    Matrix4 buildLocalMatrix() const;
};

// A node of the scene graph. Its children are the chain firstChild,
// firstChild.nextSibling, …; the parent link names the node whose world
// matrix this one's is relative to and is independent of the chain the
// node sits in. The child and sibling links are counted references; the
// parent link is not, so a tree holds no cycle through it and is freed by
// dropping its root. A parent must therefore outlive the nodes that name
// it: one above the node in the same tree (addChild), or a node earlier in
// the same top-level chain (the camera or a light after the root). A node
// that dies clears the parent link of its own children, so that a child
// kept alive elsewhere names no parent rather than a freed one.
class Node : public Object {
public:
    explicit Node(int32_t kind);
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The node's own per-frame animation; empty here.
    virtual void update(float time);
    // The whole per-frame step: update, the controllers in list order, the
    // local matrix, postUpdate, the world matrix. Parents must be updated
    // before their children.
    virtual void updateNode(float time);
    // Called after the local matrix is built; empty.
    virtual void postUpdate(float time);

    NodeTransform& transform() { return transform_; }
    const NodeTransform& transform() const { return transform_; }

    // Not owned: see the class comment.
    void setParent(Node* node) { parent_ = node; }
    void setNextSibling(const Ref<Node>& node) { nextSibling_ = node; }
    void setFirstChild(const Ref<Node>& node) { firstChild_ = node; }
    Node* parent() const { return parent_; }
    const Ref<Node>& nextSibling() const { return nextSibling_; }
    const Ref<Node>& firstChild() const { return firstChild_; }

    // Links child as the last of this node's children and makes this node
    // its parent.
    void addChild(const Ref<Node>& child);

    // Appends the controller; false, and nothing changes, when it is
    // already in the list (or is none).
    bool addController(const Ref<Controller>& controller);
    const std::vector<Ref<Controller>>& controllers() const { return controllers_; }

    int32_t kind() const { return kind_; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    int32_t renderMask() const { return renderMask_; }
    void setRenderMask(int32_t mask) { renderMask_ = mask; }

    // Drops the links and controllers of this node and of every node
    // reachable from it through child and sibling links, so that nodes the
    // tree's controllers name (which may form cycles of their own) no
    // longer keep each other alive. Dropping the root frees a tree whose
    // controllers name no nodes.
    static void releaseTree(const Ref<Node>& root);

    // How many nodes exist right now (for tests that a tree is freed).
    static int64_t liveCount();

private:
    // Clears the parent link of each of this node's children that names it.
    void orphanChildren();

    NodeTransform transform_;
    Node* parent_ = nullptr;
    Ref<Node> nextSibling_;
    Ref<Node> firstChild_;
    std::vector<Ref<Controller>> controllers_;
    int32_t kind_;
    bool visible_ = true;
    int32_t renderMask_ = 0;
};

// A plain node that groups others.
class Group : public Node {
public:
    Group() : Node(NodeKind::Group) {}
};

// Animates a node once per frame, from its node's updateNode.
class Controller : public Object {
public:
    ~Controller() override = default;
    virtual void update(Node& node, float time) = 0;
};

} // namespace corvane
