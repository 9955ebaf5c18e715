// The scene-part pipeline on llvmpipe, one behaviour at a time: lights and
// their vertices, glows, shadow registration and shadow maps, the values
// the frame hands its programs, and what init refuses.

#include "gpu/Device.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/DeferredScenePart.h"
#include "renderer/RenderTargets.h"
#include "renderer/Uniforms.h"
#include "scene/Drawable.h"
#include "scene/State.h"
#include "support/GLCallLog.h"
#include "support/HeapCount.h"
#include "support/RendererScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace corvane;
using namespace orvo;
using namespace orvo::test;

namespace {

// A part whose scene is a root, a camera and whatever the test adds.
class BareScenePart : public DeferredScenePart {
public:
    std::function<void(Group& root, BareScenePart& part)> build;
    Ref<Camera> camera = makeRef<Camera>();
    bool withCamera = true;

    Ref<Scene> buildScene() override
    {
        Ref<Group> root = makeRef<Group>();
        if (withCamera)
            root->setNextSibling(camera);
        if (build)
            build(*root, *this);
        Ref<Scene> scene = makeRef<Scene>();
        scene->setRoot(root);
        return scene;
    }
};

template <class L>
Ref<L> placed(const Vector3& position, const Vector3& colour = {1, 1, 1}, float intensity = 1.0f)
{
    Ref<L> light = makeRef<L>();
    light->transform().mode = TransformMode::Translate;
    light->transform().position = position;
    light->setColour(colour);
    light->setIntensity(intensity);
    return light;
}

class PipelineTest : public GLTest {
protected:
    void TearDown() override
    {
        device.reset();
        for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
        GLTest::TearDown();
    }

    void prepare(int width, int height)
    {
        ASSERT_TRUE(createRendererResources(width, height));
        registerPipelineTextures();
        device = makeRef<Device>();
        glBlendFunc(GL_ONE, GL_ONE); // the baseline the shell sets up with its device
    }

    // The test scene at 160 x 90 with its orange light alone, so that
    // nothing else fills the light buffer; none when it cannot start.
    Ref<TestScenePart> orangeLightAlone()
    {
        prepare(160, 90);
        Ref<TestScenePart> part = new TestScenePart(TestScenePart::Options{false, true, false});
        if (!part->init())
            return {};
        part->blueLight->setIntensity(0.0f);
        part->sun->setIntensity(0.0f);
        part->ambient->setIntensity(0.0f);
        return part;
    }

    // One frame as the shell draws it.
    void frame(DeferredScenePart& part, float beat)
    {
        device->resetState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        part.update(beat);
        part.render(device, beat);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }

    static Ref<Texture2D> texture(const char* name)
    {
        return ResourceRegistry::instance(Registry::Textures).findAs<Texture2D>(name);
    }
    static Ref<Program> program(const char* name)
    {
        return ResourceRegistry::instance(Registry::Programs).findAs<Program>(name);
    }
    static std::vector<float> pixels(const Texture2D& t)
    {
        std::vector<float> p(static_cast<size_t>(t.width() * t.height() * 4));
        glBindTexture(GL_TEXTURE_2D, t.name());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, p.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return p;
    }
    static float brightest(const Texture2D& t)
    {
        const std::vector<float> p = pixels(t);
        float m = 0.0f;
        for (size_t i = 0; i < p.size(); i += 4)
            m = std::max(m, p[i] + p[i + 1] + p[i + 2]);
        return m;
    }
    static std::vector<float> uniform(const Program& p, const char* name, int count)
    {
        std::vector<float> v(static_cast<size_t>(count), -1.0f);
        const ShaderVariable* u = p.findUniform(name);
        if (u)
            glGetUniformfv(p.handle(), u->location, v.data());
        return v;
    }
    static std::vector<float> lightVertices(const DeferredScenePart& part)
    {
        std::vector<float> v(part.lights().size() * 9);
        glBindBuffer(GL_ARRAY_BUFFER, part.lightVertices()->name());
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return v;
    }

