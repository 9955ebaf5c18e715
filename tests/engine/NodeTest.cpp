/*
 * Checks the scene graph's transform maths and its lifetime rules. NodeTransform builds a local
 * matrix from position, rotation, scale and pivot according to its mode bits. updateNode then runs
 * the node's own hook, its controllers, the local matrix, postUpdate and finally the world matrix,
 * which is built from the parent's world matrix, so a parent must be updated before its children.
 * Nodes are counted through Ref, Node::liveCount tracks how many exist, and a child's parent link
 * does not keep the parent alive. Camera matrices, light kind codes and the controller that plays
 * scene-file envelopes on a camera are checked on top of this.
 */
#include "noise/Perlin.h"
#include "scene/Camera.h"
#include "scene/Envelope.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/SceneFileCameraController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace corvane;

namespace {

// Compares all sixteen elements and reports a failing one as (i / 4, i % 4) with the caller's
// label, so a loop over cases shows which case failed.
void expectNear(const Matrix4& a, const Matrix4& b, float eps = 1e-5f, const std::string& what = "")
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], eps) << what << " element (" << i / 4 << ", " << i % 4 << ")";
}

// Component-wise tolerance, used for positions and for angle triples alike.
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(NodeTransform, RotationIsHeadingThenBankThenPitch)
{
    // Single-axis angles check each component alone; the mixed triples, some past ±π/2, catch a
    // wrong product order that single axes cannot show.
    const Vector3 angles[] = {
        {0.0f, 0.0f, 0.0f},  {0.7f, 0.0f, 0.0f},   {0.0f, 0.7f, 0.0f}, {0.0f, 0.0f, 0.7f},
        {0.3f, -1.1f, 2.0f}, {-2.5f, 0.4f, -0.9f}, {3.1f, 1.5f, 0.2f},
    };
    for (const Vector3& a : angles) {
        // The x angle turns about the y axis, the z angle about z and the y angle about x, each
        // with its sign flipped, multiplied as Y·Z·X.
        Matrix4 expected = Matrix4::rotationY(-a.x) * Matrix4::rotationZ(-a.z) * Matrix4::rotationX(-a.y);
        expectNear(NodeTransform::rotationMatrix(a), expected, 1e-5f);
    }
    // A positive heading turns +z towards -x (and +x towards +z).
    Vector3 forward = NodeTransform::rotationMatrix({1.5707964f, 0, 0}).transformVector({0, 0, 1});
    // 1.5707964 is π/2 in float precision.
    expectNear(forward, {-1, 0, 0});
}

TEST(NodeTransform, LocalMatrixByMode)
{
    NodeTransform t;
    t.position = {1.0f, -2.0f, 3.0f};
    t.rotation = {0.4f, -0.3f, 1.2f};
    t.scale = {2.0f, 0.5f, 3.0f};
    t.pivot = {0.25f, 1.0f, -0.5f};
    const Matrix4 T = Matrix4::translation(t.position);
    const Matrix4 R = NodeTransform::rotationMatrix(t.rotation);
    const Matrix4 S = Matrix4::scaling(t.scale);
    const Matrix4 V = Matrix4::translation(-t.pivot);
    // The full form subtracts the pivot, then scales, rotates and moves to the position, so the
    // pivot point ends up on the position.
    const Matrix4 general = T * R * S * V;

    // Indexed by mode value: 0 gives identity, 1 T, 2 R, 3 T·R, 4 S, 5 T·S, 7 T·R·S and 11 T·R·V,
    // while 6 and every value from 8 up other than 11 expect the full T·R·S·V.
    const Matrix4 expected[16] = {
        Matrix4(), T,       R,       T * R,   S,       T * S,   general, T * R * S,
        general,   general, general, T * R * V, general, general, general, general,
    };
    for (int mode = 0; mode < 16; ++mode) {
        t.mode = mode;
        expectNear(t.buildLocalMatrix(), expected[mode], 1e-5f, "mode " + std::to_string(mode));
    }
    // Mode 6 (Rotate + Scale) still applies the position and pivot.
    t.mode = TransformMode::Rotate | TransformMode::Scale;
    EXPECT_NE(t.buildLocalMatrix().translation(), Vector3(0, 0, 0));
}

