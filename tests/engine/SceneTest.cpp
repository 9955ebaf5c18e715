/*
 * Exercises the scene graph's update and render walks, its state stacks and a real draw through a
 * framebuffer, on a live GL context. Logging states and drawables append to a shared Log, so most
 * tests build a tree with under, make it a Scene root, call update before render, and compare the
 * log or the values the drawables captured. Each SceneTest gets a fresh Device and a StateSet
 * wired to it, released in TearDown before the GL context goes away. The last test runs without GL
 * and checks that the state stacks can reach their reserved depth without heap allocation.
 */
#include "gpu/Device.h"
#include "gpu/Framebuffer.h"
#include "gpu/Mesh.h"
#include "gpu/Texture.h"
#include "image/PngWriter.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Scene.h"
#include "scene/State.h"
#include "scene/StateSet.h"
#include "support/GLTestContext.h"
#include "support/HeapCount.h"
#include "support/ShaderFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace corvane;
using namespace orvo::test;

namespace {

using Log = std::vector<std::string>;

// A state node that writes its pushes and pops into a log.
class LoggingState : public State {
public:
    // The log is borrowed, not owned; each test declares it before the tree, so it is destroyed
    // after the nodes that write to it.
    LoggingState(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
    // Entries are compared in exact order against the expected logs, so the text format matters.
    void push(StateSet&) override { log_->push_back("push " + name_); }
    void pop(StateSet&) override { log_->push_back("pop " + name_); }

private:
    Log* log_;
    std::string name_;
};

// A drawable that logs its draws, with the program in use and the
// model-view matrix the device holds at that moment.
class LoggingDrawable : public Drawable {
public:
    LoggingDrawable(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
    // Besides logging, this captures the program and model-view that are current on the device at
    // draw time, so tests can check what the walk applied before this node.
    void draw(Device& device, float time) override
    {
        log_->push_back("draw " + name_);
        program = device.program();
        modelView = device.modelViewMatrix();
        drawTime = time;
    }
    // Records every update time, so a test can tell that each Scene::update reached this node,
    // even inside a hidden subtree.
    void update(float time) override { updates.push_back(time); }

    Ref<Program> program;
    Matrix4 modelView;
    // Stays -1 for a drawable that was never drawn.
    float drawTime = -1.0f;
    std::vector<float> updates;

private:
    Log* log_;
    std::string name_;
};

// Counts its runs.
class CountingController : public Controller {
public:
    // The update test expects 2 after two Scene::update calls, although the same controller was
    // added twice.
    void update(Node&, float) override { ++runs; }
    int runs = 0;
};

// Links child after the node's existing children.
template <class T>
Ref<T> under(const Ref<Node>& parent, Ref<T> child)
{
    // Returns the child with its own type, so callers can keep configuring it after linking.
    parent->addChild(child);
    return child;
}

class SceneTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // With no usable GL context the base fixture fails fatally, and no Device is made.
        if (HasFatalFailure())
            return;
        device = makeRef<Device>();
        // Starts each test from the device's reset state, so one test's state does not leak into
        // the next.
        device->resetState();
        stateSet = makeRef<StateSet>();
        stateSet->setDevice(device);
    }
    void TearDown() override
    {
        // The state set and device are dropped before the GL fixture tears down, in that order.
        stateSet.reset();
        device.reset();
        GLTest::TearDown();
    }

