// The generator's mesh toolkit: closed shapes stay closed and face out
// under every operation, shading follows the crease angle, tangents follow
// the texture, textures keep their world scale, and models come back
// through the demo's own rmsh parser as they went in.

#include "meshes/Mesh.h"
#include "meshes/Model.h"
#include "meshes/Weld.h"
#include "models/Models.h"

#include "loaders/MeshLoader.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvo::test {
namespace {

using namespace contentgen::meshes;

// Sum of f(a, b, c) over the mesh's triangles' corner positions.
template <typename F> double overTriangles(const Mesh& mesh, F f)
{
    double sum = 0.0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        sum += f(glm::dvec3(mesh.vertices[mesh.indices[t]].position), glm::dvec3(mesh.vertices[mesh.indices[t + 1]].position),
                 glm::dvec3(mesh.vertices[mesh.indices[t + 2]].position));
    return sum;
}

// The enclosed volume, by the divergence theorem: positive when the
// triangles face outwards.
double signedVolume(const Mesh& mesh)
{
    return overTriangles(mesh, [](glm::dvec3 a, glm::dvec3 b, glm::dvec3 c) { return glm::dot(a, glm::cross(b, c)) / 6.0; });
}

double surfaceArea(const Mesh& mesh)
{
    return overTriangles(mesh, [](glm::dvec3 a, glm::dvec3 b, glm::dvec3 c) {
        return 0.5 * glm::length(glm::cross(b - a, c - a));
    });
}

// Empty when every edge (between welded places) is used by exactly two
// triangles running along it in opposite directions; otherwise the first
// fault found.
std::string closedSurfaceFault(const Mesh& mesh)
{
    const std::vector<uint32_t> place = weldPositions(mesh.vertices);
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = place[mesh.indices[t + k]], b = place[mesh.indices[t + (k + 1) % 3]];
            if (a == b)
                return "a triangle with two corners at one place";
            ++directed[{a, b}];
        }
    for (const auto& [edge, uses] : directed) {
        if (uses != 1)
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " runs the same way in " +
                   std::to_string(uses) + " triangles";
        auto back = directed.find({edge.second, edge.first});
        if (back == directed.end())
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " is open";
    }
    return "";
}

// Empty when every normal is unit length and on the front side of each
// triangle that uses it; otherwise the first fault.
std::string normalFault(const Mesh& mesh)
{
    for (const Vertex& v : mesh.vertices)
        if (std::abs(glm::length(v.normal) - 1.0f) > 1e-3f)
            return "a normal of length " + std::to_string(glm::length(v.normal));
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vertex& a = mesh.vertices[mesh.indices[t]];
        const Vertex& b = mesh.vertices[mesh.indices[t + 1]];
        const Vertex& c = mesh.vertices[mesh.indices[t + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(face) < 1e-9f)
            continue;
        for (const Vertex* v : {&a, &b, &c})
            if (glm::dot(glm::normalize(face), v->normal) <= 0.0f)
                return "triangle " + std::to_string(t / 3) + " faces against its vertex normals";
    }
    return "";
}

