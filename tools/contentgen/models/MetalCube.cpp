// "metal_cube-1.rmsh": everything of the Cube world but its road. The
// scene places the bins (see scenes/CubeWorld.cpp for the layout): the
// field is a grid of unit cells on sand at y = 1, the flower grows from the
// centre and the mountains ring the scene.
//
//   0   metal cube, 0.84 on a side, centred on the origin (the Cube stormer
//       draws it too)
//   1   sand ground, in world coordinates: flat at y = 1 around the field,
//       rising into dunes towards the horizon
//   2   metal plate, one cell wide, its base on y = 0 (scaled in height)
//   3   cross: three bevelled bars through the origin
//   4   a bolt (not drawn by the scene; keeps the later bins' numbers)
//   5   stem segment, 0.5 long up +y from its base at the origin
//   6   petal, lying along x from its hinge at x = -0.5, top face at y = 0.03
//   7   mountains, in world coordinates: a backdrop ring around the scene
//   8-13 the flower's further parts, each standing on y = 0 at the origin:
//       gear, bolt, piston, lamp, ring, fin

#include "models/Builders.h"

#include <algorithm>
#include <cmath>

namespace contentgen::models {

namespace {

using namespace meshes;

constexpr float kPi = 3.14159265f;
constexpr float kCubeSide = 0.84f;

// Material textures are laid on in world units; every metal bin shares the
// cube's scale so that rivets and panels read the same size everywhere.
Mesh& finish(Mesh& mesh, Projection projection, float unitsPerRepeat, glm::vec2 offset = glm::vec2(0.0f))
{
    mesh.project(projection, unitsPerRepeat, offset);
    mesh.computeTangents();
    return mesh;
}

Mesh cube()
{
    Mesh mesh = box(glm::vec3(kCubeSide), 0.035f, 3);
    // One panel of the texture per face, its edges on the cube's edges.
    return finish(mesh, Projection::Box, kCubeSide, glm::vec2(0.5f));
}

float sandHeight(float x, float z)
{
    // Flat where the field stands, then dunes that swell towards the
    // mountains (the backdrop's foot is hidden behind them).
    const float r = std::sqrt(x * x + z * z);
    const float out = std::fmax(0.0f, r - 8.0f);
    const float rise = out * out * 0.0016f;
    const float dunes = 0.35f * std::sin(0.45f * x + 0.8f * std::sin(0.2f * z)) * std::sin(0.37f * z + 0.3f);
    const float ripples = 0.05f * std::sin(1.7f * x + 0.6f * z);
    return rise + std::fmin(out * 0.12f, 1.0f) * (dunes + ripples);
}

Mesh sand()
{
    Mesh mesh = grid(110.0f, 110.0f, 110, 110, sandHeight);
    mesh.translate({0.0f, 1.0f, 0.0f});
    return finish(mesh, Projection::PlanarXZ, 4.0f);
}

Mesh plate()
{
    Mesh mesh = box({kCubeSide, 0.08f, kCubeSide}, 0.015f, 1);
    mesh.translate({0.0f, 0.04f, 0.0f});
    return finish(mesh, Projection::Box, kCubeSide, glm::vec2(0.5f));
}

Mesh cross()
{
    const float length = 0.9f, thick = 0.26f;
    Mesh mesh = box({length, thick, thick}, 0.03f, 2);
    mesh.append(box({thick, length, thick}, 0.03f, 2));
    mesh.append(box({thick, thick, length}, 0.03f, 2));
    return finish(mesh, Projection::Box, 1.0f);
}

Mesh bolt()
{
    Mesh mesh = cylinder(0.045f, 0.035f, 6, true, 0.006f);
    Mesh dome = sphere(0.028f, 12, 6);
    dome.translate({0.0f, 0.035f, 0.0f});
    mesh.append(dome);
    return finish(mesh, Projection::Box, kCubeSide);
}

Mesh stemSegment()
{
    Mesh mesh = cylinder(0.08f, 0.5f, 16, true);
    // A collar and a ring at the joint, where the segment below ends.
    mesh.append(cylinder(0.11f, 0.08f, 16, true, 0.01f));
    Mesh joint = torus(0.1f, 0.022f, 24, 8);
    joint.translate({0.0f, 0.095f, 0.0f});
    mesh.append(joint);
    return finish(mesh, Projection::CylinderY, kCubeSide);
}

Mesh petal()
{
    // A leaf outline along x: narrow at the hinge, widest past the middle,
    // pointed at the tip.
    Contour leaf;
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        const float w = 0.05f + 0.26f * std::pow(std::sin(kPi * std::fmin(t * 1.15f, 1.0f)), 0.8f);
        leaf.push_back({t - 0.5f, -w});
    }
    for (int i = steps; i >= 0; --i) {
        const float t = static_cast<float>(i) / steps;
        const float w = 0.05f + 0.26f * std::pow(std::sin(kPi * std::fmin(t * 1.15f, 1.0f)), 0.8f);
        leaf.push_back({t - 0.5f, w});
    }
    Mesh mesh = extrude({leaf}, 0.03f, 0.008f);
    // Lay it flat: the front face (z = 0.03) becomes the top (y = 0.03).
    mesh.rotate(-kPi / 2, {1.0f, 0.0f, 0.0f});
    // A rib down the middle and the hinge knuckle at the inner end.
    Mesh rib = box({0.8f, 0.025f, 0.03f}, 0.008f, 1);
    rib.translate({-0.05f, 0.04f, 0.0f});
    mesh.append(rib);
    Mesh knuckle = cylinder(0.03f, 0.09f, 12, true);
    knuckle.rotate(kPi / 2, {1.0f, 0.0f, 0.0f}).translate({-0.5f, 0.015f, -0.045f});
    mesh.append(knuckle);
    return finish(mesh, Projection::PlanarXZ, kCubeSide);
}

// The backdrop: a ring of radius 44 facing inwards, the panorama wrapped
// around it twice. Its normals point up, so the sun lights it evenly from
// every side, like a painted horizon.
Mesh mountains()
{
    const float radius = 44.0f, bottom = -2.0f, top = 28.0f;
    const int segments = 96;
    Mesh mesh;
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / segments;
        for (int row = 0; row < 2; ++row) {
            Vertex v;
            v.position = {radius * std::sin(a), row ? top : bottom, radius * std::cos(a)};
            v.normal = {0.0f, 1.0f, 0.0f};
            v.uv = {2.0f * static_cast<float>(i) / segments, row ? 0.0f : 1.0f};
            mesh.addVertex(v);
        }
    }
    for (int i = 0; i < segments; ++i) {
        const uint32_t a = static_cast<uint32_t>(2 * i);
        // Counter-clockwise seen from inside (from the origin).
        mesh.addQuad(a, a + 1, a + 3, a + 2);
    }
    mesh.computeTangents();
    return mesh;
}

