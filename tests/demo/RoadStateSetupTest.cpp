// The road's state node: visibility and length by beat, the "Length"
// uniform and the raster state it pushes.

#include "effects/RoadStateSetup.h"

#include "support/GLTestContext.h"
#include "support/ShaderFixture.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace orvo;

TEST(RoadStateSetup, VisibilityAndLengthByBeat)
{
    struct Case {
        float beat;
        bool visible;
        float length;
    };
    // Each case starts from a node shown with length 1.
    const Case cases[] = {
        {0.0f, false, 1.0f},    {21.99f, false, 1.0f},   {22.0f, true, 0.0f},
        {32.0f, true, 32.0f},   {50.0f, true, 89.6f},    {95.5f, true, 235.2f},
        {96.0f, true, 32.0f},   {104.0f, true, 16.0f},   {111.5f, true, 0.5f * 0.0625f * 32.0f},
        {112.0f, false, 1.0f},  {500.0f, false, 1.0f},   {-3.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beat);
        RoadStateSetup node;
        node.update(22.3125f); // length 1
        ASSERT_TRUE(node.visible());
        ASSERT_FLOAT_EQ(node.length(), 1.0f);
        node.update(c.beat);
        EXPECT_EQ(node.visible(), c.visible);
        EXPECT_NEAR(node.length(), c.length, 1e-4f);
    }
}

TEST(RoadStateSetup, RetractingShowsTheRoadHoweverPlaybackGotThere)
{
    // Started in the retraction (a seek, --from 100) or played into it from
    // before beat 22 or from the growth: the same road at the same beat.
    for (float before : {10.0f, 50.0f, 112.5f}) {
        RoadStateSetup node;
        EXPECT_EQ(node.kind(), NodeKind::State);
        node.update(before);
        node.update(100.0f);
        EXPECT_TRUE(node.visible()) << "after beat " << before;
        EXPECT_FLOAT_EQ(node.length(), 24.0f) << "after beat " << before;
    }
}

namespace {
class RoadStateSetupGLTest : public orvo::test::GLTest {};
} // namespace

TEST_F(RoadStateSetupGLTest, PushSetsLengthAndDrawsBothSides)
{
    Ref<Program> withLength = orvo::test::linkProgram(R"(#version 150 compatibility
uniform float Length;
in vec3 POSITION;
in vec2 TEXCOORD;
out float hidden;
void main()
{
    hidden = TEXCOORD.y - Length;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
)",
                                                      R"(#version 150 compatibility
in float hidden;
void main() { if (hidden > 0.0) discard; gl_FragColor = vec4(1.0); }
)");
    ASSERT_TRUE(withLength);
    Ref<Program> without = orvo::test::linkProgram(orvo::test::kPositionVertexShader, orvo::test::kWhiteFragmentShader);
    ASSERT_TRUE(without);

    Ref<Device> device = makeRef<Device>();
    device->resetState();
    StateSet states;
    states.setDevice(device);
    RoadStateSetup node;
    node.update(32.0f);

    states.pushProgram(withLength);
    node.push(states);
    EXPECT_FALSE(device->rasterState().cullEnabled);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLfloat length = -1.0f;
    glGetUniformfv(static_cast<GLuint>(withLength->handle()), withLength->findUniform("Length")->location, &length);
    EXPECT_EQ(length, 32.0f);
    node.pop(states);
    states.popProgram();

    // A program without the uniform, and no program at all: only the
    // raster state changes.
    states.pushProgram(without);
    node.push(states);
    node.pop(states);
    states.popProgram();
    node.push(states);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    node.pop(states);
    device->resetState();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
