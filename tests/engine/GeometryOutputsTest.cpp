/*
 * Table-driven checks of two geometry-stage helpers: geometryOutputComponents, which counts from
 * shader text how many float components each emitted vertex carries, and allowedGeometryVertices,
 * which trims a requested vertex count to device limits. Each failing case is reported with its
 * label or its inputs.
 */
#include "gpu/GeometryOutputs.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The four components of gl_Position are counted in every case: vec3 + vec3 + vec2 plus 4 gives
// 12, gl_TexCoord[1] counts two units of four (8), and a variable index counts all eight units
// (32).
TEST(GeometryOutputs, ComponentsPerVertexCountedFromTheText)
{
    struct Case {
        const char* what;
        const char* source;
        int32_t components;
    };
    const Case cases[] = {
        {"gl_Position only", "#version 150\nvoid main() { gl_Position = vec4(0.0); EmitVertex(); }", 4},
        {"three outputs, one with a qualifier",
         "out vec3 viewPosition;\nflat out vec3 viewNormal;\nout vec2 texCoord;\nvoid main() {}", 12},
        {"arrays and several names in one declaration", "out float a[3], b;\nout mat3 m;\n", 4 + 3 + 1 + 9},
        {"parameters and locals are not outputs",
         "void f(out vec4 x) { vec4 out_ = x; }\nout vec2 uv;\n", 6},
        {"comments and the primitive layouts are skipped",
         "layout(triangle_strip, max_vertices = 4) out;\n// out vec4 gone;\n/* out mat4 gone; */\n"
         "out vec2 uv;\n",
         6},
        {"a block's members", "out Vertex { vec3 normal; vec2 uv[2]; } outputs;\n", 4 + 3 + 4},
        {"built-ins named in the text",
         "void main() { gl_FrontColor = gl_in[0].gl_FrontColor; gl_TexCoord[1] = vec4(0.0); }", 4 + 4 + 8},
        {"a built-in array indexed by a variable counts all its units",
         "void main() { for (int i = 0; i < 2; ++i) gl_TexCoord[i] = vec4(0.0); }", 4 + 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometryOutputComponents(c.source), c.components) << c.what;
}

// Allowed is the smaller of maxVertices and maxTotal / components, never below 1: 1024 / 12 = 85
// beats 256, and 1024 / 2000 = 0 is raised to 1. Zero limits leave the request as it is.
TEST(GeometryOutputs, AllowedVerticesMeetBothLimits)
{
    struct Case {
        int32_t requested, components, maxVertices, maxTotal, allowed;
    };
    const Case cases[] = {
        {720, 12, 256, 1024, 85}, // the total is the tighter limit
        {1024, 4, 256, 4096, 256}, // the vertex count is
        {24, 12, 256, 1024, 24},   // within both: as asked
        {720, 12, 0, 0, 720},      // limits unknown: as asked
        {4, 2000, 256, 1024, 1},   // never below one vertex
    };
    for (const Case& c : cases)
        EXPECT_EQ(allowedGeometryVertices(c.requested, c.components, c.maxVertices, c.maxTotal), c.allowed)
            << c.requested << " vertices of " << c.components << " components";
}

} // namespace
