// The geometry programs that turn particles into boxes emit nothing for a
// box out of view, and of a box seen from outside only the three faces on
// the eye's side: the picture must be the one the plain programs
// (REFERENCE_PATH, every face of every box emitted) draw, with fewer
// primitives.

#include "core/Matrix4.h"
#include "gpu/Device.h"
#include "gpu/Framebuffer.h"
#include "gpu/Program.h"
#include "gpu/RenderStates.h"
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

constexpr int kSize = 96;
const char* const kBoxPrograms[] = {"particle_cubes", "particle_extrude"};

// Particles (position, then size, life and inverse mass) drawn through a box
// program from the origin looking down -z, into a G-buffer's two targets
// with the depth test the geometry pass uses.
class BoxCullingTest : public orvo::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(loadPrograms());
        colour_ = makeRef<Texture2D>();
        normalDepth_ = makeRef<Texture2D>();
        depth_ = makeRef<Texture2D>();
        depth_->create(kSize, kSize, TextureFormat::Depth24Stencil8);
        colour_->create(kSize, kSize, TextureFormat::RGBA);
        normalDepth_->create(kSize, kSize, TextureFormat::RGBA32F);
        target_ = makeRef<Framebuffer>();
        target_->attach(0, colour_);
        target_->attach(1, normalDepth_);
        target_->attach(6, depth_); // depth and stencil
        target_->setSize(kSize, kSize);
        ASSERT_TRUE(target_->create());
        camera_ = makeRef<Camera>();
        camera_->setFieldOfView(60.0f);
        camera_->setNearPlane(1.0f);
        camera_->setFarPlane(60.0f);
        camera_->computeMatrices(1.0f);
        device_ = makeRef<Device>();
    }

    void TearDown() override
    {
        target_.reset();
        colour_.reset();
        normalDepth_.reset();
        depth_.reset();
        device_.reset();
        ResourceRegistry::destroyInstance(Registry::Programs);
        GLTest::TearDown();
    }

    void add(float x, float y, float z, float edge) { particles_.insert(particles_.end(), {x, y, z, edge, 0.4f, 1.0f}); }

    // Normals and depths of the picture; the primitives the program emitted
    // go to *primitives.
    std::vector<float> draw(const Program& program, bool cull, GLuint* primitives)
    {
        const GLsizei count = static_cast<GLsizei>(particles_.size() / 6);
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles_.size() * sizeof(float)),
                     particles_.data(), GL_STATIC_DRAW);
        device_->resetState();
        device_->bindFramebuffer(target_);
        RasterState raster;
        raster.cullEnabled = cull;
        device_->applyRasterState(raster);
        DepthStencilState depth;
        depth.depthTest = true;
        device_->applyDepthStencilState(depth);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        device_->setProjectionMatrix(orthographic_ ? Matrix4::orthographic(-8.0f, 8.0f, -8.0f, 8.0f, 1.0f, 60.0f)
                                                   : camera_->projection());
        device_->setModelViewMatrix(Matrix4());
        glUseProgram(program.handle());
        const GLint position = glGetAttribLocation(program.handle(), "POSITION");
        const GLint data = glGetAttribLocation(program.handle(), "NORMAL");
        EXPECT_GE(position, 0);
        EXPECT_GE(data, 0);
        glEnableVertexAttribArray(static_cast<GLuint>(position));
        glEnableVertexAttribArray(static_cast<GLuint>(data));
        glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glVertexAttribPointer(static_cast<GLuint>(data), 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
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
        glDeleteBuffers(1, &buffer);
        glUseProgram(0);
        std::vector<float> picture(static_cast<size_t>(kSize) * kSize * 4);
        normalDepth_->bind();
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, picture.data());
        normalDepth_->unbind();
        device_->resetState();
        return picture;
    }

    // Draws the particles through both forms of each box program and checks
    // that the pictures are equal; the plain form emits all twelve
    // triangles of every box. The fast form's primitives go to checkFast.
    template <typename Check>
    void compareWithPlain(bool cull, size_t minCovered, Check checkFast)
    {
        const GLuint boxes = static_cast<GLuint>(particles_.size() / 6);
        for (const char* name : kBoxPrograms) {
            SCOPED_TRACE(name);
            const Ref<Program> fast = ResourceRegistry::instance(Registry::Programs).findAs<Program>(name);
            const Ref<Program> plain = referenceProgram(name);
            ASSERT_TRUE(fast && plain);
            GLuint plainPrimitives = 0, fastPrimitives = 0;
            const std::vector<float> expected = draw(*plain, cull, &plainPrimitives);
            const std::vector<float> culled = draw(*fast, cull, &fastPrimitives);
            size_t covered = 0, differing = 0;
            for (size_t i = 3; i < expected.size(); i += 4)
                covered += expected[i] > 0.0f; // a depth was written
            for (size_t i = 0; i < expected.size(); ++i)
                differing += expected[i] != culled[i];
            EXPECT_GE(covered, minCovered) << "texels the boxes cover";
            EXPECT_EQ(differing, 0u) << "values of the normals and depths that the culling changed";
            EXPECT_EQ(plainPrimitives, boxes * 12u);
            checkFast(fastPrimitives);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    std::vector<float> particles_;
    bool orthographic_ = false;
    Ref<Texture2D> colour_, normalDepth_, depth_;
    Ref<Framebuffer> target_;
    Ref<Camera> camera_;
    Ref<Device> device_;
};

TEST_F(BoxCullingTest, BoxesOutOfViewAreLeftOutAndOnlyFacesOnTheEyesSideAreEmitted)
{
    // A grid in front of the camera, with its edges cut by the frame, and
    // boxes beside it, behind the eye and past the far plane.
    for (int i = -6; i <= 6; ++i)
        for (int j = -6; j <= 6; ++j)
            add(static_cast<float>(i) * 1.1f, static_cast<float>(j) * 1.1f, -8.0f, 0.8f);
    for (int k = 0; k < 40; ++k) {
        const float t = static_cast<float>(k);
        add(30.0f + t, 0.0f, -8.0f, 0.8f);  // far to the right
        add(0.0f, -30.0f - t, -8.0f, 0.8f); // far below
        add(0.0f, 0.0f, 5.0f + t, 0.8f);    // behind the eye
        add(0.0f, 0.0f, -70.0f - t, 0.8f);  // past the far plane
    }
    // Three faces (six triangles) for each box in view: 169 in the grid, of
    // which the frame cuts some; 160 out of view.
    compareWithPlain(true, static_cast<size_t>(kSize * kSize) / 3, [](GLuint fast) {
        EXPECT_LE(fast, 169u * 6u);
        EXPECT_GT(fast, 60u * 6u);
    });
}

TEST_F(BoxCullingTest, BoxesAtTheEyeOrTheNearPlaneEmitEveryFace)
{
    // Drawn two-sided, a box shows its inside where the near plane cuts it
    // open, and all around the eye when it holds the eye: such boxes need
    // all six faces.
    add(0.0f, 0.0f, 0.0f, 3.0f);
    compareWithPlain(false, static_cast<size_t>(kSize * kSize), [](GLuint fast) { EXPECT_EQ(fast, 12u); });

    // One cut open in the middle of the view, and one further out, which
    // needs three.
    particles_.clear();
    add(0.0f, 0.0f, -1.6f, 1.5f);
    add(0.0f, 2.5f, -9.0f, 1.0f);
    compareWithPlain(false, static_cast<size_t>(kSize * kSize) / 4, [](GLuint fast) { EXPECT_EQ(fast, 12u + 6u); });
}

TEST_F(BoxCullingTest, UnderAnOrthographicProjectionEveryFaceIsEmitted)
{
    // Faces on the eye's side are a perspective idea: looking along -z
    // without an eye point, a box beside the axis shows faces that point
    // away from the origin.
    for (int i = -3; i <= 3; ++i)
        add(static_cast<float>(i) * 2.2f, 1.5f, -40.0f, 1.2f);
    orthographic_ = true;
    compareWithPlain(true, static_cast<size_t>(kSize * kSize) / 20, [](GLuint fast) { EXPECT_EQ(fast, 7u * 12u); });
}

} // namespace