    Ref<Device> device;
    Ref<StateSet> stateSet;
};

TEST_F(SceneTest, UpdateReachesEveryNodeParentsFirstAndControllersOnce)
{
    Log log;
    auto root = makeRef<Group>();
    root->transform().mode = TransformMode::Translate;
    root->transform().position = {10, 0, 0};
    auto hidden = under(root, makeRef<Group>());
    hidden->setVisible(false);
    hidden->transform().mode = TransformMode::Translate;
    hidden->transform().position = {0, 1, 0};
    auto deep = under(hidden, makeRef<LoggingDrawable>(&log, "deep"));
    deep->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    deep->transform().position = {0, 0, 1};
    // The top-level chain after the root names the root as its parent.
    auto second = makeRef<Group>();
    // The parent is set but there is no addChild: second is reached only as root's next sibling,
    // yet it still inherits root's translation, so its world position is (10, 0, 0) + (0, 0, 5).
    second->setParent(root.get());
    second->transform().mode = TransformMode::Translate;
    second->transform().position = {0, 0, 5};
    root->setNextSibling(second);
    auto controller = makeRef<CountingController>();
    EXPECT_TRUE(deep->addController(controller));
    // Adding the same controller again is refused and returns false.
    EXPECT_FALSE(deep->addController(controller));

    auto scene = makeRef<Scene>();
    scene->setRoot(root);
    scene->update(7.0f);
    scene->update(8.0f);
    EXPECT_EQ(scene->time(), 8.0f);
    EXPECT_EQ(deep->updates, (std::vector<float>{7.0f, 8.0f})) << "hidden subtrees are updated";
    EXPECT_EQ(controller->runs, 2) << "once per update, though added twice";
    // Translations add down the chain: root (10, 0, 0) + hidden (0, 1, 0) + deep (0, 0, 1); a
    // hidden node's transform still applies.
    EXPECT_EQ(deep->transform().worldPosition, Vector3(10, 1, 1));
    EXPECT_EQ(second->transform().worldPosition, Vector3(10, 0, 5));
}

TEST_F(SceneTest, RenderWalkPushesDrawsAndPopsInTreeOrder)
{
    Log log;
    auto root = makeRef<Group>();
    auto outer = under(root, makeRef<LoggingState>(&log, "outer"));
    auto a = under(outer, makeRef<LoggingDrawable>(&log, "a"));
    auto aChild = under(a, makeRef<LoggingDrawable>(&log, "a.child")); // walked after a is drawn
    auto inner = under(outer, makeRef<LoggingState>(&log, "inner"));
    auto b = under(inner, makeRef<LoggingDrawable>(&log, "b"));
    // A hidden state node is neither pushed nor popped, and its children are not drawn.
    auto hidden = under(outer, makeRef<LoggingState>(&log, "hidden"));
    hidden->setVisible(false);
    under(hidden, makeRef<LoggingDrawable>(&log, "under hidden"));
    // A hidden drawable is not drawn, and neither are its children.
    auto hiddenDrawable = under(root, makeRef<LoggingDrawable>(&log, "hidden drawable"));
    hiddenDrawable->setVisible(false);
    under(hiddenDrawable, makeRef<LoggingDrawable>(&log, "under hidden drawable"));
    // A plain group adds no log entry of its own; its children are drawn where it stands.
    auto group = under(root, makeRef<Group>());
    under(group, makeRef<LoggingDrawable>(&log, "in group"));
    auto camera = makeRef<Camera>();
    // The camera follows the root as a sibling; it logs nothing itself, but its children are drawn
    // after the whole root subtree.
    root->setNextSibling(camera);
    under(Ref<Node>(camera), makeRef<LoggingDrawable>(&log, "under camera"));

    Scene scene;
    scene.setRoot(root);
    // The render walk passes the scene time from the last update to draw, which is why b sees 2.5.
    scene.update(2.5f);
    scene.render(Matrix4(), *stateSet, 0);
    EXPECT_EQ(log, (Log{"push outer", "draw a", "draw a.child", "push inner", "draw b", "pop inner", "pop outer",
                        "draw in group", "draw under camera"}));
    EXPECT_EQ(b->drawTime, 2.5f);
    // The scene remembers the mask of the last render pass.
    EXPECT_EQ(scene.renderMask(), 0);
}

TEST_F(SceneTest, MaskedPassDrawsOnlyMatchingDrawablesButKeepsTheStates)
{
    Log log;
    auto root = makeRef<LoggingState>(&log, "s");
    auto one = under(Ref<Node>(root), makeRef<LoggingDrawable>(&log, "mask1"));
    one->setRenderMask(1);
    auto three = under(Ref<Node>(root), makeRef<LoggingDrawable>(&log, "mask3"));
    three->setRenderMask(3);
    auto none = under(Ref<Node>(root), makeRef<LoggingDrawable>(&log, "mask0"));
    // A mask-2 drawable under a mask-1 one: it is drawn at mask 2 although its parent is not, so
    // children of skipped drawables are still walked.
    under(Ref<Node>(one), makeRef<LoggingDrawable>(&log, "under mask1"))->setRenderMask(2);

    auto scene = makeRef<Scene>();
    scene->setRoot(root);
    scene->update(0.0f);
    // The expected logs show the rule: mask 0 draws every drawable, even mask 0 ones. Any other
    // mask draws a drawable only when the two masks share a bit, so 3 matches both 1 and 2 and 4
    // matches none. State nodes push and pop at every mask.
    struct Case {
        int32_t mask;
        Log expected;
    } const cases[] = {
        {0, {"push s", "draw mask1", "draw under mask1", "draw mask3", "draw mask0", "pop s"}},
        {2, {"push s", "draw under mask1", "draw mask3", "pop s"}},
        {1, {"push s", "draw mask1", "draw mask3", "pop s"}},
        {4, {"push s", "pop s"}},
    };
    for (const Case& c : cases) {
        log.clear();
        scene->render(Matrix4(), *stateSet, c.mask);
        EXPECT_EQ(log, c.expected) << "mask " << c.mask;
        EXPECT_EQ(scene->renderMask(), c.mask);
    }
}

TEST_F(SceneTest, DrawablesGetViewTimesWorldAsModelView)
{
    Log log;
    auto root = makeRef<Group>();
    root->transform().mode = TransformMode::Translate;
    root->transform().position = {1, 2, 3};
    auto d = under(root, makeRef<LoggingDrawable>(&log, "d"));
    d->transform().mode = TransformMode::Translate | TransformMode::Rotate | TransformMode::Scale;
    d->transform().rotation = {0.3f, 0.2f, 0.1f};
    d->transform().scale = {2, 2, 2};

    Camera camera;
    camera.transform().position = {0, 1, 9};
    camera.transform().rotation = {0.1f, 0, 0};
    // Fills the camera's view matrix, which is then passed straight to render; this camera is not
    // part of the scene.
    camera.computeMatrices(1.0f);

    Scene scene;
    scene.setRoot(root);
    scene.update(0.0f);
    scene.render(camera.view(), *stateSet, 0);
    // The drawable sees view times its world matrix, and the scene and device still hold that
    // product after the walk.
    const Matrix4 expected = camera.view() * d->transform().worldMatrix;
    EXPECT_EQ(d->modelView, expected);
    EXPECT_EQ(scene.modelView(), expected);
    EXPECT_EQ(device->modelViewMatrix(), expected);
    EXPECT_EQ(scene.view(), camera.view());
}

// The compatibility profile lets the vertex shader read the fixed-function projection and
// model-view matrices, so the device's model-view matrix is what places the geometry.
const char* const kVertexShader = R"(#version 150 compatibility
in vec3 POSITION;
void main() { gl_Position = gl_ProjectionMatrix * gl_ModelViewMatrix * vec4(POSITION, 1.0); }
)";
// Samples the tint sampler at its centre; with the 1x1 textures below this gives exactly the
// texture's colour.
const char* const kTintShader = R"(#version 150 compatibility
uniform sampler2D tint;
void main() { gl_FragColor = texture2D(tint, vec2(0.5)); }
)";
const char* const kGreenShader = R"(#version 150 compatibility
void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
)";