TEST(Node, WorldMatrixThroughAParent)
{
    auto parent = makeRef<Group>();
    parent->transform().mode = TransformMode::Translate;
    parent->transform().position = {10, 0, 0};
    auto child = makeRef<Group>();
    parent->addChild(child);
    child->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    child->transform().position = {1, 2, 3};

    // The parent goes first because the child's world matrix is built from the parent's: (10,0,0)
    // plus the child's (1,2,3) gives (11,2,3).
    parent->updateNode(0.0f);
    child->updateNode(0.0f);
    EXPECT_EQ(child->transform().worldPosition, Vector3(11, 2, 3));
    EXPECT_EQ(child->parent(), parent.get());
    EXPECT_EQ(parent->firstChild(), child);

    // A rotated parent carries the child round with it.
    parent->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    parent->transform().rotation = {1.5707964f, 0, 0};
    parent->updateNode(0.0f);
    child->updateNode(0.0f);
    // With a quarter-turn heading on the parent, the child's offset is turned by the parent's
    // rotation before the parent's position is added.
    expectNear(child->transform().worldPosition, Vector3(10, 0, 0) + NodeTransform::rotationMatrix({1.5707964f, 0, 0}).transformVector({1, 2, 3}));
}

// Holds a node, as a controller that aims one node at another would.
class HoldingController : public Controller {
public:
    // Keeps a Ref to the node so it stays alive while the controller lives; update does nothing.
    explicit HoldingController(Ref<Node> held) : held_(std::move(held)) {}
    void update(Node&, float) override {}

private:
    Ref<Node> held_;
};

TEST(Node, DroppingTheRootFreesTheTree)
{
    // Counts are taken relative to this value, so nodes that already exist when the test starts do
    // not matter.
    const int64_t before = Node::liveCount();
    Node* keptChild = nullptr;
    Ref<Node> kept;
    {
        // root > a > (a1, a2), root > b; the camera after the root names it
        // as parent, as a scene's camera and lights do.
        auto root = makeRef<Group>();
        auto a = makeRef<Group>();
        root->addChild(a);
        a->addChild(makeRef<Group>());
        auto a2 = makeRef<Group>();
        a->addChild(a2);
        root->addChild(makeRef<Group>());
        // The camera is linked in two ways at once: it names root as parent, and root holds it as
        // its next sibling.
        auto camera = makeRef<Camera>();
        camera->setParent(root.get());
        root->setNextSibling(camera);
        // root, a, a's two children, root's second child and the camera make six.
        EXPECT_EQ(Node::liveCount() - before, 6);
        // Holding a2 outside the block keeps it alive once the rest of the tree is dropped.
        kept = a2;
        keptChild = a2.get();
        EXPECT_EQ(keptChild->parent(), a.get());
    }
    // Everything but the node held outside is gone; that one names no
    // parent rather than a freed one.
    EXPECT_EQ(Node::liveCount() - before, 1);
    EXPECT_EQ(kept->parent(), nullptr);
    // Updating the orphan must work without reaching the freed parent.
    kept->updateNode(0.0f);
    kept.reset();
    EXPECT_EQ(Node::liveCount(), before);
}

TEST(Node, LongChainsAreFreedWithoutDeepRecursion)
{
    const int64_t before = Node::liveCount();
    // One pass builds a 200000-long sibling list, the other a 200000-deep child chain. Each root
    // is dropped at the end of its pass and takes the whole chain with it, which would need 200000
    // nested calls if freeing recursed once per link.
    for (bool siblings : {true, false}) {
        auto root = makeRef<Group>();
        Node* last = root.get();
        for (int i = 0; i < 200000; ++i) {
            auto node = makeRef<Group>();
            if (siblings)
                last->setNextSibling(node);
            else
                last->addChild(node);
            last = node.get();
        }
        // Checked while root is still in scope: the root plus 200000 nodes.
        EXPECT_EQ(Node::liveCount() - before, 200001) << (siblings ? "siblings" : "children");
    }
    // Both chains are gone once their roots leave scope.
    EXPECT_EQ(Node::liveCount(), before);
}