// Empty when every tangent is unit length, orthogonal to its normal, and
// its handedness makes normal x tangent point along +v of the texture on
// every triangle with usable texture coordinates.
std::string tangentFault(const Mesh& mesh)
{
    for (const Vertex& v : mesh.vertices) {
        const glm::vec3 t(v.tangent);
        if (std::abs(glm::length(t) - 1.0f) > 1e-3f)
            return "a tangent of length " + std::to_string(glm::length(t));
        if (std::abs(glm::dot(t, v.normal)) > 1e-3f)
            return "a tangent not orthogonal to its normal";
        if (std::abs(v.tangent.w) != 1.0f)
            return "handedness " + std::to_string(v.tangent.w);
    }
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vertex* v[3] = {&mesh.vertices[mesh.indices[t]], &mesh.vertices[mesh.indices[t + 1]],
                              &mesh.vertices[mesh.indices[t + 2]]};
        const glm::vec3 e1 = v[1]->position - v[0]->position, e2 = v[2]->position - v[0]->position;
        const glm::vec2 d1 = v[1]->uv - v[0]->uv, d2 = v[2]->uv - v[0]->uv;
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::abs(det) < 1e-6f || glm::length(glm::cross(e1, e2)) < 1e-6f)
            continue;
        const glm::vec3 alongU = glm::normalize((e1 * d2.y - e2 * d1.y) / det);
        const glm::vec3 alongV = glm::normalize((e2 * d1.x - e1 * d2.x) / det);
        for (const Vertex* x : v) {
            const glm::vec3 bitangent = x->tangent.w * glm::cross(x->normal, glm::vec3(x->tangent));
            // On curved surfaces a vertex frame differs a little from each
            // face's: only a frame turned against the texture is a fault.
            if (glm::dot(bitangent, alongV) < 0.2f)
                return "triangle " + std::to_string(t / 3) + ": the bitangent runs against +v";
            if (glm::dot(glm::vec3(x->tangent), alongU) < 0.2f)
                return "triangle " + std::to_string(t / 3) + ": the tangent runs against +u";
        }
    }
    return "";
}

const std::vector<glm::vec3> kBentPath = {{0, 0, 0}, {0, 1, 0}, {0.3f, 1.8f, 0.2f}, {1.2f, 2.2f, 0.6f}, {2.0f, 2.3f, 1.5f}};

// A square of side 2 with a square hole of side 1, both counter-clockwise
// (the odd rule makes the inner one a hole).
const Outline kFramedSquare = {rectangle(2, 2), rectangle(1, 1)};
// A concave five-pointed star.
const Contour kStar = [] {
    Contour c;
    for (int i = 0; i < 10; ++i) {
        const float a = glm::pi<float>() * static_cast<float>(i) / 5.0f;
        c.push_back((i % 2 ? 0.4f : 1.0f) * glm::vec2(std::sin(a), std::cos(a)));
    }
    return c;
}();

struct ClosedCase {
    const char* name;
    std::function<Mesh()> make;
    double volume;    // expected enclosed volume
    double tolerance; // relative
};

const double kPi = glm::pi<double>();

// A regular n-gon's area relative to its circumscribed circle's.
double polygonFactor(int n) { return n / (2.0 * kPi) * std::sin(2.0 * kPi / n); }