TEST_F(SceneTest, ProgramsNestAndTheLastOneStaysInUse)
{
    Ref<Program> p1 = linkProgram(kVertexShader, kTintShader);
    Ref<Program> p2 = linkProgram(kVertexShader, kGreenShader);
    ASSERT_TRUE(p1 && p2);

    Log log;
    // Each ProgramNode pushes its program and pops it on the way out; the drawables record which
    // program was current when they were drawn.
    auto outer = makeRef<ProgramNode>(p1);
    auto before = under(Ref<Node>(outer), makeRef<LoggingDrawable>(&log, "before"));
    auto inner = under(Ref<Node>(outer), makeRef<ProgramNode>(p2));
    auto inside = under(Ref<Node>(inner), makeRef<LoggingDrawable>(&log, "inside"));
    auto after = under(Ref<Node>(outer), makeRef<LoggingDrawable>(&log, "after"));
    // A program node with no program still nests.
    auto empty = under(Ref<Node>(outer), makeRef<ProgramNode>());
    auto inEmpty = under(Ref<Node>(empty), makeRef<LoggingDrawable>(&log, "in empty"));

    Scene scene;
    scene.setRoot(outer);
    scene.update(0.0f);
    scene.render(Matrix4(), *stateSet, 0);
    EXPECT_EQ(before->program, p1);
    EXPECT_EQ(inside->program, p2);
    EXPECT_EQ(after->program, p1) << "leaving the inner node makes the outer program current again";
    // Under a ProgramNode without a program, no program is current at draw time.
    EXPECT_EQ(inEmpty->program, nullptr);
    EXPECT_EQ(device->program(), p1) << "leaving the outermost node leaves its program in use";
    // After the walk every push has been matched by a pop.
    EXPECT_TRUE(stateSet->programs().empty());
    EXPECT_EQ(stateSet->currentProgram(), nullptr);
}