TEST(Node, ReleaseTreeBreaksCyclesThroughControllers)
{
    const int64_t before = Node::liveCount();
    {
        auto root = makeRef<Group>();
        auto target = makeRef<Group>();
        root->addChild(target);
        // root keeps target alive as a child and through this controller, and target's controller
        // holds root, so dropping root alone can never bring either count to zero.
        root->addController(makeRef<HoldingController>(target));
        target->addController(makeRef<HoldingController>(root)); // a cycle
        // releaseTree must break these links so that both nodes are freed when the block ends.
        Node::releaseTree(root);
    }
    EXPECT_EQ(Node::liveCount(), before);
}

TEST(Node, ScaleAboutAPivot)
{
    Group n;
    // Mode 15 uses the full T·R·S·V form. With position 0 and scale 2, a point p maps to 2·(p −
    // (1,0,0)), so the translation is −2 along x.
    n.transform().mode = 15;
    n.transform().scale = {2, 2, 2};
    n.transform().pivot = {1, 0, 0};
    n.updateNode(0.0f);
    EXPECT_EQ(n.transform().localMatrix.translation(), Vector3(-2, 0, 0));
    EXPECT_EQ(n.transform().worldPosition, Vector3(-2, 0, 0));
    // The pivot point lands on the node's position.
    expectNear(n.transform().worldMatrix.transformPoint({1, 0, 0}), {0, 0, 0});
}

TEST(Node, LockedNodeKeepsItsMatrices)
{
    auto parent = makeRef<Group>();
    parent->transform().mode = TransformMode::Translate;
    auto child = makeRef<Group>();
    parent->addChild(child);
    // The Locked bit makes updateNode keep the matrices and world position written by hand,
    // ignoring the position (100,100,100) and the parent's moves.
    child->transform().mode = TransformMode::Locked | TransformMode::Translate;
    Matrix4 written = Matrix4::translation({5, 6, 7}) * Matrix4::rotationZ(0.3f);
    child->transform().localMatrix = written;
    child->transform().worldMatrix = written;
    child->transform().worldPosition = {5, 6, 7};
    child->transform().position = {100, 100, 100};

    // Two parent positions show that the lock holds even when the parent changes between updates.
    for (float x : {1.0f, 2.0f}) {
        parent->transform().position = {x, 0, 0};
        parent->updateNode(0.0f);
        child->updateNode(0.0f);
        EXPECT_EQ(child->transform().localMatrix, written);
        EXPECT_EQ(child->transform().worldMatrix, written);
        EXPECT_EQ(child->transform().worldPosition, Vector3(5, 6, 7));
    }
}

// Records the order of the steps of updateNode.
struct Log {
    std::vector<std::string> entries;
};

// Logs its update hook with the time and, in postUpdate, the x translation of both matrices, to
// show which one is ready at that step.
class RecordingNode : public Node {
public:
    explicit RecordingNode(Log* log) : Node(NodeKind::Group), log_(log) {}
    void update(float time) override { log_->entries.push_back("update " + std::to_string(int(time))); }
    void postUpdate(float) override
    {
        // The local matrix is built by now, the world matrix not yet.
        log_->entries.push_back("postUpdate local.x=" + std::to_string(int(transform().localMatrix(0, 3))) +
                                " world.x=" + std::to_string(int(transform().worldMatrix(0, 3))));
    }

private:
    Log* log_;
};

