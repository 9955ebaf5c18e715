// The road's turtle: cross-sections, mitred corners, diagonals, stretches
// and quarter circles, written as a quad strip.

#include "effects/Road.h"

#include "support/GLTestContext.h"
#include "support/OffscreenTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvo;

namespace {

struct Ribbon {
    std::vector<SurfaceVertex> vertices;
    int capacity = 0;

    size_t sections() const { return vertices.size() / 2; }
    const SurfaceVertex& left(size_t k) const { return vertices[2 * k]; }
    const SurfaceVertex& right(size_t k) const { return vertices[2 * k + 1]; }
    // The centre of section k in the plane (world x, z).
    Vector3 centre(size_t k) const { return (left(k).position + right(k).position) * 0.5f; }
    float width(size_t k) const { return (right(k).position - left(k).position).length(); }
};

Ribbon run(const std::string& commands, float step = 1.0f, float halfWidth = 0.0625f)
{
    Road road;
    road.stepLength = step;
    road.halfWidth = halfWidth;
    road.commands = commands;
    Ribbon ribbon;
    ribbon.capacity = road.vertexCapacity();
    // Room for more than the capacity, filled with a marker, to see that
    // the road never writes past it.
    std::vector<SurfaceVertex> buffer(ribbon.capacity + 4);
    for (SurfaceVertex& v : buffer)
        v.u = -7.0f;
    int count = road.writeVertices(buffer.data());
    EXPECT_LE(count, ribbon.capacity);
    for (size_t i = static_cast<size_t>(count); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i].u, -7.0f) << "written past the vertex count";
    buffer.resize(static_cast<size_t>(count));
    ribbon.vertices = buffer;
    return ribbon;
}

bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void expectWellFormed(const Ribbon& r)
{
    for (size_t k = 0; k < r.sections(); ++k) {
        EXPECT_TRUE(finite(r.left(k).position) && finite(r.right(k).position)) << k;
        EXPECT_EQ(r.left(k).position.y, 0.0f);
        EXPECT_EQ(r.left(k).normal, Vector3(0, -1, 0));
        EXPECT_EQ(r.right(k).normal, Vector3(0, -1, 0));
        EXPECT_EQ(r.left(k).u, 0.0f);
        EXPECT_EQ(r.right(k).u, 1.0f);
    }
}

} // namespace

TEST(Road, CubeWorldString)
{
    const std::string commands = "luldluldrdrurdrdluldluldrdrurdru";
    Ribbon r = run(commands);
    EXPECT_EQ(r.capacity, 66);
    ASSERT_EQ(r.vertices.size(), 66u);
    ASSERT_EQ(r.sections(), 33u);
    expectWellFormed(r);

    EXPECT_EQ(r.left(0).v, 0.0f);
    EXPECT_EQ(r.right(0).v, 0.0f);
    EXPECT_EQ(r.left(32).v, 32.0f);
    EXPECT_EQ(r.right(32).v, 32.0f);
    for (size_t k = 1; k < r.sections(); ++k) {
        EXPECT_GT(r.left(k).v, r.left(k - 1).v) << k;
        EXPECT_GT(r.right(k).v, r.right(k - 1).v) << k;
        // Corners are mitred, so each section's centre stays on the pen's
        // path and the width grows by √2 at most.
        EXPECT_GE(r.width(k), 0.125f - 1e-6f);
        EXPECT_LE(r.width(k), 0.125f * std::sqrt(2.0f) + 1e-6f);
    }
    // The pen ends where the moves add up to.
    float x = 0.0f, z = 0.0f;
    for (char c : commands) {
        x += c == 'r' ? 1.0f : c == 'l' ? -1.0f : 0.0f;
        z += c == 'u' ? 1.0f : c == 'd' ? -1.0f : 0.0f;
    }
    expectNear(r.centre(32), Vector3(x, 0.0f, z));
}

TEST(Road, OneStraightCommand)
{
    Ribbon r = run("l", 2.0f, 0.5f);
    ASSERT_EQ(r.vertices.size(), 4u);
    expectWellFormed(r);
    // Moving along -x the across-vector is (0, 1) in the plane; the left
    // corner is the pen minus it.
    EXPECT_EQ(r.left(0).position, Vector3(0.0f, 0.0f, -0.5f));
    EXPECT_EQ(r.right(0).position, Vector3(0.0f, 0.0f, 0.5f));
    EXPECT_EQ(r.left(1).position, Vector3(-2.0f, 0.0f, -0.5f));
    EXPECT_EQ(r.right(1).position, Vector3(-2.0f, 0.0f, 0.5f));
    EXPECT_EQ(r.left(0).v, 0.0f);
    EXPECT_EQ(r.left(1).v, 2.0f);
    EXPECT_EQ(r.right(1).v, 2.0f);
}

