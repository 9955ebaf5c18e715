// outro-1.rmsh: the night courtyard. Bin 0 the cobbled yard, bin 1 the
// flagstoned ring and the terraced walls that close it (the cube stormer
// shows these two at 0.072 of the size as the room around its machine),
// bins 2-5 the four shapes that unfold along their curves (texture v runs
// from 0 at the root to 1 at the tip: the shader unfolds them in that
// order), bin 6 the mirrored centrepiece.

#include "models/Builders.h"
#include "scenes/OutroLayout.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace contentgen::models {

namespace {

using meshes::Mesh;
using meshes::Projection;
using outro::kCentre;
using outro::kGround;
constexpr float kPi = 3.14159265f;
constexpr float kYardRadius = 40.0f;
constexpr float kRingRadius = 120.0f;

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
    yard.translate({kCentre.x, kGround, kCentre.z});
    yard.project(Projection::PlanarXZ, 3.0f);
    yard.computeTangents();
    return yard;
}

// A ring of flagstones from the yard's edge outwards, then terraces that
// rise to a wall: the courtyard's enclosure.
Mesh flagstonedRing()
{
    std::vector<glm::vec2> profile = {{kRingRadius + 40.0f, 60.0f}, {kRingRadius + 40.0f, 48.0f}};
    // Terraces, outermost first, each a riser and a tread.
    const int steps = 6;
    for (int s = steps - 1; s >= 0; --s) {
        const float r = kRingRadius + 40.0f * static_cast<float>(s) / steps;
        const float h = 8.0f * static_cast<float>(s + 1);
        profile.push_back({r + 40.0f / steps, h});
        profile.push_back({r, h});
        profile.push_back({r, h - 8.0f});
    }
    profile.push_back({kYardRadius, 0.0f});
    Mesh ring = meshes::lathe(profile, 96, 0.0f, 2.0f * kPi, 30.0f);
    ring.translate({kCentre.x, kGround, kCentre.z});
    ring.project(Projection::Box, 4.0f);
    ring.computeTangents();
    return ring;
}

// A blade that rises from its root (local y = -height) to its tip near
// y = 0 (its place), curling and narrowing as it goes: a flattened ring
// swept along a curve. v = 0 at the root, 1 at the tip.
Mesh curlingBlade(float height, float width, float curl, float lean, float turn)
{
    const int rings = 48, sides = 12;
    Mesh blade;
    for (int i = 0; i <= rings; ++i) {
        const float s = static_cast<float>(i) / rings;
        const float a = curl * s * s + turn;
        const glm::vec3 centre(lean * s * s * std::cos(turn), -height + height * s, lean * s * s * std::sin(turn));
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

// Three blades from one root, like a sprouting plant of blue stone.
Mesh sprout(float height, float curl, int seed)
{
    Mesh shape;
    for (int i = 0; i < 3; ++i) {
        const float turn = 2.0f * kPi * static_cast<float>(i) / 3.0f + 0.4f * static_cast<float>(seed);
        shape.append(curlingBlade(height * (1.0f - 0.18f * i), 0.9f - 0.15f * i, curl + 0.6f * i, 1.6f + 0.5f * i,
                                  turn));
    }
    return shape;
}

// The centrepiece: a polished orb on a turned pedestal.
Mesh centrepiece()
{
    const float top = outro::kOrbCentre.y - kGround - 0.8f * outro::kOrbRadius;
    const std::vector<glm::vec2> pedestal = {{0.0f, 0.0f},          {2.0f, 0.0f},          {2.0f, 0.3f},
                                             {1.45f, 0.5f},         {0.85f, 0.8f},         {0.65f, top - 0.6f},
                                             {0.95f, top - 0.25f},  {1.25f, top},          {0.0f, top + 0.05f}};
    Mesh object = meshes::lathe(pedestal, 64, 0.0f, 2.0f * kPi, 35.0f);
    object.translate({kCentre.x, kGround, kCentre.z});
    Mesh orb = meshes::sphere(outro::kOrbRadius, 64, 32);
    orb.translate(outro::kOrbCentre);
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
    model.addBin(flagstonedRing(), "flagstoned ring and terraces", "flagstones.jpg");
    // The spline shapes stand with their roots on the ground: each sits at
    // its place's height above the ground (5.2 / 6.6 below their places).
    const float placeAboveGround = -5.2f - kGround;
    // Shape 3 stands over the orb and sprouts from its crown.
    const float aboveOrb = -5.2f - (outro::kOrbCentre.y + 0.9f * outro::kOrbRadius);
    model.addBin(sprout(aboveOrb, 2.4f, 3), "spline shape 3", "blue_ground.jpg");
    model.addBin(sprout(-6.6f - kGround + 2.5f, 1.8f, 7), "spline shape 4", "blue_ground.jpg");
    model.addBin(sprout(placeAboveGround + 2.0f, 3.0f, 1), "spline shape 1", "blue_ground.jpg");
    model.addBin(sprout(placeAboveGround + 4.0f, 2.0f, 5), "spline shape 2", "blue_ground.jpg");
    model.addBin(centrepiece(), "mirrored centrepiece", "NightPath_256_cubemap.dds");
    return model;
}

} // namespace contentgen::models