Mesh gear()
{
    Contour outer;
    const int teeth = 10;
    for (int i = 0; i < teeth * 4; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / (teeth * 4);
        const float r = (i % 4 < 2) ? 0.095f : 0.075f;
        outer.push_back({r * std::cos(a), r * std::sin(a)});
    }
    Contour hole = circle(0.025f, 12);
    std::reverse(hole.begin(), hole.end());
    Mesh mesh = extrude({outer, hole}, 0.025f, 0.004f);
    mesh.rotate(-kPi / 2, {1.0f, 0.0f, 0.0f});
    return finish(mesh, Projection::PlanarXZ, kCubeSide);
}

Mesh piston()
{
    Mesh mesh = box({0.2f, 0.04f, 0.08f}, 0.008f, 1);
    mesh.translate({0.0f, 0.02f, 0.0f});
    Mesh barrel = cylinder(0.03f, 0.16f, 14, true, 0.004f);
    barrel.rotate(-kPi / 2, {0.0f, 0.0f, 1.0f}).translate({-0.08f, 0.07f, 0.0f});
    mesh.append(barrel);
    Mesh rod = cylinder(0.012f, 0.1f, 10, true);
    rod.rotate(-kPi / 2, {0.0f, 0.0f, 1.0f}).translate({0.08f, 0.07f, 0.0f});
    mesh.append(rod);
    return finish(mesh, Projection::Box, kCubeSide);
}

Mesh lamp()
{
    Mesh mesh = cylinder(0.03f, 0.06f, 12, true, 0.004f);
    Mesh bulb = sphere(0.055f, 16, 10);
    bulb.translate({0.0f, 0.11f, 0.0f});
    mesh.append(bulb);
    return finish(mesh, Projection::Box, kCubeSide);
}

Mesh ring()
{
    Mesh mesh = torus(0.075f, 0.018f, 28, 10);
    mesh.translate({0.0f, 0.018f, 0.0f});
    return finish(mesh, Projection::Box, kCubeSide);
}

Mesh fin()
{
    const Contour blade = {{-0.1f, 0.0f}, {0.12f, 0.0f}, {0.06f, 0.05f}, {-0.06f, 0.16f}};
    Mesh mesh = extrude({blade}, 0.016f, 0.003f);
    mesh.translate({0.0f, 0.0f, -0.008f});
    return finish(mesh, Projection::Box, kCubeSide);
}

} // namespace

Model metalCube()
{
    Model model;
    model.addBin(cube(), "metal cube", "metal_cube_side.jpg");
    model.addBin(sand(), "sand ground", "sand.jpg");
    model.addBin(plate(), "metal plate", "metal_cube_side.jpg");
    model.addBin(cross(), "cross", "orange.png");
    model.addBin(bolt(), "bolt (not drawn)", "metal_cube_side.jpg");
    model.addBin(stemSegment(), "flower stem segment", "metal_cube_side.jpg");
    model.addBin(petal(), "flower petal", "metal_cube_side.jpg");
    model.addBin(mountains(), "mountains backdrop", "mountains.jpg");
    model.addBin(gear(), "flower part 1: gear", "metal_cube_side.jpg");
    model.addBin(bolt(), "flower part 2: bolt", "metal_cube_side.jpg");
    model.addBin(piston(), "flower part 3: piston", "metal_cube_side.jpg");
    model.addBin(lamp(), "flower part 4: lamp", "metal_cube_side.jpg");
    model.addBin(ring(), "flower part 5: ring", "metal_cube_side.jpg");
    model.addBin(fin(), "flower part 6: fin", "metal_cube_side.jpg");
    return model;
}

} // namespace contentgen::models