TEST_F(SceneTest, StateSetStacksApplyOnPushAndReapplyOnPop)
{
    Ref<Program> p1 = linkProgram(kVertexShader, kTintShader);
    Ref<Program> p2 = linkProgram(kVertexShader, kGreenShader);
    ASSERT_TRUE(p1 && p2);
    StateSet& s = *stateSet;

    // Each push applies its value to the device at once; each pop re-applies the value left on top
    // of the stack.
    s.pushProgram(p1);
    s.pushProgram(p2);
    EXPECT_EQ(device->program(), p2);
    EXPECT_EQ(s.currentProgram(), p2);
    s.popProgram();
    EXPECT_EQ(device->program(), p1) << "popping the second-last re-applies the first";
    s.popProgram();
    EXPECT_EQ(device->program(), p1) << "popping the last leaves it in use";
    s.popProgram(); // an empty stack stays empty
    EXPECT_EQ(device->program(), p1);

    BlendState add = BlendState::additive();
    BlendState mul = BlendState::multiplicative();
    s.pushBlendState(add);
    s.pushBlendState(mul);
    // Multiplicative blending uses Zero as its destination colour factor and additive uses One, so
    // dstColor shows which of the two is applied.
    EXPECT_EQ(device->blendState().dstColor, BlendFactor::Zero);
    s.popBlendState();
    EXPECT_EQ(device->blendState().dstColor, BlendFactor::One);
    EXPECT_TRUE(device->blendState().enabled);
    s.popBlendState();
    EXPECT_TRUE(device->blendState().enabled) << "the last state stays applied";

    DepthStencilState on;
    on.depthTest = true;
    s.pushDepthStencilState(on);
    s.pushDepthStencilState(DepthStencilState());
    // Popping the default state re-applies the earlier one that has depth testing on.
    s.popDepthStencilState();
    EXPECT_TRUE(device->depthStencilState().depthTest);

    RasterState noCull;
    noCull.cullEnabled = false;
    // A default RasterState has culling on, as the check after the pop shows.
    s.pushRasterState(RasterState());
    s.pushRasterState(noCull);
    EXPECT_FALSE(device->rasterState().cullEnabled);
    s.popRasterState();
    EXPECT_TRUE(device->rasterState().cullEnabled);

    // clear drops everything and applies nothing.
    s.pushProgram(p2);
    s.clear();
    EXPECT_TRUE(s.programs().empty() && s.blendStates().empty() && s.depthStencilStates().empty() &&
                s.rasterStates().empty() && s.samplerSets().empty());
    // The device keeps whatever the stacks last applied.
    EXPECT_EQ(device->program(), p2);
    EXPECT_TRUE(device->depthStencilState().depthTest);
}