TEST(Road, StraightRunHasNoCornerAndACornerIsMitred)
{
    Ribbon straight = run("ll");
    ASSERT_EQ(straight.sections(), 3u);
    EXPECT_EQ(straight.left(1).position, Vector3(-1.0f, 0.0f, -0.0625f));
    EXPECT_EQ(straight.left(1).v, 1.0f);
    EXPECT_EQ(straight.right(1).v, 1.0f);

    // Left then up: the shared section's corners move to where the edges
    // meet; the outer edge grows by the half width, the inner one shrinks.
    Ribbon corner = run("lu");
    ASSERT_EQ(corner.sections(), 3u);
    expectWellFormed(corner);
    expectNear(corner.left(1).position, Vector3(-1.0625f, 0.0f, -0.0625f));
    expectNear(corner.right(1).position, Vector3(-0.9375f, 0.0f, 0.0625f));
    EXPECT_FLOAT_EQ(corner.left(1).v, 1.0625f);
    EXPECT_FLOAT_EQ(corner.right(1).v, 0.9375f);
    expectNear(corner.left(2).position, Vector3(-1.0625f, 0.0f, 1.0f));
    expectNear(corner.right(2).position, Vector3(-0.9375f, 0.0f, 1.0f));
    EXPECT_EQ(corner.left(2).v, 2.0f);
    // The first section is already out of reach of the corner.
    EXPECT_EQ(corner.left(0).position, Vector3(0.0f, 0.0f, -0.0625f));
}

TEST(Road, Diagonals)
{
    // A repeated diagonal stretches its section instead of adding one.
    Ribbon r = run("CruCru", 1.0f, 0.5f);
    ASSERT_EQ(r.sections(), 2u);
    expectWellFormed(r);
    const float h = 0.5f / std::sqrt(2.0f);
    // Across-vector of the move (1, 1): (1, -1)/√2.
    expectNear(r.left(0).position, Vector3(-h, 0.0f, h));
    expectNear(r.right(0).position, Vector3(h, 0.0f, -h));
    expectNear(r.centre(1), Vector3(2.0f, 0.0f, 2.0f));
    expectNear(r.left(1).position, Vector3(2.0f - h, 0.0f, 2.0f + h));
    EXPECT_EQ(r.left(1).v, 2.0f);
    EXPECT_EQ(r.right(1).v, 2.0f);

    // A different diagonal turns a mitred corner.
    Ribbon turn = run("CruCrd", 1.0f, 0.25f);
    ASSERT_EQ(turn.sections(), 3u);
    expectWellFormed(turn);
    expectNear(turn.centre(2), Vector3(2.0f, 0.0f, 0.0f));
    // The peak's corners lie on the ribbon's centre line x = 1.
    EXPECT_NEAR(turn.left(1).position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(turn.right(1).position.x, 1.0f, 1e-5f);
    EXPECT_NE(turn.left(1).v, turn.right(1).v);
}

TEST(Road, StretchRepeatsThePreviousMove)
{
    Ribbon r = run("lmm");
    ASSERT_EQ(r.sections(), 2u);
    expectNear(r.centre(1), Vector3(-3.0f, 0.0f, 0.0f));
    EXPECT_EQ(r.left(1).v, 3.0f);
    EXPECT_EQ(r.right(1).v, 3.0f);

    EXPECT_EQ(run("m").vertices.size(), 0u) << "ignored as the first character";
    Ribbon afterDiagonal = run("Clum");
    ASSERT_EQ(afterDiagonal.sections(), 2u);
    expectNear(afterDiagonal.centre(1), Vector3(-2.0f, 0.0f, 2.0f));
}

// The eight turns: each quarter circle of radius s runs from the pen to
// pen + a + b in 8 samples on a circle about the table's centre, with the
// ribbon's width kept and v growing by s / 7 per sample.
TEST(Road, QuarterCircles)
{
    struct Turn {
        const char* commands;
        Vector3 centre, end; // in world x, z
    };
    const Turn turns[] = {
        {"cru", {0, 0, 1}, {1, 0, 1}},   {"cur", {1, 0, 0}, {1, 0, 1}},
        {"clu", {0, 0, 1}, {-1, 0, 1}},  {"cul", {-1, 0, 0}, {-1, 0, 1}},
        {"crd", {0, 0, -1}, {1, 0, -1}}, {"cdr", {1, 0, 0}, {1, 0, -1}},
        {"cld", {0, 0, -1}, {-1, 0, -1}}, {"cdl", {-1, 0, 0}, {-1, 0, -1}},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.commands);
        Ribbon r = run(t.commands, 1.0f, 0.1f);
        EXPECT_EQ(r.capacity, 2 + 16 + 2 + 2);
        ASSERT_EQ(r.sections(), 9u) << "the start and eight samples";
        expectWellFormed(r);
        expectNear(r.centre(1), Vector3(0, 0, 0));
        expectNear(r.centre(8), t.end);
        for (size_t k = 1; k <= 8; ++k) {
            EXPECT_NEAR((r.centre(k) - t.centre).length(), 1.0f, 1e-5f) << k;
            EXPECT_NEAR(r.width(k), 0.2f, 1e-5f) << k;
            // The across-vector is radial: one corner on the inner circle.
            float inner = std::min((r.left(k).position - t.centre).length(),
                                   (r.right(k).position - t.centre).length());
            EXPECT_NEAR(inner, 0.9f, 1e-5f) << k;
            EXPECT_NEAR(r.left(k).v, (k - 1) / 7.0f, 1e-6f) << k;
        }
    }
}

