// Pipes on llvmpipe: one static capped tube along a stretch of a path.

#include "effects/Pipe.h"

#include "support/GLTestContext.h"
#include "support/OffscreenTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvane;
using namespace orvo;
using namespace orvo::test;

namespace {

class PipeTest : public GLTest {};

// Along +z at unit speed, starting from (1, 2, 0).
class LineFunctor : public PipeFunctor {
public:
    Vector3 position(float t) override { return Vector3(1.0f, 2.0f, t); }
};

// The electric chair's configuration.
Ref<Pipe> chairPipe()
{
    // These settings give a radius of 0.03125, 8 vertices per ring and 32 rings per unit of path.
    Ref<Pipe> pipe = makeRef<Pipe>();
    pipe->profileScale = 0.03125f;
    pipe->ringVertices = 8;
    pipe->segmentsPerUnit = 32;
    pipe->uScale = 0.25f;
    pipe->vScale = 32.0f;
    return pipe;
}

// This checks all three components, since a zero-length path could lead to division by zero when
// vectors are normalised.
bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

TEST_F(PipeTest, TooShortAStretchGivesNoMesh)
{
    LineFunctor line;
    Ref<Pipe> pipe = chairPipe();
    // One segment, 1/32 at 32 per unit, is too short for the two rings a mesh needs.
    EXPECT_FALSE(pipe->build(line, 3.0f, 3.0f + 1.0f / 32.0f));
    EXPECT_FALSE(pipe->build(line, 3.0f, 2.0f)) << "a stretch running backwards";

    // Two segments give the smallest stretch that still builds a mesh.
    Ref<Mesh> mesh = pipe->build(line, 3.0f, 3.0f + 2.0f / 32.0f);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->binCount(), 1);
    const MeshBin& bin = mesh->bin(0);
    // Two rings: 2 × 8 band triangles and 2 × 8 cap triangles.
    EXPECT_EQ(bin.count, 96u);
    EXPECT_EQ(bin.reserved, 96u);
    EXPECT_EQ(bin.first, 0u);
    EXPECT_EQ(bin.minVertex, 0u);
    // Vertices: 8 × 2 ring vertices, plus 8 × 2 cap copies, plus 2 cap centres = 34.
    EXPECT_EQ(bin.maxVertex, 34u);
    EXPECT_EQ(bin.primitive, static_cast<uint32_t>(PrimitiveType::Triangles));
    // Each vertex has 3 position, 3 normal and 2 texture floats, which is 32 bytes.
    EXPECT_EQ(bufferSize(*mesh->vertexBuffer()), 34 * 32);
    EXPECT_EQ(mesh->indexBuffer()->indexSize(), 2);
    // Index capacity is K = r(6n + 3) + 3 = 8 × 15 + 3 = 123, which is more than the 96 indices
    // drawn.
    EXPECT_EQ(bufferSize(*mesh->indexBuffer()), (8 * (2 * 6 + 3) + 3) * 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PipeTest, RunsForwardFromStartToEndWithTextureAcrossTheWholePipe)
{
    LineFunctor line;
    Ref<Mesh> mesh = chairPipe()->build(line, 0.0f, 1.0f);
    ASSERT_TRUE(mesh);
    const int r = 8, n = 32;
    ASSERT_EQ(mesh->bin(0).count, static_cast<uint32_t>(6 * r * n));
    // The layout is n rings of r vertices, then each cap as r ring copies plus a centre: 8 × 34 +
    // 2 = 274.
    std::vector<SurfaceVertex> v = readBuffer<SurfaceVertex>(*mesh->vertexBuffer(), r * (n + 2) + 2);
    for (int f = 0; f < n; ++f) {
        const SurfaceVertex* ring = &v[f * r];
        for (int i = 0; i < r; ++i) {
            // The line runs at unit speed along z, so ring f sits at z = f / 32.
            EXPECT_NEAR(ring[i].position.z, f / 32.0f, 1e-6f);
            // Each ring vertex lies within 0.032 of the axis through (1, 2), which is just over
            // the radius 0.03125.
            EXPECT_LT((ring[i].position - Vector3(1.0f, 2.0f, ring[i].position.z)).length(), 0.032f);
        }
        EXPECT_EQ(ring[0].u, 0.0f);
        // u runs from 0 to uScale over the r vertices with no duplicate, so the last vertex takes
        // the full 0.25.
        EXPECT_EQ(ring[r - 1].u, 0.25f);
        EXPECT_NE(ring[0].position, ring[r - 1].position) << "no seam vertex";
    }
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_EQ(v[(n - 1) * r].v, 32.0f) << "v reaches vScale exactly";
    // The first ring's cap faces back along the path, the last ring's along it.
    EXPECT_NEAR(v[n * r].normal.z, -1.0f, 1e-6f);
    EXPECT_NEAR(v[n * r + r].normal.z, -1.0f, 1e-6f);
    EXPECT_NEAR(v[n * r + r + 1].normal.z, 1.0f, 1e-6f);
    EXPECT_NEAR(v[n * r + 2 * r + 1].position.z, 31.0f / 32.0f, 1e-6f);
}

TEST_F(PipeTest, IndexWidthAtTheSixteenBitBoundary)
{
    LineFunctor line;
    struct Case {
        int ringVertices;
        float span;
        int32_t indexSize;
        int capacity;
    };
    // K = r (6 n + 3) + 3 is a multiple of 3: 65535 is the largest with
    // 16-bit indices, 65538 the next one possible.
    const Case cases[] = {{4, 2730.0f, 2, 65535}, {5, 2184.0f, 4, 65538}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        Ref<Pipe> pipe = makeRef<Pipe>();
        pipe->ringVertices = c.ringVertices;
        // One segment per unit makes n equal to the span.
        pipe->segmentsPerUnit = 1;
        Ref<Mesh> mesh = pipe->build(line, 0.0f, c.span);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->indexBuffer()->indexSize(), c.indexSize);
        EXPECT_EQ(bufferSize(*mesh->indexBuffer()), c.capacity * c.indexSize);
        const int n = static_cast<int>(c.span), r = c.ringVertices;
        const uint32_t count = static_cast<uint32_t>(6 * r * n);
        ASSERT_EQ(mesh->bin(0).count, count);
        // The last index is the tail cap's: (s, S + r - 1, S).
        uint32_t last = c.indexSize == 4 ? readBuffer<uint32_t>(*mesh->indexBuffer(), count).back()
                                         : readBuffer<uint16_t>(*mesh->indexBuffer(), count).back();
        // For r = 4 and n = 2730 the expected value is 10920 + 5 = 10925.
        EXPECT_EQ(last, static_cast<uint32_t>(n * r + r + 1));
    }
}

