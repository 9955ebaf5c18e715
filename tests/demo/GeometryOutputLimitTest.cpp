// Every geometry program of the catalogue fits GL's limit on the components
// a geometry shader may emit in total: the vertex count of the linked
// program (GL_GEOMETRY_VERTICES_OUT) times the components per vertex its
// expanded source declares. Drivers that enforce the limit refuse to link a
// program over it, and the demo would not start.

#include "gpu/GeometryOutputs.h"
#include "gpu/Program.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/RenderTargets.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>

using namespace corvane;
using namespace orvo;

namespace {

class GeometryOutputLimitTest : public orvo::test::GLTest {
protected:
    void TearDown() override
    {
        ResourceRegistry::destroyInstance(Registry::Programs);
        GLTest::TearDown();
    }
};

TEST_F(GeometryOutputLimitTest, EveryGeometryProgramStaysWithinTheTotalOutputComponents)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_GEOMETRY_TOTAL_OUTPUT_COMPONENTS, &limit);
    ASSERT_GT(limit, 0);
    ASSERT_TRUE(loadPrograms());

    for (const GeometryProgramSpec& spec : kGeometryPrograms) {
        Ref<Program> program = ResourceRegistry::instance(Registry::Programs).findAs<Program>(spec.name);
        ASSERT_TRUE(program && program->geometryShader()) << spec.name;
        GLint vertices = 0;
        glGetProgramiv(program->handle(), GL_GEOMETRY_VERTICES_OUT, &vertices);
        const int32_t components = geometryOutputComponents(program->geometryShader()->source());
        EXPECT_GT(vertices, 0) << spec.name;
        EXPECT_LE(vertices * components, limit)
            << spec.name << ": " << vertices << " vertices of " << components << " components";
        EXPECT_LE(vertices, spec.maxVertices) << spec.name << ": the catalogue's count is the upper bound";
        if (std::string(spec.name) == "deferred_geometry_cubify") {
            EXPECT_GE(vertices, 24) << "a cube of six four-vertex strips";
        }
    }
}

} // namespace