// Consecutive sections some way apart must not make a bow-tie: the left
// edge and the right edge of their quad do not cross, and no corner is
// mitred wider than a right angle needs. (An arc may swap the sides at its
// first sample, which lies on the section before it: a quad of no area.)
// A turn right after an arc meets the arc's last chord, a little more than
// a right angle: its mitre is at most 0.2 / cos(48.3°), about 0.3, wide.
TEST(Road, ArcsBetweenStraightsDoNotTwistTheStrip)
{
    auto orient = [](const Vector3& a, const Vector3& b, const Vector3& c) {
        return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
    };
    auto cross = [&](const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
        return orient(a, b, c) * orient(a, b, d) < 0.0f && orient(c, d, a) * orient(c, d, b) < 0.0f;
    };
    for (const char* commands : {"rcrul", "ucurd", "ucurr", "lcluu", "lcluru", "dcdrl", "rrcrdcdlll"}) {
        SCOPED_TRACE(commands);
        Ribbon r = run(commands, 1.0f, 0.1f);
        expectWellFormed(r);
        for (size_t k = 1; k < r.sections(); ++k) {
            EXPECT_LE(r.width(k), 0.31f) << k;
            if ((r.centre(k) - r.centre(k - 1)).length() < 1e-4f)
                continue;
            EXPECT_FALSE(cross(r.left(k - 1).position, r.left(k).position, r.right(k - 1).position,
                               r.right(k).position))
                << k;
        }
    }
}

TEST(Road, OddInputStaysFinite)
{
    struct Case {
        const char* commands;
        size_t sections;
    };
    const Case cases[] = {
        {"", 0},
        {"xyz", 0},
        {"lC", 2},      // too short: the 'C' is ignored
        {"lc", 2},
        {"Cl", 2},      // read as 'l'
        {"lCxu", 3},    // not directions: 'C' and 'x' are ignored, 'u' turns
        {"lr", 3},      // a reversal: parallel edges, no mitre point
        {"lml", 3},     // the same direction after a stretch
        {"Clr", 2},     // a diagonal that goes nowhere
        {"CruCur", 3},  // the same direction by another name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        Ribbon r = run(c.commands);
        EXPECT_EQ(r.sections(), c.sections);
        for (const SurfaceVertex& v : r.vertices) {
            EXPECT_TRUE(finite(v.position));
            EXPECT_TRUE(std::isfinite(v.v));
        }
    }
}

namespace {
class RoadBuildTest : public orvo::test::GLTest {};
} // namespace

TEST_F(RoadBuildTest, BuildsAQuadStripInAStaticBuffer)
{
    Road road;
    road.halfWidth = 0.0625f;
    road.commands = "luldluldrdrurdrdluldluldrdrurdru";
    corvane::Ref<corvane::Mesh> mesh = road.build();
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->indexBuffer());
    ASSERT_EQ(mesh->binCount(), 1);
    const corvane::MeshBin& bin = mesh->bin(0);
    EXPECT_EQ(bin.first, 0u);
    EXPECT_EQ(bin.count, 66u);
    EXPECT_EQ(bin.reserved, 66u);
    EXPECT_EQ(bin.minVertex, 0u);
    EXPECT_EQ(bin.maxVertex, 66u);
    EXPECT_EQ(bin.primitive, static_cast<uint32_t>(corvane::PrimitiveType::QuadStrip));
    EXPECT_EQ(orvo::test::bufferSize(*mesh->vertexBuffer()), 66 * 32);
    EXPECT_EQ(mesh->vertexBuffer()->usage(), corvane::BufferUsage::StaticDraw);

    std::vector<SurfaceVertex> written = orvo::test::readBuffer<SurfaceVertex>(*mesh->vertexBuffer(), 66);
    std::vector<SurfaceVertex> expected(66);
    ASSERT_EQ(road.writeVertices(expected.data()), 66);
    for (size_t i = 0; i < 66; ++i) {
        EXPECT_EQ(written[i].position, expected[i].position) << i;
        EXPECT_EQ(written[i].v, expected[i].v) << i;
    }
    EXPECT_EQ(written[65].v, 32.0f);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    orvo::test::FailingMapBuffer failing;
    corvane::Ref<corvane::Mesh> empty = road.build();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->bin(0).count, 0u) << "nothing is drawn from a buffer that was not written";
}