// A 1x1 RGBA texture with nearest filtering, so every sample returns the given colour with alpha
// 255 unchanged.
Ref<Texture2D> colourTexture(uint8_t r, uint8_t g, uint8_t b)
{
    Ref<Texture2D> t = makeRef<Texture2D>();
    t->create(1, 1, TextureFormat::RGBA);
    t->bind();
    const uint8_t rgba[4] = {r, g, b, 255};
    t->upload(rgba);
    SamplerParams p = t->samplerParams();
    p.minFilter = p.magFilter = TextureFilter::Nearest;
    t->setSamplerParams(p);
    t->unbind();
    return t;
}

Ref<SamplerSet> tintSet(const Ref<Program>& program, const Ref<Texture2D>& texture)
{
    // The set is built for this program, with the texture bound under the name of kTintShader's
    // sampler uniform.
    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.newSet();
    builder.add("tint", texture);
    return builder.set();
}

template <class Buffer>
Ref<Buffer> staticBuffer(const void* data, size_t size)
{
    // Size is in bytes; the buffer is bound only while it is filled.
    Ref<Buffer> b = makeRef<Buffer>();
    b->generate();
    b->bind();
    b->setData(BufferUsage::StaticDraw, size, data);
    b->unbind();
    return b;
}

// A unit square facing +z: four corners and two indexed triangles.
Ref<Mesh> indexedSquare()
{
    // Four corners of three floats each, so the stride is 12 bytes; the two triangles are 0-1-2
    // and 0-2-3.
    const float corners[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    Ref<VertexBuffer> vb = staticBuffer<VertexBuffer>(corners, sizeof corners);
    vb->setStride(12);
    vb->addAttribute(VertexSemantic::Position, 0, 3);
    Ref<Mesh> mesh = makeRef<Mesh>();
    mesh->setVertexBuffer(vb);
    mesh->setIndexBuffer(staticBuffer<IndexBuffer>(indices, sizeof indices));
    // One triangle bin over the index buffer; bin(0) is what the SubModels in the render test
    // draw.
    mesh->setBins({{0, 0, 6, 0, 3, static_cast<uint32_t>(PrimitiveType::Triangles)}});
    return mesh;
}

// The same square as six vertices without indices, in two bins of one
// triangle each.
Ref<Mesh> arraySquare()
{
    const float vertices[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0,
                              -0.5f, -0.5f, 0, 0.5f, 0.5f,  0, -0.5f, 0.5f, 0};
    Ref<VertexBuffer> vb = staticBuffer<VertexBuffer>(vertices, sizeof vertices);
    vb->setStride(12);
    vb->addAttribute(VertexSemantic::Position, 0, 3);
    Ref<Mesh> mesh = makeRef<Mesh>();
    mesh->setVertexBuffer(vb);
    const uint32_t triangles = static_cast<uint32_t>(PrimitiveType::Triangles);
    // Two bins of three vertices each, starting at vertex 0 and vertex 3; the primitives query
    // later counts them as two triangles.
    mesh->setBins({{0, 0, 3, 0, 0, triangles}, {3, 0, 3, 0, 0, triangles}});
    return mesh;
}

TEST_F(SceneTest, RendersATreeThroughTheDevice)
{
    const int size = 64;
    Ref<Texture2D> target = makeRef<Texture2D>();
    target->create(size, size, TextureFormat::RGBA);
    Ref<Framebuffer> fb = makeRef<Framebuffer>();
    // The target texture is the framebuffer's first colour attachment, so every pass can be read
    // back from it.
    fb->attach(0, target);
    fb->setSize(size, size);
    ASSERT_TRUE(fb->create());

    Ref<Program> tint = linkProgram(kVertexShader, kTintShader);
    Ref<Program> green = linkProgram(kVertexShader, kGreenShader);
    ASSERT_TRUE(tint && green);
    Ref<Mesh> square = indexedSquare();

    // root (Group)                              camera = root.nextSibling
    //   tint program
    //     red textures
    //       square model
    //         A: top left, red, mask 1
    //         hidden: bottom left
    //       green program
    //         square model
    //           offset group (1, 0, 0)
    //             B: top right, green (1, 1), mask 3
    //     blue textures
    //       C: bottom right, blue, drawn without indices, mask 2
    auto root = makeRef<Group>();
    auto program = under(Ref<Node>(root), makeRef<ProgramNode>(tint));
    auto red = under(Ref<Node>(program), makeRef<SamplerSetNode>(tintSet(tint, colourTexture(255, 0, 0))));
    auto model = under(Ref<Node>(red), makeRef<Model>(square));
    // A SubModel draws a bin of the Model above it; here A is the square moved to (-1, 1).
    auto a = under(Ref<Node>(model), makeRef<SubModel>(square->bin(0)));
    a->transform().mode = TransformMode::Translate;
    a->transform().position = {-1, 1, 0};
    a->setRenderMask(1);
    auto hidden = under(Ref<Node>(model), makeRef<SubModel>(square->bin(0)));
    hidden->transform().mode = TransformMode::Translate;
    hidden->transform().position = {-1, -1, 0};
    hidden->setVisible(false);
    // The green program is pushed inside the red sampler set; kGreenShader ignores the tint, so B
    // comes out pure green.
    auto greenProgram = under(Ref<Node>(red), makeRef<ProgramNode>(green));
    auto greenModel = under(Ref<Node>(greenProgram), makeRef<Model>(square));
    // The offset group moves B by one unit in x, so B's own (0, 1) puts it at (1, 1).
    auto offset = under(Ref<Node>(greenModel), makeRef<Group>());
    offset->transform().mode = TransformMode::Translate;
    offset->transform().position = {1, 0, 0};
    auto b = under(Ref<Node>(offset), makeRef<SubModel>(square->bin(0)));
    b->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    b->transform().position = {0, 1, 0};
    b->transform().rotation = {0, 0, 0.7853982f}; // a diamond
    b->setRenderMask(3);
    auto blue = under(Ref<Node>(program), makeRef<SamplerSetNode>(tintSet(tint, colourTexture(0, 0, 255))));
    // SimpleModel draws the mesh's bins without an index buffer.
    auto c = under(Ref<Node>(blue), makeRef<SimpleModel>(arraySquare()));
    c->transform().mode = TransformMode::Translate;
    c->transform().position = {1, -1, 0};
    c->setRenderMask(2);
    auto camera = makeRef<Camera>();
    // Root has no transform of its own, so the camera's world position is (0, 0, 5), looking down
    // -z at the squares.
    camera->setParent(root.get());
    root->setNextSibling(camera);
    camera->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    camera->transform().position = {0, 0, 5};

    auto scene = makeRef<Scene>();
    scene->setRoot(root);
    scene->update(0.0f);
    // The camera is fetched back through the scene's root sibling link; its view and projection
    // drive every pass.
    auto* cam = static_cast<Camera*>(scene->root()->nextSibling().get());
    cam->computeMatrices(1.0f);

    // Each pass starts from reset device state, a black target and empty stacks. It binds the back
    // buffer before reading, so the target texture is no longer the framebuffer attachment when
    // glGetTexImage copies it out.
    auto renderPass = [&](int32_t mask) {
        device->resetState();
        device->bindFramebuffer(fb);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        device->setProjectionMatrix(cam->projection());
        stateSet->clear();
        scene->render(cam->view(), *stateSet, mask);
        device->resetState();
        device->bindBackBuffer(256, 256);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        std::vector<uint8_t> pixels(size * size * 4);
        target->bind();
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        target->unbind();
        return pixels;
    };

    // Square centres at (±1, ±1) seen from z = 5 with a 45° view: ±0.483 in
    // clip space, pixel 16.5 or 47.5; half a unit is 7.7 pixels.
    struct Probe {
        int x, y; // y counts up from the bottom row
        uint8_t r, g, b;
    };
    // Probes sit at square centres and near corners, for example (11, 52) is five pixels from A's
    // centre along both axes. (47, 56) is nine pixels above B's centre, outside an unrotated
    // square's 7.7-pixel half-width but inside the diamond's 10.9-pixel half-diagonal. The hidden
    // square at (16, 16) and the gaps between squares stay black.
    const Probe all[] = {
        {16, 47, 255, 0, 0}, {11, 52, 255, 0, 0}, {47, 47, 0, 255, 0}, {47, 56, 0, 255, 0}, {16, 16, 0, 0, 0},
        {47, 16, 0, 0, 255}, {53, 11, 0, 0, 255}, {42, 22, 0, 0, 255}, {32, 32, 0, 0, 0},   {40, 40, 0, 0, 0},
    };
    // At mask 2, A (mask 1) is not drawn, while B (mask 3) and C (mask 2) are.
    const Probe masked[] = {
        {16, 47, 0, 0, 0}, {47, 47, 0, 255, 0}, {47, 56, 0, 255, 0}, {47, 16, 0, 0, 255}, {16, 16, 0, 0, 0},
    };
    const struct Pass {
        int32_t mask;
        const Probe* probes;
        size_t count;
        const char* png;
    } passes[] = {
        {0, all, std::size(all), "scene_render_all.png"},
        {2, masked, std::size(masked), "scene_render_mask2.png"},
    };
    for (const Pass& pass : passes) {
        std::vector<uint8_t> pixels = renderPass(pass.mask);
        // Each pass is also written out as a PNG.
        writePng(std::string("/tmp/orvo_") + pass.png, size, size, 4, pixels.data(), true);
        for (size_t i = 0; i < pass.count; ++i) {
            const Probe& p = pass.probes[i];
            // Rows are read bottom-up, matching Probe::y; each pixel is four bytes.
            const uint8_t* px = &pixels[(p.y * size + p.x) * 4];
            EXPECT_TRUE(px[0] == p.r && px[1] == p.g && px[2] == p.b)
                << "mask " << pass.mask << ": pixel (" << p.x << ", " << p.y << ") is " << int(px[0]) << " "
                << int(px[1]) << " " << int(px[2]);
        }
        // The rotated green square is a diamond: its corners point along
        // the axes (pixel (47, 56) above is lit), and a point inside the
        // unrotated square's corner is dark.
        const uint8_t* corner = &pixels[(54 * size + 54) * 4];
        // (54, 54) is 6.5 pixels from B's centre on both axes: inside an unrotated square (7.7),
        // but |dx| + |dy| = 13 is beyond the diamond's 10.9.
        EXPECT_EQ(corner[1], 0) << "mask " << pass.mask;
    }
}

TEST_F(SceneTest, SimpleModelWithoutBinsBindsItsBufferAndDrawsNothing)
{
    Ref<Program> green = linkProgram(kVertexShader, kGreenShader);
    ASSERT_TRUE(green);
    Ref<Mesh> mesh = arraySquare();
    // Keeps an untouched copy whose two bins are restored below.
    const Ref<Mesh> full = arraySquare();
    mesh->setBins({});
    auto root = makeRef<ProgramNode>(green);
    under(Ref<Node>(root), makeRef<SimpleModel>(mesh));
    // A SubModel without an enclosing Model and a Model without an index
    // buffer draw nothing either.
    under(Ref<Node>(root), makeRef<SubModel>(indexedSquare()->bin(0)));
    Ref<Mesh> noIndices = arraySquare();
    auto model = under(Ref<Node>(root), makeRef<Model>(noIndices));
    under(Ref<Node>(model), makeRef<SubModel>(noIndices->bin(0)));

    Scene scene;
    scene.setRoot(root);
    scene.update(0.0f);
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    scene.render(Matrix4(), *stateSet, 0);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    // Seeded with a non-zero value, so a query that never writes its result cannot pass as zero.
    GLuint primitives = 1234;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    EXPECT_EQ(primitives, 0u);
    // The Model without an index buffer still binds its mesh's vertex buffer, and that binding is
    // the last one made in the walk.
    EXPECT_EQ(device->vertexBuffer(), noIndices->vertexBuffer());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The same query sees the bins when they are there.
    mesh->setBins({full->bin(0), full->bin(1)});
    Scene only;
    auto simple = makeRef<ProgramNode>(green);
    under(Ref<Node>(simple), makeRef<SimpleModel>(mesh));
    only.setRoot(simple);
    only.update(0.0f);
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    only.render(Matrix4(), *stateSet, 0);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    EXPECT_EQ(primitives, 2u);
    EXPECT_EQ(device->vertexBuffer(), mesh->vertexBuffer());
}

TEST_F(SceneTest, DestroyingTheSceneFreesItsTree)
{
    // Counted links point both ways; the scene takes the tree apart.
    struct Tracked : Group {
        // Every destruction of a Tracked node adds one to the shared counter.
        explicit Tracked(int* deaths) : deaths_(deaths) {}
        ~Tracked() override { ++*deaths_; }
        int* deaths_;
    };
    int deaths = 0;
    {
        auto scene = makeRef<Scene>();
        auto root = makeRef<Tracked>(&deaths);
        auto child = under(Ref<Node>(root), makeRef<Tracked>(&deaths));
        under(Ref<Node>(child), makeRef<Tracked>(&deaths));
        auto second = makeRef<Tracked>(&deaths);
        // The same parent-plus-sibling link as in the update test, which the scene must still take
        // apart.
        second->setParent(root.get());
        root->setNextSibling(second);
        child->addController(makeRef<CountingController>());
        scene->setRoot(root);
    }
    // Root, child, grandchild and sibling are all destroyed once the scene and the local refs go
    // out of scope.
    EXPECT_EQ(deaths, 4);
}

// A scene part's state set is new when its first frame walks the tree, and
// a state node deep in the tree may first push at any later beat: the
// stacks must not grow then.
TEST(StateSetStacks, ANewStateSetPushesItsReservedDepthWithoutAllocating)
{
    // The test is skipped unless the heap counter can observe operator new.
    ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW();
    // No device and no GL: every allocation the process makes meanwhile is
    // the stacks'. Eight levels, the depth the set promises, counted here
    // rather than taken from the class.
    constexpr size_t kLevels = 8;
    StateSet s;
    // Null program and sampler refs still occupy a stack level each.
    const Ref<SamplerSet> none;
    const Ref<Program> noProgram;
    // Counts allocations from here, so only the pushes in the loop are measured.
    const long before = orvo::test::heapAllocations();
    for (size_t level = 0; level < kLevels; ++level) {
        s.pushBlendState(BlendState());
        s.pushDepthStencilState(DepthStencilState());
        s.pushRasterState(RasterState());
        s.pushSamplerSet(none);
        s.pushProgram(noProgram);
    }
    EXPECT_EQ(orvo::test::heapAllocations() - before, 0);
    EXPECT_EQ(s.blendStates().size(), kLevels);
    EXPECT_EQ(s.depthStencilStates().size(), kLevels);
    EXPECT_EQ(s.rasterStates().size(), kLevels);
    EXPECT_EQ(s.samplerSets().size(), kLevels);
    EXPECT_EQ(s.programs().size(), kLevels);
}

} // namespace