const std::vector<ClosedCase> kClosedShapes = {
    {"box", [] { return box({2, 1, 3}); }, 6.0, 1e-5},
    {"chamfered box", [] { return box({2, 1, 3}, 0.1f, 1); },
     // The inner box grown by an octahedron of radius 0.1: its faces moved
     // out, prisms along its edges, tetrahedra at its corners.
     1.8 * 0.8 * 2.8 + 2 * (1.8 * 0.8 + 0.8 * 2.8 + 1.8 * 2.8) * 0.1 + 4 * (1.8 + 0.8 + 2.8) * 0.005 + 8 * 0.001 / 6,
     1e-4},
    {"rounded box", [] { return box({1, 1, 1}, 0.2f, 6); },
     // The box less the edges' and corners' rounding (r^2 (4 - pi) per
     // unit of edge, r^3 (8 - 4/3 pi) for the corners together).
     1.0 - 0.04 * (4 - kPi) * 3 * 0.6 - 0.008 * (8 - 4.0 / 3.0 * kPi), 5e-3},
    {"cylinder", [] { return cylinder(0.5f, 2, 24); }, 0.25 * kPi * polygonFactor(24) * 2, 1e-4},
    {"bevelled cylinder", [] { return cylinder(0.5f, 2, 24, true, 0.05f); }, 0.25 * kPi * 2, 0.03},
    {"truncated cone", [] { return cone(1, 0.5f, 1, 32); }, kPi / 3 * (1 + 0.5 + 0.25) * polygonFactor(32), 1e-4},
    {"pointed cone", [] { return cone(1, 0, 2, 32); }, kPi / 3 * 2 * polygonFactor(32), 1e-4},
    {"sphere", [] { return sphere(1, 32, 16); }, 4.0 / 3.0 * kPi, 0.03},
    {"torus", [] { return torus(1, 0.25f, 48, 24); }, 2 * kPi * kPi * 0.0625, 0.02},
    {"closed lathe", [] { return lathe({{0, 0}, {0.6f, 0}, {0.8f, 0.5f}, {0.4f, 1.2f}, {0.5f, 1.5f}, {0, 1.5f}}, 32); },
     0.0, 0.0},
    {"capped tube", [] { return tube(kBentPath, 0.1f, 12); }, 0.0, 0.0},
    {"capped rounded-rectangle sweep", [] { return sweep(rectangle(0.4f, 0.2f, 0.05f, 3), kBentPath); }, 0.0, 0.0},
    {"mirrored box", [] { return box({2, 1, 3}).translate({3, 1, 0}).mirror(0); }, 6.0, 1e-5},
    {"mirrored sphere", [] { return sphere(1, 16, 8).mirror(2); }, 4.0 / 3.0 * kPi, 0.08},
    {"rotated and scaled cylinder",
     [] { return cylinder(0.5f, 2, 24).rotate(0.7f, {1, 1, 0}).scale({2, 1, 0.5f}); },
     0.25 * kPi * polygonFactor(24) * 2, 1e-4},
    {"instances", [] { return instance(box({1, 1, 1}), {glm::mat4(1.0f), glm::translate(glm::mat4(1.0f), {3, 0, 0})}); },
     2.0, 1e-5},
    {"extruded square with a square hole", [] { return extrude(kFramedSquare, 0.5f); }, (4.0 - 1.0) * 0.5, 1e-5},
    {"extruded star, bevelled", [] { return extrude({kStar}, 0.4f, 0.05f); }, 0.0, 0.0},
    {"extruded frame, bevelled", [] { return extrude(kFramedSquare, 0.5f, 0.1f); }, 0.0, 0.0},
    {"capped star sweep", [] { return sweep(kStar, kBentPath); }, 0.0, 0.0},
    {"extruded text", [] { return extrude(textOutline("Orvo 8&B", 1.0f), 0.2f); }, 0.0, 0.0},
    {"extruded bevelled text", [] { return extrude(textOutline("Brisklab", 0.8f, "DejaVuSerif-Bold.ttf"), 0.2f, 0.02f); }, 0.0, 0.0},
    {"merged and normal-recomputed", [] { return box({1, 1, 1}).append(sphere(0.4f, 16, 8).translate({0, 1, 0})).computeNormals(); },
     0.0, 0.0},
};

TEST(MeshToolkitTest, ClosedShapesAreWatertightAndFaceOutwards)
{
    for (const ClosedCase& c : kClosedShapes) {
        SCOPED_TRACE(c.name);
        const Mesh mesh = c.make();
        ASSERT_FALSE(mesh.empty());
        EXPECT_EQ(closedSurfaceFault(mesh), "");
        EXPECT_EQ(normalFault(mesh), "");
        const double volume = signedVolume(mesh);
        EXPECT_GT(volume, 0.0);
        if (c.volume > 0.0) {
            EXPECT_NEAR(volume, c.volume, c.volume * c.tolerance);
        }
    }
}

TEST(MeshToolkitTest, TangentsAreOrthogonalAndFollowTheTexture)
{
    for (const ClosedCase& c : kClosedShapes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tangentFault(c.make()), "");
    }
    const std::pair<const char*, Mesh> open[] = {
        {"grid", grid(4, 3, 8, 6, [](float x, float z) { return 0.3f * std::sin(x) * std::cos(z); })},
        {"planar XY on a box", box({1, 2, 1}).project(Projection::PlanarXY, 0.5f)},
        {"cylinder projection", cylinder(1, 2, 16, false).project(Projection::CylinderY, 2.0f)},
        {"mirrored cylinder projection", cylinder(1, 2, 16, false).project(Projection::CylinderY, 2.0f).mirror(1)},
    };
    for (const auto& [name, mesh] : open) {
        SCOPED_TRACE(name);
        EXPECT_EQ(tangentFault(mesh), "");
    }
}

