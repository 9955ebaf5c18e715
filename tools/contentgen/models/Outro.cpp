// outro-1.rmsh: the night courtyard. Bin 0 the cobbled yard, bin 1 the
// flagstones around it, the terraces and the high wall that close it (the
// cube stormer shows these two at 0.072 of the size as the hall around its
// machine), bins 2-5 the four shapes that unfold along their curves
// (texture v runs from 0 at the root to 1 at the tip: the shader unfolds
// them in that order), bin 6 the mirrored spire.

#include "models/Builders.h"
#include "scenes/OutroLayout.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace contentgen::models {

namespace {

using meshes::Mesh;
using meshes::Projection;
using namespace outro;
constexpr float kPi = 3.14159265f;
// Texture repeats in outro units: cobbles and flagstones at the size the
// outro's camera sees them near by; the wall at a size that reads from
// across the yard and, scaled down, as the stormer's hall.
constexpr float kCobbleRepeat = 3.0f;
constexpr float kFlagstoneRepeat = 4.0f;
constexpr float kWallRepeat = 22.0f;

// The cobbled yard: a disc, slightly domed so that it drains, lowered a
// touch at its rim into the flagstones.
Mesh cobbledYard()
{
    std::vector<glm::vec2> profile;
    for (int i = 0; i <= 16; ++i) {
        const float r = kYardRadius * static_cast<float>(i) / 16.0f;
        profile.push_back({r, 0.15f * (1.0f - (r / kYardRadius) * (r / kYardRadius))});
    }
    // The lathe's profile runs from the rim inwards so that the top faces up.
    std::reverse(profile.begin(), profile.end());
    Mesh yard = meshes::lathe(profile, 96);
    yard.translate(kCentre);
    yard.project(Projection::PlanarXZ, kCobbleRepeat);
    yard.computeTangents();
    return yard;
}

// The flagstones from the yard's edge to the terraces: rings of growing
// width, so that the far ones stay few triangles.
Mesh flagstones()
{
    std::vector<glm::vec2> profile;
    for (float r = kTerracesFrom; r > kYardRadius; r = std::max(kYardRadius, r * 0.8f))
        profile.push_back({r, 0.0f});
    profile.push_back({kYardRadius, 0.0f});
    Mesh ring = meshes::lathe(profile, 128);
    ring.translate(kCentre);
    ring.project(Projection::PlanarXZ, kFlagstoneRepeat);
    return ring;
}

// Six terraces that rise from the flagstones to the wall, the wall with a
// cornice, and buttresses standing against it.
Mesh enclosure()
{
    const float wallTop = kWallHeight;
    std::vector<glm::vec2> profile = {{kWallRadius + 2.0f, wallTop},
                                      {kWallRadius - 6.0f, wallTop},
                                      {kWallRadius - 6.0f, wallTop - 8.0f},
                                      {kWallRadius, wallTop - 14.0f}};
    const int steps = 6;
    const float rise = kTerracesHeight / steps, tread = (kWallRadius - kTerracesFrom) / steps;
    for (int s = steps - 1; s >= 0; --s) {
        const float r = kTerracesFrom + tread * static_cast<float>(s);
        const float h = rise * static_cast<float>(s + 1);
        profile.push_back({r + tread, h});
        profile.push_back({r, h});
        profile.push_back({r, h - rise});
    }
    Mesh wall = meshes::lathe(profile, 96, 0.0f, 2.0f * kPi, 30.0f);
    // Buttresses between the terraces' top and the cornice.
    const int buttresses = 24;
    for (int i = 0; i < buttresses; ++i) {
        const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / buttresses;
        const float h = wallTop - 14.0f - rise * steps;
        Mesh b = meshes::box({10.0f, h, 7.0f}, 0.6f);
        b.translate({0.0f, rise * steps + 0.5f * h, -kWallRadius + 3.0f});
        b.rotate(a, {0.0f, 1.0f, 0.0f});
        wall.append(b);
    }
    wall.translate(kCentre);
    wall.project(Projection::Box, kWallRepeat);
    return wall;
}

Mesh flagstonedEnclosure()
{
    Mesh m = flagstones();
    m.append(enclosure());
    m.computeTangents();
    return m;
}

// A blade that rises from its root (local y = 0) to its tip at y = height,
// curling and narrowing as it goes: a flattened ring swept along a curve.
// v = 0 at the root, 1 at the tip.
Mesh curlingBlade(float height, float width, float curl, float lean, float turn)
{
    const int rings = 48, sides = 12;
    Mesh blade;
    for (int i = 0; i <= rings; ++i) {
        const float s = static_cast<float>(i) / rings;
        const float a = curl * s * s + turn;
        const glm::vec3 centre(lean * s * s * std::cos(turn), height * s, lean * s * s * std::sin(turn));
        // The blade's flat side turns with the curl.
        const glm::vec3 across(std::cos(a), 0.0f, std::sin(a));
        const glm::vec3 thick(-std::sin(a), 0.0f, std::cos(a));
        const float w = 0.5f * width * (1.0f - 0.85f * s) + 0.02f;
        for (int j = 0; j <= sides; ++j) {
            const float p = 2.0f * kPi * static_cast<float>(j) / sides;
            meshes::Vertex v;
            v.position = centre + across * (w * std::cos(p)) + thick * (0.25f * w * std::sin(p));
            v.uv = {width * static_cast<float>(j) / sides, s};
            blade.addVertex(v);
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            const uint32_t a = static_cast<uint32_t>(i * (sides + 1) + j), b = a + sides + 1;
            blade.addQuad(a, a + 1, b + 1, b);
        }
    blade.computeNormals(60.0f);
    blade.computeTangents();
    return blade;
}

// Three blades from one root, like a sprouting plant of blue stone, built
// in the frame of the shape's place so that its root stands on the ground.
Mesh sprout(const ShapePlace& at, float height, float curl, int seed)
{
    Mesh shape;
    for (int i = 0; i < 3; ++i) {
        const float turn = 2.0f * kPi * static_cast<float>(i) / 3.0f + 0.4f * static_cast<float>(seed);
        shape.append(curlingBlade(height * (1.0f - 0.18f * i), 1.3f - 0.2f * i, curl + 0.6f * i, 1.6f + 0.5f * i,
                                  turn));
    }
    shape.translate(at.root - at.place);
    return shape;
}

// The centrepiece: a turned pedestal, a slender fluted spire with bands,
// and the polished orb at its top.
Mesh spire()
{
    const float top = kOrbCentre.y - kGround - 0.8f * kOrbRadius;
    std::vector<glm::vec2> profile = {{0.0f, 0.0f}, {1.7f, 0.0f}, {1.7f, 0.3f}, {1.25f, 0.55f},
                                      {0.9f, 1.0f}, {0.9f, 1.9f}, {0.6f, 2.2f}};
    // The shaft tapers from 0.45 to 0.2, with a band every 12 units.
    const int bands = static_cast<int>((top - 6.0f) / 12.0f);
    for (int b = 0; b <= bands; ++b) {
        const float y = 3.0f + (top - 6.0f) * static_cast<float>(b) / bands;
        const float r = 0.45f - 0.25f * (y / top);
        profile.push_back({r, y});
        if (b > 0 && b < bands) {
            profile.push_back({r + 0.12f, y + 0.2f});
            profile.push_back({r + 0.12f, y + 0.6f});
            profile.push_back({r, y + 0.8f});
        }
    }
    profile.push_back({0.3f, top - 1.4f});
    profile.push_back({1.1f, top - 0.1f});
    profile.push_back({0.0f, top + 0.05f});
    Mesh object = meshes::lathe(profile, 48, 0.0f, 2.0f * kPi, 35.0f);
    object.translate(kCentre);
    Mesh orb = meshes::sphere(kOrbRadius, 64, 32);
    orb.translate(kOrbCentre);
    object.append(orb);
    object.project(Projection::CylinderY, 2.0f);
    object.computeTangents();
    return object;
}

} // namespace

meshes::Model buildOutroModel()
{
    meshes::Model model;
    model.addBin(cobbledYard(), "cobbled yard", "cobbles.jpg");
    model.addBin(flagstonedEnclosure(), "flagstones, terraces and wall", "flagstones.jpg");
    model.addBin(sprout(kShapes[2], 9.5f, 2.4f, 3), "spline shape 3", "blue_ground.jpg");
    model.addBin(sprout(kShapes[3], 10.5f, 1.8f, 7), "spline shape 4", "blue_ground.jpg");
    model.addBin(sprout(kShapes[0], 11.4f, 3.0f, 1), "spline shape 1", "blue_ground.jpg");
    model.addBin(sprout(kShapes[1], 13.4f, 2.0f, 5), "spline shape 2", "blue_ground.jpg");
    model.addBin(spire(), "mirrored spire", "NightPath_256_cubemap.dds");
    return model;
}

} // namespace contentgen::models
