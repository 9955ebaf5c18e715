// The geometry programs that turn particles into boxes emit nothing for a
// box out of view: the picture must be the one the plain programs
// (REFERENCE_PATH, every box emitted) draw, with fewer primitives.

#include "core/Matrix4.h"
#include "gpu/Device.h"
#include "gpu/Framebuffer.h"
#include "gpu/Program.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/RenderTargets.h"
#include "scene/Camera.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <vector>

using namespace corvane;
using namespace orvo;

namespace {

class BoxCullingTest : public orvo::test::GLTest {
protected:
    void TearDown() override
    {
        ResourceRegistry::destroyInstance(Registry::Programs);
        GLTest::TearDown();
    }
};

TEST_F(BoxCullingTest, BoxesOutOfViewAreLeftOutAndThePictureStaysThePlainOne)
{
    ASSERT_TRUE(loadPrograms());
    const int size = 96;
    Ref<Texture2D> colour = makeRef<Texture2D>(), normalDepth = makeRef<Texture2D>();
    colour->create(size, size, TextureFormat::RGBA);
    normalDepth->create(size, size, TextureFormat::RGBA32F);
    Ref<Framebuffer> target = makeRef<Framebuffer>();
    target->attach(0, colour);
    target->attach(1, normalDepth);
    target->setSize(size, size);
    ASSERT_TRUE(target->create());

    // Particles (position, then size, life and inverse mass) seen from the
    // origin down -z: a grid in front of the camera, with its edges cut by
    // the frame, and particles beside it, behind the eye and past the far
    // plane.
    std::vector<float> particles;
    auto add = [&](float x, float y, float z, float edge) {
        particles.insert(particles.end(), {x, y, z, edge, 0.4f, 1.0f});
    };
    for (int i = -6; i <= 6; ++i)
        for (int j = -6; j <= 6; ++j)
            add(static_cast<float>(i) * 1.1f, static_cast<float>(j) * 1.1f, -8.0f, 0.8f);
    for (int k = 0; k < 40; ++k) {
        const float t = static_cast<float>(k);
        add(30.0f + t, 0.0f, -8.0f, 0.8f);   // far to the right
        add(0.0f, -30.0f - t, -8.0f, 0.8f);  // far below
        add(0.0f, 0.0f, 5.0f + t, 0.8f);     // behind the eye
        add(0.0f, 0.0f, -70.0f - t, 0.8f);   // past the far plane
    }
    const GLsizei count = static_cast<GLsizei>(particles.size() / 6);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * sizeof(float)), particles.data(),
                 GL_STATIC_DRAW);

    Ref<Camera> camera = makeRef<Camera>();
    camera->setFieldOfView(60.0f);
    camera->setNearPlane(1.0f);
    camera->setFarPlane(60.0f);
    camera->computeMatrices(1.0f);
    Ref<Device> device = makeRef<Device>();

    for (const char* name : {"particle_cubes", "particle_extrude"}) {
        SCOPED_TRACE(name);
        const Ref<Program> fast = ResourceRegistry::instance(Registry::Programs).findAs<Program>(name);
        const Ref<Program> plain = referenceProgram(name);
        ASSERT_TRUE(fast && plain);
        auto draw = [&](const Program& program, GLuint* primitives) {
            device->resetState();
            device->bindFramebuffer(target);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            device->setProjectionMatrix(camera->projection());
            device->setModelViewMatrix(Matrix4());
            glUseProgram(program.handle());
            const GLint position = glGetAttribLocation(program.handle(), "POSITION");
            const GLint data = glGetAttribLocation(program.handle(), "NORMAL");
            EXPECT_GE(position, 0);
            EXPECT_GE(data, 0);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glEnableVertexAttribArray(static_cast<GLuint>(position));
            glEnableVertexAttribArray(static_cast<GLuint>(data));
            glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, 24, nullptr);
            glVertexAttribPointer(static_cast<GLuint>(data), 3, GL_FLOAT, GL_FALSE, 24,
                                  reinterpret_cast<const void*>(12));
            GLuint query = 0;
            glGenQueries(1, &query);
            glBeginQuery(GL_PRIMITIVES_GENERATED, query);
            glDrawArrays(GL_POINTS, 0, count);
            glEndQuery(GL_PRIMITIVES_GENERATED);
            glGetQueryObjectuiv(query, GL_QUERY_RESULT, primitives);
            glDeleteQueries(1, &query);
            glDisableVertexAttribArray(static_cast<GLuint>(position));
            glDisableVertexAttribArray(static_cast<GLuint>(data));
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glUseProgram(0);
            std::vector<float> picture(static_cast<size_t>(size) * size * 4);
            normalDepth->bind();
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, picture.data());
            normalDepth->unbind();
            device->resetState();
            return picture;
        };
        GLuint plainPrimitives = 0, fastPrimitives = 0;
        const std::vector<float> expected = draw(*plain, &plainPrimitives);
        const std::vector<float> culled = draw(*fast, &fastPrimitives);
        size_t covered = 0, differing = 0;
        for (size_t i = 3; i < expected.size(); i += 4)
            covered += expected[i] > 0.0f; // a depth was written
        for (size_t i = 0; i < expected.size(); ++i)
            differing += expected[i] != culled[i];
        EXPECT_GT(covered, static_cast<size_t>(size * size) / 3) << "the grid fills much of the picture";
        EXPECT_EQ(differing, 0u) << "values of the normals and depths that the culling changed";
        // Each box is six strips of two triangles; 169 boxes of the grid,
        // of which the frame cuts some, and 160 out of view.
        EXPECT_EQ(plainPrimitives, static_cast<GLuint>(count) * 12u);
        EXPECT_LE(fastPrimitives, 169u * 12u);
        EXPECT_GT(fastPrimitives, 60u * 12u);
    }
    glDeleteBuffers(1, &buffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