// How many different normals meet at the place p.
int normalsAt(const Mesh& mesh, const glm::vec3& p)
{
    std::vector<glm::vec3> seen;
    for (const Vertex& v : mesh.vertices) {
        if (glm::distance(v.position, p) > 1e-4f)
            continue;
        bool known = false;
        for (const glm::vec3& n : seen)
            known = known || glm::dot(n, v.normal) > 0.999f;
        if (!known)
            seen.push_back(v.normal);
    }
    return static_cast<int>(seen.size());
}

TEST(MeshToolkitTest, HardEdgesSplitAndSmoothSurfacesShareNormals)
{
    struct Case {
        const char* name;
        Mesh mesh;
        glm::vec3 place;
        int normals;
    };
    // Two triangles hinged on the z axis (each with its own vertices),
    // the second folded down by the given angle.
    auto hinge = [](float foldDegrees, float crease) {
        Mesh m;
        const float a = glm::radians(foldDegrees);
        for (const glm::vec3& p : {glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(-1, 0, 0.5f)})
            m.addVertex(Vertex{p});
        for (const glm::vec3& p : {glm::vec3(0, 0, 0), glm::vec3(std::cos(a), -std::sin(a), 0.5f), glm::vec3(0, 0, 1)})
            m.addVertex(Vertex{p});
        m.addTriangle(0, 1, 2);
        m.addTriangle(3, 4, 5);
        return m.computeNormals(crease);
    };
    const Case cases[] = {
        {"box corner", box({1, 1, 1}).computeNormals(), {0.5f, 0.5f, 0.5f}, 3},
        {"flat grid centre", grid(1, 1, 2, 2).computeNormals(), {0, 0, 0}, 1},
        {"sphere seam", sphere(1, 12, 6).computeNormals(), {0, 0, 1}, 1},
        {"sphere pole", sphere(1, 12, 6).computeNormals(), {0, 1, 0}, 1},
        {"cylinder rim", cylinder(1, 1, 8), {0, 1, 1}, 2},
        {"cylinder side after recomputing", cylinder(1, 1, 64).computeNormals(), {0, 1, 1}, 2},
        {"lathe corner sharper than the crease", lathe({{1, 0}, {1, 1}, {0.5f, 1.5f}}, 16), {0, 1, 1}, 2},
        {"lathe corner gentler than the crease", lathe({{1, 0}, {1, 1}, {0.9f, 1.5f}}, 16), {0, 1, 1}, 1},
        {"fold of 30 degrees, crease 40", hinge(30, 40), {0, 0, 0}, 1},
        {"fold of 50 degrees, crease 40", hinge(50, 40), {0, 0, 0}, 2},
        {"fold of 50 degrees, crease 60", hinge(50, 60), {0, 0, 0}, 1},
        {"chamfered box face corner (face, two bands, corner facet)", box({1, 1, 1}, 0.1f), {0.4f, 0.5f, 0.4f}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalsAt(c.mesh, c.place), c.normals);
        EXPECT_EQ(normalFault(c.mesh), "");
    }
}

TEST(MeshToolkitTest, RoundSurfacesHaveTheirTrueNormals)
{
    // Sides of a cylinder point straight out, a sphere's along its radius,
    // and a squashed sphere's across its surface (inverse transpose).
    for (const Vertex& v : cylinder(1, 2, 8, false).vertices)
        EXPECT_NEAR(glm::dot(v.normal, glm::normalize(glm::vec3(v.position.x, 0, v.position.z))), 1.0f, 1e-4f);
    for (const Vertex& v : sphere(2, 12, 6).vertices)
        EXPECT_NEAR(glm::dot(v.normal, glm::normalize(v.position)), 1.0f, 1e-4f);
    const glm::vec3 axes(3, 1, 0.5f);
    const Mesh ellipsoid = sphere(1, 12, 6).scale(axes);
    for (const Vertex& v : ellipsoid.vertices) {
        const glm::vec3 expected = glm::normalize(v.position / (axes * axes));
        EXPECT_NEAR(glm::dot(v.normal, expected), 1.0f, 1e-4f);
    }
}