TEST_F(PipeTest, MeshesOutliveThePipeAndDegeneratePathsStayFinite)
{
    class Still : public PipeFunctor {
    public:
        // A path that never moves gives zero-length tangents, which tests the degenerate case.
        Vector3 position(float) override { return Vector3(0.0f, 0.0f, 0.0f); }
    };
    Ref<Mesh> line, still;
    {
        Ref<Pipe> pipe = makeRef<Pipe>();
        LineFunctor l;
        Still s;
        line = pipe->build(l, 0.0f, 2.0f);
        still = pipe->build(s, 0.0f, 2.0f);
    }
    ASSERT_TRUE(line && still);
    // Each build gets its own vertex buffer.
    EXPECT_NE(line->vertexBuffer().get(), still->vertexBuffer().get());
    for (const SurfaceVertex& v : readBuffer<SurfaceVertex>(*still->vertexBuffer(), still->bin(0).maxVertex)) {
        EXPECT_TRUE(finite(v.position));
        EXPECT_TRUE(finite(v.normal));
    }
    const Vector3 first = readBuffer<SurfaceVertex>(*line->vertexBuffer(), 1)[0].position;
    EXPECT_EQ(first.z, 0.0f);
    EXPECT_NEAR((first - Vector3(1.0f, 2.0f, 0.0f)).length(), 1.0f, 1e-6f) << "profile radius 1 at angle 0";
}

TEST_F(PipeTest, NoPointerFromGLGivesNoMesh)
{
    LineFunctor line;
    Ref<Pipe> pipe = makeRef<Pipe>();
    FailingMapBuffer failing;
    // The failing object stays alive across this build. The build must give no mesh and leave no
    // GL error pending.
    EXPECT_FALSE(pipe->build(line, 0.0f, 2.0f));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