    Ref<Device> device;
};

TEST_F(PipelineTest, LightsAreSortedByKindAndRangedWhereverTheyHang)
{
    prepare(64, 48);
    const struct {
        const char* name;
        std::vector<LightKind> kinds; // in tree order
        std::vector<LightKind> sorted;
        std::vector<int32_t> ranges;
    } cases[] = {
        {"point, ambient, point",
         {LightKind::Point, LightKind::Ambient, LightKind::Point},
         {LightKind::Point, LightKind::Point, LightKind::Ambient},
         {0, 0, 2, 2, 2, 2, 2, 3}},
        {"every drawn kind",
         {LightKind::Ambient, LightKind::Cube, LightKind::Point, LightKind::Directional, LightKind::Cube},
         {LightKind::Directional, LightKind::Point, LightKind::Cube, LightKind::Cube, LightKind::Ambient},
         {0, 1, 2, 2, 2, 2, 4, 5}},
        {"none", {}, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<BareScenePart> part = new BareScenePart();
        part->build = [&](Group& root, BareScenePart&) {
            // Alternate between the root's children and a hidden group's,
            // so that the walk has to go down and along.
            Ref<Group> hidden = makeRef<Group>();
            hidden->setVisible(false);
            root.addChild(hidden);
            for (size_t i = 0; i < c.kinds.size(); ++i) {
                Ref<Light> light;
                switch (c.kinds[i]) {
                case LightKind::Point: light = placed<PointLight>({0, 0, -5}); break;
                case LightKind::Ambient: light = makeRef<AmbientLight>(); break;
                case LightKind::Cube: light = placed<CubeLight>({0, 0, -5}); break;
                default: light = makeRef<DirectionalLight>(); break;
                }
                (i % 2 ? *hidden : static_cast<Node&>(root)).addChild(light);
            }
        };
        ASSERT_TRUE(part->init());
        ASSERT_EQ(part->lights().size(), c.sorted.size());
        for (size_t i = 0; i < c.sorted.size(); ++i)
            EXPECT_EQ(part->lights()[i]->lightKind(), c.sorted[i]) << i;
        EXPECT_EQ(std::vector<int32_t>(part->lightRanges(), part->lightRanges() + 8), c.ranges);
        glBindBuffer(GL_ARRAY_BUFFER, part->lightVertices()->name());
        GLint size = -1;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(size, static_cast<GLint>(36 * c.sorted.size()));
        frame(*part, 0.0f); // nothing to draw for an empty list either
    }
}

TEST_F(PipelineTest, LightVerticesCarryViewPositionParametersAndColour)
{
    prepare(64, 48);
    Ref<BareScenePart> part = new BareScenePart();
    Ref<PointLight> point;
    part->build = [&](Group& root, BareScenePart&) {
        root.addChild(makeRef<DirectionalLight>()); // rotation (0, 0, 0)
        point = placed<PointLight>({1, 2, -5}, {1.0f, 0.5f, 0.0f}, 2.0f);
        point->setRadius(3.0f);
        root.addChild(point);
        Ref<SpotLight> spot = placed<SpotLight>({0, 1, -2});
        spot->setSpotParams(0.25f, 0.75f);
        spot->setRadius(4.0f);
        root.addChild(spot); // no program draws spot lights: skipped, not a fault
        Ref<AmbientLight> ambient = makeRef<AmbientLight>();
        ambient->setColour({0.5f, 0.5f, 0.5f});
        ambient->setIntensity(0.5f);
        root.addChild(ambient);
    };
    ASSERT_TRUE(part->init());
    frame(*part, 0.0f); // the camera at the origin: the view is the identity
    const std::vector<float> identityView = lightVertices(*part);
    const std::vector<float> expected = {
        0, 0, 1, 0, 0, 1, 0, 0, 0,            // directional: towards the light, no colour
        1, 2, -5, 3, 3, 3, 2, 1, 0,           // point: position, radius, colour × intensity
        0, 1, -2, 0.25f, 0.75f, 4, 1, 1, 1,   // spot: spot parameters and radius
        0, 0, 0, 0, 0, 0, 0.25f, 0.25f, 0.25f // ambient
    };
    ASSERT_EQ(identityView.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(identityView[i], expected[i], 1e-6f) << "float " << i;

    // Moved and turned, the camera sees the point light in view space and
    // the sun's direction turned with it.
    part->camera->transform().mode = TransformMode::Translate | TransformMode::Rotate;
    part->camera->transform().position = {1, 0, 0};
    part->camera->transform().rotation = {1.5707964f, 0, 0};
    frame(*part, 0.0f);
    const std::vector<float> moved = lightVertices(*part);
    const Matrix4 view = part->camera->view();
    const Vector3 p = view.transformPoint(point->transform().worldPosition);
    EXPECT_NEAR(moved[9], p.x, 1e-5f);
    EXPECT_NEAR(moved[10], p.y, 1e-5f);
    EXPECT_NEAR(moved[11], p.z, 1e-5f);
    const Vector3 sun = view.transformVector({0, 0, 1});
    EXPECT_NEAR(moved[0], sun.x, 1e-5f);
    EXPECT_NEAR(moved[2], sun.z, 1e-5f);
    EXPECT_NEAR(std::sqrt(moved[0] * moved[0] + moved[1] * moved[1] + moved[2] * moved[2]), 1.0f, 1e-5f);
}

TEST_F(PipelineTest, HiddenPointLightsStillLightAndGlow)
{
    prepare(160, 90);
    Ref<TestScenePart> part = new TestScenePart(TestScenePart::Options{false, true, false});
    ASSERT_TRUE(part->init());
    part->orangeLight->setVisible(false);
    part->blueLight->setVisible(false);
    frame(*part, 0.0f);
    // The floor below the orange light is lit orange ...
    const std::vector<float> light = pixels(*texture("light_accumulation"));
    float x, y;
    part->project({TestScenePart::kOrangeLight.x, 0.0f, TestScenePart::kOrangeLight.z}, 160, 90, x, y);
    const size_t at = (static_cast<size_t>(90 - 1 - static_cast<int>(y)) * 160 + static_cast<size_t>(x)) * 4;
    EXPECT_GT(light[at], 1.5f * light[at + 2]);
    // ... and its glow reaches the streaks.
    EXPECT_GT(brightest(*texture("lightstreaks")), 0.2f);
}

TEST_F(PipelineTest, APointLightThatReachesTheNearPlaneLightsAsMuchAsOnThePlainPath)
{
    // Spheres that cross the camera's near plane with the eye outside them
    // get a rectangle bounded by their part beyond that plane, not the
    // whole screen. Cut too tight, it would leave lit floor dark: the light
    // buffer must match the plain path, which draws such lights over the
    // whole screen, and the light must light a good part of the picture.
    Ref<TestScenePart> part = orangeLightAlone();
    ASSERT_TRUE(part);
    frame(*part, 0.0f);
    const Matrix4 view = part->sceneCamera->view(); // the eye at (0, 4.5, 9), looking down at the floor
    const float nearZ = -0.5f;
    const struct {
        const char* what;
        Vector3 world;
        float radius;
        bool eyeInside;
    } cases[] = {
        {"low on the left", {-3.0f, 0.5f, 5.5f}, 5.5f, false},
        {"low on the right", {3.5f, 0.5f, 6.0f}, 5.8f, false},
        {"on the floor ahead", {0.0f, 0.3f, 3.0f}, 7.0f, false},
        {"beside the eye", {4.5f, 1.5f, 7.0f}, 5.2f, false},
        // Its edge on screen comes from its silhouette, not from the plane.
        {"ahead on the right, just reaching the plane", {4.0f, 0.63f, 5.25f}, 4.7f, false},
        {"around the eye", {0.0f, 0.5f, 6.0f}, 6.0f, true},
    };
    auto lightBuffer = [&](bool reference, float intensity) {
        part->orangeLight->setIntensity(intensity);
        DeferredScenePart::setReferenceRendering(reference);
        frame(*part, 0.0f);
        DeferredScenePart::setReferenceRendering(false);
        return pixels(*texture("light_accumulation"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 centre = view.transformPoint(c.world);
        ASSERT_GE(centre.z + c.radius, nearZ) << "the sphere reaches the near plane";
        ASSERT_LT(centre.z - c.radius, nearZ) << "and lies partly beyond it";
        ASSERT_EQ(centre.length() < c.radius, c.eyeInside);
        part->orangeLight->transform().position = c.world;
        part->orangeLight->setRadius(c.radius);
        const std::vector<float> dark = lightBuffer(true, 0.0f);
        const std::vector<float> plain = lightBuffer(true, 1.6f);
        const std::vector<float> fast = lightBuffer(false, 1.6f);
        ASSERT_EQ(fast.size(), plain.size());
        size_t lit = 0;
        float worst = 0.0f;
        for (size_t i = 0; i < plain.size(); i += 4) {
            if (plain[i] - dark[i] > 4.0f / 255.0f)
                ++lit;
            for (size_t k = 0; k < 3; ++k)
                worst = std::max(worst, std::fabs(fast[i + k] - plain[i + k]));
        }
        EXPECT_GT(lit, plain.size() / 4 / 20) << "the light lights little of the picture";
        EXPECT_LE(worst, 2.0f / 255.0f) << "lit pixels differ from the plain path";
    }
}

TEST_F(PipelineTest, APointLightWithSurfaceInFrontOfItsReachIsDrawnAtItsNearSideWithTheSameLight)
{
    // The point lights go in two calls: those with more surface behind
    // their reach than in front of it at their far side, the others at
    // their near side. Each light must be drawn by exactly one of the calls,
    // the one its place asks for, and the light buffer must be the one that
    // every light at its far side gives, and the plain path's.
    Ref<TestScenePart> part = orangeLightAlone();
    ASSERT_TRUE(part);
    enum Side { kFar = 1, kNear = 2, kEither = 0 };
    // Seen from the scene's camera, above the front; or from low in front
    // of the nearest box, level with it, which then hides the middle of a
    // light standing behind it, while the floor beside the box is in reach.
    const Vector3 above = part->sceneCamera->transform().position;
    const Vector3 aboveTurn = part->sceneCamera->transform().rotation;
    const struct {
        const char* what;
        Vector3 world;
        float radius;
        Side side;
        bool lightsFloor;
        bool low;
    } cases[] = {
        {"under the floor", {0.0f, -1.6f, 2.0f}, 1.5f, kNear, false, false},
        {"under the floor, its top just below it", {-2.0f, -1.3f, 4.0f}, 1.25f, kEither, false, false},
        {"behind the nearest box", {-1.2f, 0.3f, -1.0f}, 1.4f, kEither, true, false},
        {"behind the far box", {0.4f, 0.4f, -8.2f}, 1.6f, kEither, true, false},
        {"above the floor in the open", {2.5f, 0.8f, 3.0f}, 2.0f, kFar, true, false},
        {"behind the nearest box, seen from low in front", {-1.2f, 0.6f, -1.6f}, 1.8f, kNear, true, true},
    };
    auto lightBuffer = [&](bool reference, bool nearSide, float intensity) {
        part->orangeLight->setIntensity(intensity);
        DeferredScenePart::setReferenceRendering(reference);
        DeferredScenePart::setNearSideLights(nearSide);
        frame(*part, 0.0f);
        DeferredScenePart::setReferenceRendering(false);
        DeferredScenePart::setNearSideLights(true);
        return pixels(*texture("light_accumulation"));
    };
    // The rectangles the point-light program emits in the call for one side,
    // over the G-buffer of the last frame.
    auto rectanglesFor = [&](Side side) {
        device->resetState();
        device->setProjectionMatrix(part->sceneCamera->projection());
        device->setModelViewMatrix(part->sceneCamera->view());
        device->useProgram(program("deferred_pointlight"));
        setUniform1f(device->program().get(), "LightSide", static_cast<float>(side));
        device->bindSamplerSet(part->lightSamplerSet(static_cast<int32_t>(LightKind::Point)));
        device->bindVertexBuffer(part->lightVertices());
        GLuint query = 0, primitives = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        for (size_t i = 0; i < part->lights().size(); ++i)
            if (part->lights()[i]->lightKind() == LightKind::Point)
                glDrawArrays(GL_POINTS, static_cast<GLint>(i), 1);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        glDeleteQueries(1, &query);
        device->resetState();
        return primitives / 2; // a rectangle is a strip of two triangles
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        part->orangeLight->transform().position = c.world;
        part->orangeLight->setRadius(c.radius);
        part->sceneCamera->transform().position = c.low ? Vector3(-1.2f, 0.6f, 4.0f) : above;
        part->sceneCamera->transform().rotation = c.low ? Vector3(0.0f, 0.0f, 0.0f) : aboveTurn;
        const std::vector<float> dark = lightBuffer(true, true, 0.0f);
        const std::vector<float> plain = lightBuffer(true, true, 1.6f);
        const std::vector<float> farSide = lightBuffer(false, false, 1.6f);
        const std::vector<float> chosen = lightBuffer(false, true, 1.6f);
        ASSERT_EQ(chosen.size(), plain.size());
        size_t lit = 0;
        float worstPlain = 0.0f, worstFarSide = 0.0f;
        for (size_t i = 0; i < plain.size(); i += 4) {
            lit += plain[i] - dark[i] > 4.0f / 255.0f;
            for (size_t k = 0; k < 3; ++k) {
                worstPlain = std::max(worstPlain, std::fabs(chosen[i + k] - plain[i + k]));
                worstFarSide = std::max(worstFarSide, std::fabs(chosen[i + k] - farSide[i + k]));
            }
        }
        EXPECT_EQ(lit > 20, c.lightsFloor) << lit << " pixels lit";
        EXPECT_LE(worstPlain, 2.0f / 255.0f) << "lit pixels differ from the plain path";
        EXPECT_EQ(worstFarSide, 0.0f) << "lit pixels differ from the far side's";

        const GLuint farCall = rectanglesFor(kFar), nearCall = rectanglesFor(kNear);
        EXPECT_EQ(farCall + nearCall, 1u) << "the light is drawn by " << farCall << " and " << nearCall;
        if (c.side != kEither) {
            EXPECT_EQ(c.side == kNear ? nearCall : farCall, 1u);
        }
    }
}

TEST_F(PipelineTest, ThePassesShortcutsKeepWhatThePlainPassesCompute)
{
    // The downsample reads its four texels unfiltered and the occlusion
    // takes its bounce light from one coarse read. The half-size normals
    // and depths must be the plain path's (filtered reads at texel centres
    // may round in the last bits), the occlusion (alpha) exactly, and the
    // bounce light close to its average over the disc: a level a few steps
    // too fine or too coarse is off by much more.
    prepare(160, 90);
    Ref<TestScenePart> part = new TestScenePart(TestScenePart::Options{false, true, false});
    ASSERT_TRUE(part->init());
    auto passes = [&](bool reference) {
        DeferredScenePart::setReferenceRendering(reference);
        frame(*part, 0.0f);
        DeferredScenePart::setReferenceRendering(false);
        return std::make_pair(pixels(*texture("normal_depth_half")), pixels(*texture("ssao_buffer")));
    };
    const auto plain = passes(true);
    const auto fast = passes(false);
    for (const char* name : {"downsample", "deferred_ssao", "deferred_blit"})
        EXPECT_TRUE(ResourceRegistry::instance(Registry::Programs).findAs<Program>(std::string(name) + ":reference"))
            << name << " has no plain form in use";

    ASSERT_EQ(fast.first.size(), plain.first.size());
    size_t surfaces = 0, offValues = 0;
    for (size_t i = 0; i < plain.first.size(); ++i) {
        offValues += std::fabs(fast.first[i] - plain.first[i]) > 1.0e-3f * std::max(1.0f, std::fabs(plain.first[i]));
        surfaces += i % 4 == 3 && plain.first[i] > 0.0f;
    }
    EXPECT_EQ(offValues, 0u) << "half-size normal and depth values off the plain path's";
    EXPECT_GT(surfaces, plain.first.size() / 4 / 2) << "the floor fills most of the picture";

    ASSERT_EQ(fast.second.size(), plain.second.size());
    size_t occlusionDiffers = 0;
    double bounceDifference = 0.0, bounce = 0.0;
    for (size_t i = 0; i < plain.second.size(); i += 4) {
        occlusionDiffers += fast.second[i + 3] != plain.second[i + 3];
        for (size_t k = 0; k < 3; ++k) {
            bounceDifference += std::fabs(fast.second[i + k] - plain.second[i + k]);
            bounce += plain.second[i + k];
        }
    }
    EXPECT_EQ(occlusionDiffers, 0u);
    ASSERT_GT(bounce, 0.0) << "the lights bounce nothing to compare";
    EXPECT_LT(bounceDifference / bounce, 0.15);
}

TEST_F(PipelineTest, GlowsNeedPointLightsAndTheSwitchButTheStreaksAlwaysRun)
{
    prepare(160, 90);
    Ref<TestScenePart> cubeOnly = new TestScenePart(TestScenePart::Options{false, false, true});
    ASSERT_TRUE(cubeOnly->init());
    frame(*cubeOnly, 0.0f);
    EXPECT_EQ(brightest(*texture("lightstreaks")), 0.0f) << "a cube light gets no glow";

    Ref<TestScenePart> points = new TestScenePart(TestScenePart::Options{false, true, false});
    ASSERT_TRUE(points->init());
    frame(*points, 0.0f);
    EXPECT_GT(brightest(*texture("lightstreaks")), 0.2f);

    // Switched off, nothing is drawn into the glow buffer, which is still
    // cleared, and the streaks run on the empty buffer.
    points->glowEnabled = false;
    GLCallLog log;
    frame(*points, 0.0f);
    EXPECT_EQ(brightest(*texture("lightstreaks")), 0.0f);
    const ShaderVariable* b = points->lightStreaks().program()->findUniform("B");
    ASSERT_TRUE(b);
    int scales = 0;
    for (const GLCall& c : log.callsTo("glUniform1f"))
        scales += c.args[0] == b->location;
    EXPECT_EQ(scales, 4) << "four steps, each one draw of both directions";
}

TEST_F(PipelineTest, ShadowLightsAreTheFirstTwoDirectionalOrSpotLights)
{
    prepare(64, 48);
    Ref<BareScenePart> part = new BareScenePart();
    part->build = [&](Group& root, BareScenePart& p) {
        Ref<DirectionalLight> sun = makeRef<DirectionalLight>();
        Ref<PointLight> point = placed<PointLight>({0, 1, 0});
        Ref<SpotLight> spot = placed<SpotLight>({0, 3, 0});
        Ref<DirectionalLight> third = makeRef<DirectionalLight>();
        for (const Ref<Light>& l : {Ref<Light>(sun), Ref<Light>(point), Ref<Light>(spot), Ref<Light>(third)})
            root.addChild(l);
        p.addShadowLight(point);
        EXPECT_EQ(p.shadowCount(), 0) << "a point light casts no shadow";
        p.addShadowLight(sun);
        p.addShadowLight(spot);
        p.addShadowLight(third);
        EXPECT_EQ(p.shadowCount(), 2) << "a third is ignored";
    };
    ASSERT_TRUE(part->init());
    EXPECT_EQ(part->shadow(0).projectionKind, 0);
    EXPECT_EQ(part->shadow(1).projectionKind, 1);
    EXPECT_EQ(dynamic_cast<SpotLight*>(part->shadow(1).light.get()) != nullptr, true);
}

TEST_F(PipelineTest, ShadowMatricesFollowTheLightAndTheCamera)
{
    prepare(64, 48);
    Ref<TestScenePart> part = new TestScenePart();
    ASSERT_TRUE(part->init());
    part->sun->setRadius(11.0f);
    frame(*part, 0.0f);
    const ShadowSlot& slot = part->shadow(0);
    // A directional light at the origin: its view is its rotation.
    EXPECT_EQ(slot.view, NodeTransform::rotationMatrix(part->sun->transform().rotation));
    const float far = part->sceneCamera->farPlane();
    EXPECT_EQ(slot.projection, Matrix4(2.0f / 11.0f, 0, 0, 0, 0, 2.0f / 11.0f, 0, 0, 0, 0, -1.0f / far, 0, 0, 0, 0, 1));
    const Matrix4 bias(0.5f, 0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1);
    const Matrix4 expected = bias * slot.projection * slot.view * part->sceneCamera->view().inverse();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(slot.textureMatrix.m[i], expected.m[i], 1e-5f) << i;
    EXPECT_EQ(device->textureMatrix(0), slot.textureMatrix) << "loaded for the apply pass";
}

// Shadow maps: which drawables reach which channel pair, the second pair
// left at the clear value with one light, and the shadow program kept
// whatever program nodes the scene holds.
TEST_F(PipelineTest, ShadowMapsTakeTheDrawablesOfTheirMaskIntoTheirChannels)
{
    prepare(64, 48);
    Ref<Mesh> mesh = makeFloorAndCubeMesh();
    const Vector3 centres[4] = {{-3, 1, 0}, {-1, 1, 0}, {1, 1, 0}, {3, 1, 0}};
    const int32_t masks[4] = {0, 1, 2, 3};
    auto build = [&](int lights) {
        return [&, lights](Group& root, BareScenePart& p) {
            Ref<ProgramNode> programNode = makeRef<ProgramNode>(program("deferred_geometry"));
            root.addChild(programNode);
            Ref<Model> model = makeRef<Model>(mesh);
            programNode->addChild(model);
            for (int i = 0; i < 4; ++i) {
                Ref<SubModel> box = makeRef<SubModel>(mesh->bin(1));
                box->transform().mode = TransformMode::Translate;
                box->transform().position = centres[i];
                box->setRenderMask(masks[i]);
                model->addChild(box);
            }
            for (int i = 0; i < lights; ++i) {
                Ref<DirectionalLight> sun = makeRef<DirectionalLight>();
                sun->transform().mode = TransformMode::Rotate;
                sun->transform().rotation = {0.2f * static_cast<float>(i), -1.4f, 0.0f}; // from high above
                sun->setRadius(12.0f);
                root.addChild(sun);
                p.addShadowLight(sun);
            }
        };
    };
    // Where a box centre lands in slot i's map, as moments of channel pair i.
    auto momentsAt = [&](const DeferredScenePart& p, const std::vector<float>& map, int slot, const Vector3& c) {
        const ShadowSlot& located = p.shadow(slot < p.shadowCount() ? slot : 0);
        const Matrix4 m = located.projection * located.view;
        const Vector3 ndc = m.transformPoint(c);
        const int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * 2048.0f);
        const int y = static_cast<int>((ndc.y * 0.5f + 0.5f) * 2048.0f);
        const size_t at = (static_cast<size_t>(y) * 2048 + static_cast<size_t>(x)) * 4 + static_cast<size_t>(2 * slot);
        return std::pair<float, float>(map[at], map[at + 1]);
    };

    for (int lights : {1, 2}) {
        SCOPED_TRACE(lights);
        Ref<BareScenePart> part = new BareScenePart();
        part->camera->transform().mode = TransformMode::Translate;
        part->camera->transform().position = {0, 2, 10};
        part->build = build(lights);
        ASSERT_TRUE(part->init());
        GLCallLog log;
        frame(*part, 0.0f);
        const std::vector<float> map = pixels(*texture("vsm_buffer"));
        for (int slot = 0; slot < 2; ++slot)
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(testing::Message() << "slot " << slot << ", mask " << masks[i]);
                const auto m = momentsAt(*part, map, slot, centres[i]);
                const bool casts = slot < lights && (masks[i] & (1 << slot)) != 0;
                if (casts) {
                    EXPECT_LT(m.first, 0.5f) << "a depth moment";
                    EXPECT_NEAR(m.second, m.first * m.first, 1e-3f);
                } else {
                    EXPECT_EQ(m.first, 1.0f) << "the clear value";
                    EXPECT_EQ(m.second, 1.0f);
                }
            }
        if (lights == 1) {
            bool secondPairClear = true;
            for (size_t i = 0; i < map.size(); i += 4)
                secondPairClear = secondPairClear && map[i + 2] == 1.0f && map[i + 3] == 1.0f;
            EXPECT_TRUE(secondPairClear);
        }

        // While the shadow map framebuffer is bound only the shadow
        // programs are made current, program nodes notwithstanding.
        const GLuint vsm = ResourceRegistry::instance(Registry::Framebuffers).findAs<Framebuffer>("VSMBuffer")->name();
        const double shadowPrograms[2] = {static_cast<double>(program("vsm_shadow_first")->handle()),
                                          static_cast<double>(program("vsm_shadow_second")->handle())};
        bool inShadowPass = false;
        int programChanges = 0;
        for (const GLCall& c : log.calls()) {
            if (c.name == "glBindFramebuffer")
                inShadowPass = c.args[1] == vsm;
            else if (inShadowPass && c.name == "glUseProgramObjectARB") {
                EXPECT_TRUE(c.args[0] == shadowPrograms[0] || c.args[0] == shadowPrograms[1]) << c;
                ++programChanges;
            }
        }
        EXPECT_EQ(programChanges, 1 + lights);
        EXPECT_TRUE(device->programBindingEnabled());
    }
}

TEST_F(PipelineTest, WithoutShadowLightsTheShadowPassesNeverRun)
{
    prepare(64, 48);
    Ref<TestScenePart> part = new TestScenePart(TestScenePart::Options{false, true, true});
    ASSERT_TRUE(part->init());
    GLCallLog log;
    frame(*part, 0.0f);
    const double vsm = ResourceRegistry::instance(Registry::Framebuffers).findAs<Framebuffer>("VSMBuffer")->name();
    const double applyOne = program("vsm_apply_one")->handle(), applyTwo = program("vsm_apply_two")->handle();
    for (const GLCall& c : log.calls()) {
        EXPECT_FALSE(c.name == "glBindFramebuffer" && c.args[1] == vsm) << c;
        EXPECT_FALSE(c.name == "glUseProgramObjectARB" && (c.args[0] == applyOne || c.args[0] == applyTwo)) << c;
    }
}

TEST_F(PipelineTest, TheFrameHandsItsProgramsTheValuesOfTheConfiguredSize)
{
    // The configured size, not the window's (256 x 256), rules.
    prepare(1024, 768);
    Ref<TestScenePart> part = new TestScenePart(TestScenePart::Options{false, false, false});
    ASSERT_TRUE(part->init());
    frame(*part, 0.0f);
    EXPECT_EQ(uniform(*program("downsample"), "HalfTexel", 2), (std::vector<float>{1.0f / 1024, 1.0f / 768}));
    for (const char* name : {"gi_radius", "ao_radius"})
        EXPECT_EQ(uniform(*program("deferred_ssao"), name, 2), (std::vector<float>{16.0f / 512, 16.0f / 384})) << name;
    const Matrix4& p = part->sceneCamera->projection();
    EXPECT_FLOAT_EQ(p(1, 1) / p(0, 0), 1024.0f / 768.0f) << "the camera's aspect is the targets'";
    EXPECT_FLOAT_EQ(part->viewVolume().aspect, 1024.0f / 768.0f);

    // Depth of field is off: its uniforms are never set.
    const Program& dof = *program("deferred_blit_dof");
    EXPECT_EQ(uniform(dof, "CameraRange", 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(uniform(dof, "DOFParams", 4), (std::vector<float>{0, 0, 0, 0}));
    part->depthOfField = true; // with the initial parameters (1, 0.1, 0.1)
    frame(*part, 0.0f);
    EXPECT_EQ(uniform(dof, "DOFParams", 4), (std::vector<float>{1.0f, 0.1f, 0.1f, 0.0f}));
    const float n = 0.5f, f = 40.0f;
    EXPECT_EQ(uniform(dof, "CameraRange", 4), (std::vector<float>{n, f, f - n, -n * f}));
}

TEST_F(PipelineTest, InitRefusesWhatItCannotDraw)
{
    // No shared targets or programs at all.
    {
        Ref<BareScenePart> part = new BareScenePart();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(part->init());
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_NE(error.find("\"GBuffer\""), std::string::npos) << error;
        EXPECT_NE(error.find("\"deferred_blit\""), std::string::npos) << error;
    }
    prepare(64, 48);
    // No scene (which says why itself, in the one line init prints for
    // it), and a scene without a camera after its root.
    struct NoScene : BareScenePart {
        Ref<Scene> buildScene() override
        {
            std::fprintf(stderr, "orvo: test.lws: no items\n");
            return nullptr;
        }
    };
    for (bool camera : {false, true}) {
        Ref<BareScenePart> part = camera ? new NoScene() : new BareScenePart();
        part->withCamera = false;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(part->init());
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find(camera ? "test.lws" : "camera"), std::string::npos) << error;
        frame(*part, 0.0f); // draws nothing, and does not crash
    }
}

// The GL driver may allocate inside GL calls (llvmpipe does, for
// mipmaps and immediate-mode quads); the pipeline's own code must not.
TEST_F(PipelineTest, AFrameAllocatesNothing)
{
    prepare(160, 90);
    Ref<TestScenePart> part = new TestScenePart();
    ASSERT_TRUE(part->init());
    frame(*part, 0.0f);
    frame(*part, 0.1f);
    ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW();
    const long before = programHeapAllocations();
    frame(*part, 0.2f);
    EXPECT_EQ(programHeapAllocations() - before, 0);

    // The count sees the program's own allocations.
    const long probe = programHeapAllocations();
    auto* kept = new std::vector<int>(100);
    EXPECT_GE(programHeapAllocations() - probe, 2);
    delete kept;
}

} // namespace
