// The geometry shared by worms and pipes: profiles, the carried frame, the
// ring, cap and index layout, and finite output on degenerate paths.

#include "effects/TubeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvo;

namespace {

bool finite(const Vector3& v)
{
    // True only when none of the three components is NaN or infinite. The degenerate-path tests
    // use it to catch a normalisation of a zero-length vector.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Passes when tangent, normal and binormal each have length 1 and each pair has a dot product of
// 0, all within 1e-5. A NaN component fails both the finite check and every EXPECT_NEAR after it.
void expectOrthonormal(const TubeFrame& f)
{
    EXPECT_TRUE(finite(f.tangent()) && finite(f.normal()) && finite(f.binormal()));
    EXPECT_NEAR(f.tangent().length(), 1.0f, 1e-5f);
    EXPECT_NEAR(f.normal().length(), 1.0f, 1e-5f);
    EXPECT_NEAR(f.binormal().length(), 1.0f, 1e-5f);
    EXPECT_NEAR(f.tangent().dot(f.normal()), 0.0f, 1e-5f);
    EXPECT_NEAR(f.tangent().dot(f.binormal()), 0.0f, 1e-5f);
    EXPECT_NEAR(f.normal().dot(f.binormal()), 0.0f, 1e-5f);
}

struct Tube {
    std::vector<SurfaceVertex> vertices;
    std::vector<uint32_t> indices;
    // buildTube gives this 2 * r + 2 records, and RingsSeamsAndCaps reads capRing[r].tangent as
    // the tail's direction.
    std::vector<CapRecord> capRing;
};

// A tube of the default worm profile (8 vertices) over the given points,
// u = i / 7 and v = ring index.
Tube buildTube(const std::vector<Vector3>& points, int r = 8, float scale = 0.25f)
{
    int n = static_cast<int>(points.size());
    std::vector<ProfilePoint> profile;
    buildSeamedProfile(profile, SuperformulaShape(), scale, r);
    // u runs from 0 to 1 across the ring, so the seam's first and last vertices get u 0 and 1; for
    // r = 8 that is 0, 1/7, ..., 7/7. v counts rings.
    std::vector<float> u(r), v(n);
    for (int i = 0; i < r; ++i)
        u[i] = static_cast<float>(i) / static_cast<float>(r - 1);
    for (int f = 0; f < n; ++f)
        v[f] = static_cast<float>(f);
    Tube t;
    // The writers fill raw pointers, so every buffer must be sized from these counts before
    // writing; for n = 2 and r = 8 they give 34 vertices and 96 indices.
    t.vertices.resize(tubeVertexCount(n, r));
    t.indices.resize(tubeIndexCount(n, r));
    t.capRing.resize(2 * r + 2);
    writeTubeVertices(t.vertices.data(), t.capRing.data(), points.data(), n, profile.data(),
                      u.data(), v.data(), r);
    writeTubeIndices(t.indices.data(), n, r);
    return t;
}

// Points on a circle of radius 2 in the x-z plane, rising 0.5 in y per radian, step radians apart.
// Consecutive points never coincide, so the path has no degenerate steps.
std::vector<Vector3> helix(int n, float step)
{
    std::vector<Vector3> points;
    for (int f = 0; f < n; ++f) {
        float t = f * step;
        points.emplace_back(std::cos(t) * 2.0f, t * 0.5f, std::sin(t) * 2.0f);
    }
    return points;
}

} // namespace

TEST(Superformula, DefaultShapeAndZeroRadius)
{
    float x, y;
    // With the default shape, φ = 0 gives radius 1 along the x axis, which Profile relies on
    // below.
    superformula(SuperformulaShape(), 0.0f, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    // At φ = π: t = π/4, g = cos + sin = √2, so the radius is 1/√2.
    superformula(SuperformulaShape(), 3.1415927f, x, y);
    EXPECT_NEAR(x, -1.0f / std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(y, 0.0f, 1e-6f);
    // A circle: m = 4 with n1 = n2 = n3 = 2 gives radius 1 everywhere.
    SuperformulaShape circle;
    circle.m = 4.0f;
    circle.n1 = circle.n2 = circle.n3 = 2.0f;
    for (float phi : {0.3f, 1.1f, 2.5f, 4.0f, 5.9f}) {
        superformula(circle, phi, x, y);
        EXPECT_NEAR(std::sqrt(x * x + y * y), 1.0f, 1e-6f) << phi;
    }
}

TEST(Profile, SeamedRingRepeatsItsFirstVertexAndClosedRingDoesNot)
{
    std::vector<ProfilePoint> seamed, closed;
    buildSeamedProfile(seamed, SuperformulaShape(), 2.0f, 8);
    buildClosedProfile(closed, SuperformulaShape(), 2.0f, 8);
    ASSERT_EQ(seamed.size(), 8u);
    ASSERT_EQ(closed.size(), 8u);

    // The seamed profile's last vertex repeats its first: positions agree within 1e-6 and normals
    // exactly, so the seam has no crease.
    EXPECT_NEAR(seamed[7].x, seamed[0].x, 1e-6f);
    EXPECT_NEAR(seamed[7].y, seamed[0].y, 1e-6f);
    EXPECT_EQ(seamed[7].nx, seamed[0].nx);
    EXPECT_EQ(seamed[7].ny, seamed[0].ny);
    // At φ = 0 the default radius is 1, so a scale of 2 puts vertex 0 at x = 2.
    EXPECT_FLOAT_EQ(seamed[0].x, 2.0f) << "profileScale scales the shape";

    // In the closed profile no two vertices lie within 0.1 of each other, so it has no repeated
    // seam vertex.
    for (size_t i = 0; i < 8; ++i)
        for (size_t j = i + 1; j < 8; ++j)
            EXPECT_GT(std::hypot(closed[i].x - closed[j].x, closed[i].y - closed[j].y), 0.1f);

    for (const auto* profile : {&seamed, &closed}) {
        for (const ProfilePoint& p : *profile) {
            EXPECT_NEAR(std::hypot(p.nx, p.ny), 1.0f, 1e-6f);
            // The shape is centred on the origin, so an outward normal has a positive dot product
            // with its vertex's position.
            EXPECT_GT(p.nx * p.x + p.ny * p.y, 0.0f) << "normals point outwards";
        }
    }
}

TEST(Profile, VertexNormalAveragesTheEdgesThatFollowIt)
{
    // Four points of the default shape make a kite symmetric about the x
    // axis. The normal of vertex k is the mean of edges k and k + 1, which
    // meet at vertex k + 1: it points at that vertex.
    std::vector<ProfilePoint> closed;
    buildClosedProfile(closed, SuperformulaShape(), 1.0f, 4);
    for (int k = 0; k < 4; ++k) {
        // The % 4 wraps round the ring: vertex 3's normal points at vertex 0.
        const ProfilePoint& next = closed[(k + 1) % 4];
        float len = std::hypot(next.x, next.y);
        EXPECT_NEAR(closed[k].nx, next.x / len, 1e-5f) << k;
        EXPECT_NEAR(closed[k].ny, next.y / len, 1e-5f) << k;
    }
}

TEST(TubeFrame, FollowsAStraightPathHeadToTail)
{
    TubeFrame f;
    // start takes the first two path points; the tangent runs from the first toward the second,
    // here (0, 0, -1).
    f.start(Vector3(1, 2, 3), Vector3(1, 2, 2));
    f.advance(Vector3(1, 2, 3));
    EXPECT_EQ(f.tangent(), Vector3(0, 0, -1));
    expectOrthonormal(f);
    Vector3 normal = f.normal();
    for (int k = 1; k < 5; ++k) {
        f.advance(Vector3(1, 2, 3.0f - k));
        EXPECT_EQ(f.tangent(), Vector3(0, 0, -1));
        // Exact equality: along a straight line the frame must be carried over unchanged, not
        // rebuilt and rounded.
        EXPECT_EQ(f.normal(), normal) << "a straight path does not twist the frame";
        expectOrthonormal(f);
    }
}

TEST(TubeFrame, DegeneratePathsKeepAFiniteOrthonormalFrame)
{
    struct Case {
        const char* name;
        std::vector<Vector3> points;
    };
    // The cases cover a zero step, a repeated point, steps parallel to the position vector, a path
    // through the origin and a reversal.
    const Case cases[] = {
        {"the path stands still", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"two equal points in the middle", {{0, 0, 1}, {0, 0, 2}, {0, 0, 2}, {0, 1, 3}}},
        {"moving along a line through the origin", {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}},
        {"passing through the origin", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        {"turning back on itself", {{0, 0, 1}, {0, 0, 2}, {0, 0, 1}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TubeFrame f;
        f.start(c.points[0], c.points[1]);
        expectOrthonormal(f);
        // Advancing through every point, including points[0] again, checks the frame after each
        // step, the zero step included.
        for (const Vector3& q : c.points) {
            f.advance(q);
            expectOrthonormal(f);
        }
    }
}

TEST(TubeFrame, TangentParallelToTheCarriedReferenceKeepsThePreviousNormal)
{
    TubeFrame f;
    Vector3 p0(5, 0, 0), p1(5, 0, 1);
    f.start(p0, p1);
    f.advance(p0);
    expectOrthonormal(f);
    Vector3 normal = f.normal();
    // Step exactly along the reference (the binormal just carried over):
    // reference × tangent vanishes.
    Vector3 q = p0 + f.reference();
    f.advance(q);
    expectOrthonormal(f);
    EXPECT_NEAR(f.normal().dot(normal), 1.0f, 1e-6f);
}

TEST(TubeGeometry, IndexLayoutForTwoRings)
{
    const int n = 2, r = 8;
    std::vector<uint16_t> idx(tubeIndexCount(n, r));
    // 96 = 3 × 32 triangles: (n - 1) bands of 2r = 16 plus two caps of r = 8.
    ASSERT_EQ(idx.size(), 96u);
    writeTubeIndices(idx.data(), n, r);
    // One band of 16 triangles, then two caps of 8 triangles each.
    EXPECT_EQ((std::vector<uint16_t>(idx.begin(), idx.begin() + 6)),
              (std::vector<uint16_t>{0, 1, 9, 0, 9, 8}));
    EXPECT_EQ((std::vector<uint16_t>(idx.begin() + 42, idx.begin() + 48)),
              (std::vector<uint16_t>{7, 0, 8, 7, 8, 15})) << "the band wraps round the ring";
    // Vertices: rings 0..15, head cap ring 16..23, head centre 24, tail cap ring 25..32, tail
    // centre 33, 34 in all.
    const int headCentre = n * r + r, tailCentre = n * r + 2 * r + 1;
    // The head fan walks its ring backwards and the tail fan forwards: t = 0 gives (24, 23, 16), t
    // = 7 gives (33, 32, 25).
    for (int t = 0; t < 8; ++t) {
        const uint16_t* head = &idx[48 + 3 * t];
        const uint16_t* tail = &idx[72 + 3 * t];
        EXPECT_EQ(head[0], headCentre);
        EXPECT_EQ(head[1], n * r + (r - 1 - t));
        EXPECT_EQ(head[2], n * r + (r - t) % r);
        EXPECT_EQ(tail[0], tailCentre);
        EXPECT_EQ(tail[1], n * r + r + 1 + t);
        EXPECT_EQ(tail[2], n * r + r + 1 + (t + 1) % r);
    }
    // Every index must name an existing vertex, or the mesh would read past the buffer.
    for (uint16_t i : idx)
        EXPECT_LT(i, tubeVertexCount(n, r));
    EXPECT_EQ(tubeVertexCount(n, r), 34);
}

TEST(TubeGeometry, RingsSeamsAndCaps)
{
    const int r = 8;
    std::vector<Vector3> points = helix(12, 0.2f);
    Tube t = buildTube(points, r);
    const int n = 12;

    for (const SurfaceVertex& v : t.vertices) {
        ASSERT_TRUE(finite(v.position) && finite(v.normal));
        EXPECT_NEAR(v.normal.length(), 1.0f, 1e-5f);
    }
    std::vector<ProfilePoint> profile;
    buildSeamedProfile(profile, SuperformulaShape(), 0.25f, r);
    for (int f = 0; f < n; ++f) {
        const SurfaceVertex* ring = &t.vertices[f * r];
        for (int i = 0; i < r; ++i) {
            float radius = std::hypot(profile[i].x, profile[i].y);
            // Each ring vertex lies at its profile radius from its path point, so the frame places
            // the profile without stretching it.
            EXPECT_NEAR((ring[i].position - points[f]).length(), radius, 1e-5f);
            EXPECT_GT(ring[i].normal.dot(ring[i].position - points[f]), 0.0f) << "outward normals";
            EXPECT_EQ(ring[i].v, static_cast<float>(f));
        }
        // The seam: first and last vertex share position and normal, u 0 and 1.
        EXPECT_NEAR((ring[0].position - ring[r - 1].position).length(), 0.0f, 1e-6f);
        EXPECT_EQ(ring[0].normal, ring[r - 1].normal);
        EXPECT_EQ(ring[0].u, 0.0f);
        EXPECT_EQ(ring[r - 1].u, 1.0f);
    }

    // Head cap: ring 0 reversed, facing back along the first tangent.
    Vector3 headTangent = (points[0] - (points[0] - (points[1] - points[0]))).normalized();
    Vector3 mean;
    for (int j = 0; j < r; ++j) {
        const SurfaceVertex& cap = t.vertices[n * r + j];
        // Head cap vertex j copies ring 0's vertex r - 1 - j (j = 0 takes vertex 7), reversing the
        // winding so the cap faces backwards.
        EXPECT_EQ(cap.position, t.vertices[r - 1 - j].position);
        EXPECT_EQ(cap.u, t.vertices[r - 1 - j].u);
        EXPECT_NEAR(cap.normal.dot(headTangent), -1.0f, 1e-5f);
        mean += cap.position;
    }
    const SurfaceVertex& headCentre = t.vertices[n * r + r];
    // The centre is the mean of all 8 cap positions, the duplicated seam position counted twice.
    EXPECT_NEAR((headCentre.position - mean / 8.0f).length(), 0.0f, 1e-5f);
    EXPECT_NEAR(headCentre.normal.dot(headTangent), -1.0f, 1e-5f);
    EXPECT_EQ(headCentre.v, 0.0f);

    // Tail cap: the last ring in order, facing along its tangent.
    Vector3 tailTangent = t.capRing[r].tangent;
    for (int j = 0; j < r; ++j) {
        const SurfaceVertex& cap = t.vertices[n * r + r + 1 + j];
        // The tail cap copies the last ring, starting at (n - 1) * r = 88, in its own order.
        EXPECT_EQ(cap.position, t.vertices[(n - 1) * r + j].position);
        EXPECT_EQ(cap.normal, tailTangent);
    }
    // n * r + 2 * r + 1 = 113 for n = 12, the last vertex; its v is the last ring's, 11.
    const SurfaceVertex& tailCentre = t.vertices[n * r + 2 * r + 1];
    EXPECT_EQ(tailCentre.normal, tailTangent);
    EXPECT_NEAR(tailCentre.v, static_cast<float>(n - 1), 1e-6f);
    EXPECT_GT(tailTangent.dot(points[n - 1] - points[n - 2]), 0.0f) << "tangent runs head to tail";
}

TEST(TubeGeometry, EveryTriangleFacesOutwards)
{
    const int r = 8, n = 10;
    Tube t = buildTube(helix(n, 0.3f), r);
    int checked = 0;
    for (size_t k = 0; k < t.indices.size(); k += 3) {
        const SurfaceVertex& a = t.vertices[t.indices[k]];
        const SurfaceVertex& b = t.vertices[t.indices[k + 1]];
        const SurfaceVertex& c = t.vertices[t.indices[k + 2]];
        Vector3 face = (b.position - a.position).cross(c.position - a.position);
        if (face.length() < 1e-6f)
            continue; // the seam's zero-width sliver
        // The summed vertex normals stand for the outward side, so a positive dot product means
        // counter-clockwise winding seen from outside.
        Vector3 normals = a.normal + b.normal + c.normal;
        EXPECT_GT(face.dot(normals), 0.0f) << "triangle " << k / 3;
        ++checked;
    }
    // All but the seam's slivers: two per band and one per cap.
    EXPECT_EQ(checked, 2 * r * n - 2 * (n - 1) - 2);
}

TEST(TubeGeometry, DegeneratePathsGiveFiniteGeometry)
{
    // These paths are a point standing still, a repeated middle point, and a straight line along
    // the z axis.
    const std::vector<std::vector<Vector3>> paths = {
        {{2, 0, 0}, {2, 0, 0}, {2, 0, 0}},
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 2, 0}},
        {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}},
    };
    for (const auto& path : paths) {
        Tube t = buildTube(path);
        for (const SurfaceVertex& v : t.vertices) {
            EXPECT_TRUE(finite(v.position));
            EXPECT_TRUE(finite(v.normal));
        }
    }
}