// The texture's scale on a mesh: texture area per unit of surface area,
// and the spread of that ratio over its triangles.
std::pair<double, double> textureScale(const Mesh& mesh)
{
    double lo = 1e30, hi = 0.0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vertex& a = mesh.vertices[mesh.indices[t]];
        const Vertex& b = mesh.vertices[mesh.indices[t + 1]];
        const Vertex& c = mesh.vertices[mesh.indices[t + 2]];
        const double area = 0.5 * glm::length(glm::cross(b.position - a.position, c.position - a.position));
        if (area < 1e-6)
            continue;
        const glm::vec2 d1 = b.uv - a.uv, d2 = c.uv - a.uv;
        const double uvArea = 0.5 * std::abs(d1.x * d2.y - d2.x * d1.y);
        lo = std::min(lo, uvArea / area);
        hi = std::max(hi, uvArea / area);
    }
    return {lo, hi};
}

TEST(MeshToolkitTest, TexturesKeepTheirScaleInSceneUnits)
{
    struct Case {
        const char* name;
        Mesh mesh;
        double repeatsPerSquareUnit;
    };
    const Case cases[] = {
        {"unit box", box({1, 1, 1}), 1.0},
        {"long box", box({4, 0.5f, 2}), 1.0},
        {"big box projected at 2 units per repeat", box({8, 6, 4}).project(Projection::Box, 2.0f), 0.25},
        {"moved box projected again", box({1, 2, 3}).translate({5, 7, -2}).project(Projection::Box, 1.0f), 1.0},
        {"flat grid", grid(10, 6, 5, 3), 1.0},
        {"wall projected on XY", grid(3, 3, 2, 2).rotate(glm::half_pi<float>(), {1, 0, 0}).project(Projection::PlanarXY, 0.5f), 4.0},
        {"wall projected on ZY", grid(3, 3, 2, 2).rotate(glm::half_pi<float>(), {0, 0, 1}).project(Projection::PlanarZY, 1.0f), 1.0},
        {"thin cylinder", cylinder(0.5f, 2, 64, false), 1.0},
        {"thick cylinder", cylinder(3, 1, 64, false), 1.0},
        {"thick cylinder projected", cylinder(3, 1, 64, false).project(Projection::CylinderY, 1.0f), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [lo, hi] = textureScale(c.mesh);
        // Cylinders are faceted: chords carry the arc lengths laid on them.
        EXPECT_NEAR(lo, c.repeatsPerSquareUnit, c.repeatsPerSquareUnit * 0.01);
        EXPECT_NEAR(hi, c.repeatsPerSquareUnit, c.repeatsPerSquareUnit * 0.01);
    }
}

TEST(MeshToolkitTest, SweptTubesKeepTheirRadiusAndDoNotTwist)
{
    // A helix: a frame that twists about the path would turn the rings
    // relative to each other; a rotation-minimising one keeps each ring's
    // first vertex close to where its neighbour's is.
    std::vector<glm::vec3> helix;
    for (int i = 0; i <= 64; ++i) {
        const float a = 0.2f * static_cast<float>(i);
        helix.push_back({std::cos(a), 0.05f * static_cast<float>(i), std::sin(a)});
    }
    const int sides = 8;
    const Mesh tubeMesh = tube(helix, 0.1f, sides, false);
    const size_t ringSize = tubeMesh.vertices.size() / helix.size();
    ASSERT_EQ(ringSize * helix.size(), tubeMesh.vertices.size());
    for (size_t i = 0; i < helix.size(); ++i)
        for (size_t k = 0; k < ringSize; ++k)
            EXPECT_NEAR(glm::distance(tubeMesh.vertices[i * ringSize + k].position, helix[i]), 0.1f, 1e-4f);
    for (size_t i = 1; i < helix.size(); ++i) {
        const glm::vec3 previous = tubeMesh.vertices[(i - 1) * ringSize].position - helix[i - 1];
        const glm::vec3 current = tubeMesh.vertices[i * ringSize].position - helix[i];
        EXPECT_GT(glm::dot(previous, current) / 0.01f, std::cos(glm::radians(20.0f))) << "ring " << i;
    }
}

// Whether some triangle of a flat mesh in the xy plane covers p.
bool covers(const Mesh& mesh, const glm::vec2& p)
{
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const glm::vec2 a(mesh.vertices[mesh.indices[t]].position);
        const glm::vec2 b(mesh.vertices[mesh.indices[t + 1]].position);
        const glm::vec2 c(mesh.vertices[mesh.indices[t + 2]].position);
        auto side = [&](glm::vec2 u, glm::vec2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
        if (side(a, b) >= 0 && side(b, c) >= 0 && side(c, a) >= 0)
            return true;
    }
    return false;
}

TEST(MeshToolkitTest, FilledOutlinesFaceFrontAndLeaveHolesOpen)
{
    struct Case {
        const char* name;
        Outline outline;
        double area;
        std::vector<glm::vec2> inside, outside;
    };
    Contour clockwiseHole = rectangle(1, 1);
    std::reverse(clockwiseHole.begin(), clockwiseHole.end());
    const Case cases[] = {
        {"frame, hole counter-clockwise", kFramedSquare, 3.0, {{0.75f, 0.0f}, {-0.9f, 0.9f}}, {{0, 0}, {0.4f, -0.4f}}},
        {"frame, hole clockwise", {rectangle(2, 2), clockwiseHole}, 3.0, {{0.75f, 0.0f}}, {{0, 0}}},
        {"clockwise star", {Contour(kStar.rbegin(), kStar.rend())}, 0.0, {{0, 0}, {0, 0.8f}}, {{0.5f, 0.8f}}},
        // The letters' counters stay open; their strokes are filled.
        {"letter O", textOutline("O", 1.0f), 0.0, {{0.2f, 0.5f}, {0.58f, 0.95f}}, {{0.58f, 0.5f}, {1.2f, 0.5f}}},
        {"letter A", textOutline("A", 1.0f), 0.0, {{0.1f, 0.02f}, {0.53f, 0.9f}}, {{0.53f, 0.55f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh mesh = fill(c.outline);
        for (const Vertex& v : mesh.vertices) {
            EXPECT_EQ(v.position.z, 0.0f);
            EXPECT_EQ(v.normal, glm::vec3(0, 0, 1));
        }
        EXPECT_EQ(normalFault(mesh), "");
        EXPECT_EQ(tangentFault(mesh), "");
        if (c.area > 0.0) {
            EXPECT_NEAR(surfaceArea(mesh), c.area, 1e-5);
        }
        for (const glm::vec2& p : c.inside)
            EXPECT_TRUE(covers(mesh, p)) << p.x << ", " << p.y;
        for (const glm::vec2& p : c.outside)
            EXPECT_FALSE(covers(mesh, p)) << p.x << ", " << p.y;
    }
}

TEST(MeshToolkitTest, TextIsSetAtCapHeightFromTheOrigin)
{
    struct Case {
        const char* text;
        const char* font;
        float height;
    };
    const Case cases[] = {{"H", "DejaVuSans-Bold.ttf", 1.0f}, {"HIH", "DejaVuSans.ttf", 0.5f}, {"HÆ", "DejaVuSerif.ttf", 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Outline outline = textOutline(c.text, c.height, c.font);
        ASSERT_FALSE(outline.empty());
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const Contour& contour : outline)
            for (const glm::vec2& p : contour) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        EXPECT_NEAR(lo.y, 0.0f, 1e-4f); // on the baseline
        EXPECT_NEAR(hi.y, c.height, 1e-4f);
        EXPECT_GE(lo.x, 0.0f);
        const float width = textWidth(c.text, c.height, c.font);
        EXPECT_GT(width, hi.x);
        EXPECT_LT(width, hi.x + 0.5f * c.height);
    }
    EXPECT_NEAR(textWidth("HH", 1.0f), 2.0f * textWidth("H", 1.0f), 1e-4f);
    EXPECT_EQ(textWidth("", 1.0f), 0.0f);
    EXPECT_THROW(textOutline("A", 1.0f, "NoSuchFont.ttf"), std::runtime_error);
}

TEST(MeshToolkitTest, BadArgumentsAreRefused)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"zero units per repeat", [] { box({1, 1, 1}).project(Projection::Box, 0.0f); }},
        {"flattening transform", [] { box({1, 1, 1}).scale({1, 0, 1}); }},
        {"mirror axis 3", [] { box({1, 1, 1}).mirror(3); }},
        {"rotation about no axis", [] { box({1, 1, 1}).rotate(1.0f, glm::vec3(0.0f)); }},
        {"empty box", [] { box({0, 1, 1}); }},
        {"sphere of two segments", [] { sphere(1, 2, 4); }},
        {"bin with an index past its vertices",
         [] {
             Mesh m;
             m.addVertex({});
             m.addTriangle(0, 0, 1);
             Model().addBin(m, "broken");
         }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(call(), std::invalid_argument);
    }
}

// Reads the positions of a parsed bin's triangles back from the file.
Mesh binTriangles(const corvane::RmshData& data, const corvane::MeshBin& bin)
{
    Mesh mesh;
    for (uint32_t i = 0; i < bin.count; ++i) {
        uint32_t index = 0;
        std::memcpy(&index, data.indices + (bin.first + i) * data.indexSize, data.indexSize);
        Vertex v;
        std::memcpy(&v.position, data.vertices + static_cast<size_t>(index) * static_cast<size_t>(data.stride), 12);
        mesh.indices.push_back(mesh.addVertex(v));
    }
    return mesh;
}

TEST(MeshToolkitTest, ModelsReadBackThroughTheDemosParser)
{
    struct Case {
        const char* name;
        uint32_t parts;
        std::vector<Mesh> bins;
        uint32_t indexSize;
        int32_t stride;
    };
    // 256 x 256 grid vertices are the most that 2-byte indices can number.
    const Mesh fullGrid = grid(10, 10, 255, 255);
    Mesh triangle;
    for (int i = 0; i < 3; ++i)
        triangle.addVertex(Vertex{glm::vec3(float(i), float(i == 1), 0)});
    triangle.addTriangle(0, 1, 2);
    const Case cases[] = {
        {"several bins with an empty one", kStandardParts, {box({1, 1, 1}, 0.1f, 3), sphere(1, 16, 8), Mesh(), cylinder(1, 2, 12)}, 2, 48},
        {"positions and colours", kPosition | kColor, {torus(1, 0.3f, 12, 8), box({2, 2, 2})}, 2, 16},
        {"exactly 65536 vertices", kStandardParts, {fullGrid}, 2, 48},
        {"one vertex more than 2-byte indices hold", kPosition | kNormal | kTexCoord, {fullGrid, triangle}, 4, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model(c.parts);
        for (size_t i = 0; i < c.bins.size(); ++i)
            model.addBin(c.bins[i], "bin " + std::to_string(i));
        const std::vector<uint8_t> bytes = model.toRmsh();
        corvane::RmshData data;
        std::string error;
        ASSERT_TRUE(corvane::parseRMSH(bytes.data(), bytes.size(), data, &error)) << error;
        EXPECT_EQ(data.flags, c.parts);
        EXPECT_EQ(data.stride, c.stride);
        EXPECT_EQ(data.indexSize, c.indexSize);
        ASSERT_EQ(data.bins.size(), c.bins.size());
        uint32_t first = 0, nextVertex = 0;
        for (size_t i = 0; i < c.bins.size(); ++i) {
            SCOPED_TRACE("bin " + std::to_string(i));
            const corvane::MeshBin& bin = data.bins[i];
            const Mesh& mesh = c.bins[i];
            EXPECT_EQ(bin.first, first);
            EXPECT_EQ(bin.count, mesh.indices.size());
            EXPECT_EQ(bin.primitive, 4u);
            first += bin.count;
            if (mesh.empty())
                continue;
            // Each bin's vertices follow the previous bin's; the range is
            // exactly the vertices it uses.
            EXPECT_EQ(bin.minVertex, nextVertex);
            std::set<uint32_t> used;
            for (uint32_t k = 0; k < bin.count; ++k) {
                uint32_t index = 0;
                std::memcpy(&index, data.indices + (bin.first + k) * data.indexSize, data.indexSize);
                used.insert(index);
            }
            EXPECT_EQ(*used.begin(), bin.minVertex);
            EXPECT_EQ(*used.rbegin(), bin.maxVertex);
            EXPECT_EQ(used.size(), bin.maxVertex - bin.minVertex + 1);
            nextVertex = bin.maxVertex + 1;
            // The same surface comes back, reordered.
            const Mesh back = binTriangles(data, bin);
            EXPECT_NEAR(surfaceArea(back), surfaceArea(mesh), 1e-4 * surfaceArea(mesh));
            EXPECT_NEAR(signedVolume(back), signedVolume(mesh), 1e-4 * std::max(1.0, std::abs(signedVolume(mesh))));
        }
        EXPECT_EQ(data.vertexCount, nextVertex);
    }
}

TEST(MeshToolkitTest, OptimizeKeepsTheSurfaceAndDropsUnusedVertices)
{
    Mesh mesh = sphere(1, 24, 12);
    const std::set<uint32_t> used(mesh.indices.begin(), mesh.indices.end());
    mesh.addVertex(Vertex{glm::vec3(9.0f)}); // used by no triangle
    const double area = surfaceArea(mesh), volume = signedVolume(mesh);
    const size_t indexCount = mesh.indices.size();
    optimize(mesh);
    EXPECT_EQ(mesh.indices.size(), indexCount);
    EXPECT_EQ(mesh.vertices.size(), used.size());
    EXPECT_NEAR(surfaceArea(mesh), area, 1e-6 * area);
    EXPECT_NEAR(signedVolume(mesh), volume, 1e-6 * volume);
    EXPECT_EQ(normalFault(mesh), "");

    // A copy of every vertex for every corner: equal copies become one
    // again, as many as the shared mesh keeps.
    Mesh shared = box({1, 2, 3}, 0.1f, 3);
    Mesh unshared;
    for (uint32_t i : shared.indices)
        unshared.indices.push_back(unshared.addVertex(shared.vertices[i]));
    optimize(shared);
    optimize(unshared);
    EXPECT_EQ(unshared.vertices.size(), shared.vertices.size());
    EXPECT_LT(unshared.vertices.size(), unshared.indices.size());
    EXPECT_NEAR(signedVolume(unshared), signedVolume(shared), 1e-6);
}

// Share of the surface (by area) whose triangles are wound against their
// own vertex normals: seen from the side the normals face, back-face
// culling hides those triangles.
double woundAgainstNormals(const Mesh& mesh)
{
    double against = 0.0, total = 0.0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vertex& a = mesh.vertices[mesh.indices[t]];
        const Vertex& b = mesh.vertices[mesh.indices[t + 1]];
        const Vertex& c = mesh.vertices[mesh.indices[t + 2]];
        const glm::dvec3 face = glm::cross(glm::dvec3(b.position - a.position), glm::dvec3(c.position - a.position));
        const double area = 0.5 * glm::length(face);
        total += area;
        if (glm::dot(face, glm::dvec3(a.normal + b.normal + c.normal)) < 0.0)
            against += area;
    }
    return total > 0.0 ? against / total : 0.0;
}

TEST(MeshToolkitTest, EveryBinOfEveryModelIsWoundWithItsNormals)
{
    // The measure itself: a sound shape passes, the same shape with its
    // normals turned in or its winding turned round does not.
    Mesh inward = box({1, 1, 1});
    for (Vertex& v : inward.vertices)
        v.normal = -v.normal;
    Mesh flipped = box({1, 1, 1});
    flipped.flipWinding();
    EXPECT_EQ(woundAgainstNormals(box({1, 1, 1})), 0.0);
    EXPECT_EQ(woundAgainstNormals(inward), 1.0);
    EXPECT_EQ(woundAgainstNormals(flipped), 1.0);

    for (const contentgen::models::ModelEntry& entry : contentgen::models::catalogue()) {
        const Model model = entry.build();
        for (int b = 0; b < model.binCount(); ++b)
            EXPECT_LT(woundAgainstNormals(model.bin(b)), 0.001) << entry.file << " bin " << b;
    }
}

} // namespace
} // namespace orvo::test