class MovingController : public Controller {
public:
    MovingController(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
    // Logs its name and moves the node along x by the time, so the final position shows how many
    // controllers ran before the matrix was built.
    void update(Node& node, float time) override
    {
        log_->entries.push_back(name_);
        node.transform().position.x += time;
    }

private:
    Log* log_;
    std::string name_;
};

TEST(Node, UpdateRunsHookControllersMatrixAndPostUpdateInOrder)
{
    Log log;
    RecordingNode node(&log);
    node.transform().mode = TransformMode::Translate;
    Ref<Controller> a = makeRef<MovingController>(&log, "a");
    Ref<Controller> b = makeRef<MovingController>(&log, "b");
    EXPECT_TRUE(node.addController(a));
    EXPECT_TRUE(node.addController(b));
    // addController returns false for a controller already on the node and for a null one.
    EXPECT_FALSE(node.addController(a)) << "the same controller twice";
    EXPECT_FALSE(node.addController(nullptr));
    EXPECT_EQ(node.controllers().size(), 2u);

    node.updateNode(3.0f);
    // At time 3, a and b each add 3, so when postUpdate runs the local matrix holds x = 6 while
    // the world matrix still holds its initial 0.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"update 3", "a", "b", "postUpdate local.x=6 world.x=0"}));
    EXPECT_EQ(node.transform().worldPosition, Vector3(6, 0, 0)) << "each controller ran once";
}

TEST(Camera, ViewMapsTheCameraToTheOrigin)
{
    Camera camera;
    // The default kind code and lens values, pinned as they stand.
    EXPECT_EQ(camera.kind(), 512);
    EXPECT_EQ(camera.fieldOfView(), 45.0f);
    EXPECT_EQ(camera.nearPlane(), 1.0f);
    EXPECT_EQ(camera.farPlane(), 256.0f);

    camera.transform().mode = TransformMode::Translate | TransformMode::Rotate;
    camera.transform().position = {0, 0, 5};
    camera.computeMatrices(1.0f);
    // With no rotation, the view moves the eye at (0,0,5) to the origin and puts points at smaller
    // z in front of it.
    expectNear(camera.view().transformPoint({0, 0, 5}), {0, 0, 0});
    expectNear(camera.view().transformPoint({0, 0, 0}), {0, 0, -5}); // the origin lies ahead

    // Turned and moved: the view is the inverse of T(position) · R(rotation)
    // and ignores any parent.
    auto parent = makeRef<Group>();
    parent->transform().mode = TransformMode::Translate;
    parent->transform().position = {100, 0, 0};
    // The parent's world matrix is built first, so if the camera used it, the view would be
    // shifted by 100 along x.
    parent->updateNode(0.0f);
    camera.setParent(parent.get());
    camera.transform().position = {3, -1, 2};
    camera.transform().rotation = {0.6f, -0.2f, 0.1f};
    camera.updateNode(0.0f);
    camera.computeMatrices(1.5f);
    Matrix4 eye = Matrix4::translation({3, -1, 2}) * NodeTransform::rotationMatrix({0.6f, -0.2f, 0.1f});
    // view · eye being the identity shows that the view is exactly the inverse of the camera's own
    // T·R.
    expectNear(camera.view() * eye, Matrix4());
    expectNear(camera.view().transformPoint({3, -1, 2}), {0, 0, 0});
    // Unlinks the camera from the group, which is destroyed before this stack camera at the end of
    // the test.
    camera.setParent(nullptr);
}

TEST(Camera, PerspectiveProjection)
{
    Camera camera;
    camera.setFieldOfView(55.0f);
    camera.setNearPlane(0.5f);
    camera.setFarPlane(64.0f);
    camera.computeMatrices(4.0f / 3.0f);
    // Half the near plane's height is tan(fov/2)·near: tan(27.5°)·0.5 ≈ 0.260, and right ≈ 0.347
    // for a 4:3 aspect.
    float top = std::tan(55.0f / 2.0f * 0.017453292f) * 0.5f;
    float right = top * 4.0f / 3.0f;
    expectNear(camera.projection(), Matrix4::frustum(-right, right, -top, top, 0.5f, 64.0f), 1e-5f);
    // The fov-based builder must give the same matrix, within a looser tolerance.
    expectNear(camera.projection(), Matrix4::perspective(55.0f, 4.0f / 3.0f, 0.5f, 64.0f), 1e-4f);

    // Points on the near and far planes land on depth -1 and +1; the top
    // edge of the near plane on y = +1.
    auto project = [&](const Vector3& p) {
        const Matrix4& m = camera.projection();
        // w is the fourth row applied to (p, 1); for a frustum matrix it is −z, so a point on the
        // near plane is divided by 0.5.
        float w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
        return camera.projection().transformPoint(p) / w;
    };
    EXPECT_NEAR(project({0, 0, -0.5f}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(project({0, 0, -64.0f}).z, 1.0f, 1e-4f);
    EXPECT_NEAR(project({right, top, -0.5f}).x, 1.0f, 1e-5f);
    EXPECT_NEAR(project({right, top, -0.5f}).y, 1.0f, 1e-5f);
}

TEST(Light, KindsAndCodes)
{
    // Each node type reports a fixed kind code, and the classifiers below test these codes by
    // value.
    EXPECT_EQ(DirectionalLight().kind(), 2048);
    EXPECT_EQ(PointLight().kind(), 2049);
    EXPECT_EQ(SpotLight().kind(), 2050);
    EXPECT_EQ(AreaLight().kind(), 2051);
    EXPECT_EQ(CubeLight().kind(), 2053);
    EXPECT_EQ(AmbientLight().kind(), 2054);
    EXPECT_EQ(CubeLight().lightKind(), LightKind::Cube);
    EXPECT_EQ(Group().kind(), 257);

    PointLight p({0.94f, 0.42f, 0.07f}, 5.0f, 0.45f);
    EXPECT_EQ(p.colour(), Vector3(0.94f, 0.42f, 0.07f));
    EXPECT_EQ(p.intensity(), 5.0f);
    EXPECT_EQ(p.radius(), 0.45f);
    // Every light code is classed as a light and as neither drawable nor state.
    for (int32_t code : {2048, 2049, 2050, 2051, 2053, 2054}) {
        EXPECT_TRUE(NodeKind::isLight(code));
        EXPECT_FALSE(NodeKind::isDrawable(code));
        EXPECT_FALSE(NodeKind::isState(code));
    }
    EXPECT_TRUE(NodeKind::isState(259));
    EXPECT_TRUE(NodeKind::isDrawable(1024));
    EXPECT_FALSE(NodeKind::isState(257));
    EXPECT_FALSE(NodeKind::isDrawable(512));
}

// Builds a two-key linear envelope from value v0 at time t0 to value v1 at time t1.
Ref<Envelope> linear(float v0, float t0, float v1, float t1)
{
    auto e = makeRef<Envelope>();
    e->addKey(v0, t0, KeyShape::Linear);
    e->addKey(v1, t1, KeyShape::Linear);
    return e;
}

TEST(SceneFileCameraController, ConvertsOnceAndDrivesTheCamera)
{
    // Six channels in seconds: x 0 → 3 over 0..3 s, and so on.
    Ref<Envelope> ch[6] = {linear(0, 0, 3, 3),      linear(1, 0, 1, 3),   linear(-2, -1, 4, 3),
                           linear(0.5f, 0, 0.5f, 3), linear(0, 0, 0.3f, 3), linear(0.2f, 0, 0.2f, 3)};
    // The constructor rescales the key times of the six channels in place: the last x key moves
    // from 3 s to 7, a factor of 7/3.
    auto controller = makeRef<SceneFileCameraController>(ch);
    // Shared envelopes are not scaled a second time.
    auto second = makeRef<SceneFileCameraController>(ch[0], ch[1], ch[2], ch[3], ch[4], ch[5]);
    EXPECT_FLOAT_EQ(ch[0]->lastKey()->time, 7.0f);
    EXPECT_EQ(ch[2]->firstKey()->time, -1.0f) << "negative times are kept";

    Camera camera;
    camera.transform().mode = TransformMode::Translate | TransformMode::Rotate;
    EXPECT_TRUE(camera.addController(controller));
    const float beat = 3.5f; // 1.5 s
    camera.updateNode(beat);

    // After scaling, x runs from 0 to 3 over times 0 to 7, so at 3.5 it is 1.5.
    float x = ch[0]->evaluate(beat), y = ch[1]->evaluate(beat), z = ch[2]->evaluate(beat);
    EXPECT_NEAR(x, 1.5f, 1e-5f);
    EXPECT_EQ(camera.transform().position, Vector3(x, y, z));
    const Perlin& noise = Perlin::instance();
    // The controller adds Perlin noise of the position to the angles; a and b sample the same
    // points so that the expected rotation can be rebuilt here.
    float a = 0.05f * noise.noise2(x, y), b = 0.05f * noise.noise2(y, z);
    EXPECT_NE(a, 0.0f) << "the test point is off the noise lattice";
    // The heading is π − 0.5 (ch[3]'s constant) plus a, the second angle is ch[4] plus b, and the
    // third is ch[5]'s 0.2 plus 0.1·b.
    expectNear(camera.transform().rotation, {3.1415927f - 0.5f + a, ch[4]->evaluate(beat) + b, 0.2f + 0.1f * b});
    // Frees the shared noise instance, which Perlin::instance creates on first use.
    Perlin::destroy();
}

} // namespace
