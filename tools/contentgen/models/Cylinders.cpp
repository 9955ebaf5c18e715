// "cylinders-1.rmsh", the Cylinder world's solid geometry and light shapes.
// Bins, in order:
//   0  concrete cylinder     base on y = 0, 3 tall, a cast collar near the top
//   1  metal cylinder        2.6 tall, ribbed with welded rings
//   2  wall                  a metal slab 3 wide, 2.4 tall, base on y = 0
//   3  mud cylinder          2.2 tall, lumpy, rounded top
//   4  ground, middle        sand slab, top at y = 0, z in [-7, 7]
//   5  ground, back          hinged at z = 0, reaching back to z = -14
//   6  ground, front         hinged at z = 0, reaching forward to z = 14
//   7  metal cube            side 1, centred on the origin, rounded edges
//   8  flash                 a flat disc facing up, the texture once across
//   9  ground flash          a larger disc, for the metal and mud cylinders
//   10 logo                  a flat 10 x 5 card facing up, placed so that
//                            the scene's translation (-22.33, 0, -0.885)
//                            lands it on the origin, its top edge to -z
//   11 wall flash            a flat strip along x under a wall
//   12 cube-light glow       three crossed squares (drawn two-sided)
// The cylinders grow by scale y from their base, so their height is the
// one they reach at a scale of 1.

#include "models/Builders.h"

#include <cmath>
#include <vector>

namespace contentgen::models {

using meshes::Mesh;
using meshes::Projection;

namespace {

constexpr float kPi = 3.14159265f;
const glm::vec3 kX(1.0f, 0.0f, 0.0f);

// A closed top cap of radius r at height y, texture in world units.
Mesh topCap(float r, float y, int segments, float unitsPerRepeat)
{
    Mesh cap = meshes::fill({meshes::circle(r, segments)});
    cap.rotate(-kPi / 2.0f, kX).translate({0.0f, y, 0.0f});
    cap.project(Projection::PlanarXZ, unitsPerRepeat);
    return cap;
}

// A flat shape in the xz plane facing up, with the texture stretched once
// over its extent [-hx, hx] x [-hz, hz].
Mesh lightCard(const meshes::Outline& outline, float hx, float hz)
{
    Mesh card = meshes::fill(outline);
    card.rotate(-kPi / 2.0f, kX);
    for (meshes::Vertex& v : card.vertices) {
        v.normal = {0.0f, 1.0f, 0.0f};
        // The picture's top row towards -z: a card reads from the +z side.
        v.uv = {0.5f + 0.5f * v.position.x / hx, 0.5f - 0.5f * v.position.z / hz};
    }
    card.computeTangents();
    return card;
}

Mesh concreteCylinder()
{
    const float r = 0.7f, h = 3.0f;
    Mesh m = meshes::cylinder(r, h, 40, false, 0.04f);
    Mesh collar = meshes::cylinder(r + 0.07f, 0.22f, 40, false, 0.03f);
    collar.translate({0.0f, 2.45f, 0.0f});
    m.append(collar);
    m.project(Projection::CylinderY, 2.0f);
    m.append(topCap(r, h, 40, 2.0f));
    return m.computeTangents();
}

Mesh metalCylinder()
{
    const float r = 0.5f, h = 2.6f;
    Mesh m = meshes::cylinder(r, h, 36, false, 0.03f);
    m.project(Projection::CylinderY, 1.5f);
    for (float y : {0.35f, 1.0f, 1.65f, 2.3f}) {
        Mesh rib = meshes::torus(r, 0.045f, 36, 8);
        rib.translate({0.0f, y, 0.0f});
        rib.project(Projection::CylinderY, 1.5f);
        m.append(rib);
    }
    m.append(topCap(r, h, 36, 1.5f));
    return m.computeTangents();
}

Mesh mudCylinder()
{
    // A slumped column of mud: the radius swells and narrows, the top is
    // rounded over.
    std::vector<glm::vec2> profile;
    const float h = 2.2f;
    for (int i = 0; i <= 10; ++i) {
        const float y = h * 0.85f * i / 10.0f;
        const float r = 0.9f + 0.06f * std::sin(i * 1.7f) + 0.05f * (1.0f - static_cast<float>(i) / 10.0f);
        profile.push_back({r, y});
    }
    for (int i = 1; i <= 5; ++i) {
        const float a = i * (kPi / 2.0f) / 6.0f;
        profile.push_back({0.9f * std::cos(a), h * 0.85f + h * 0.15f * std::sin(a)});
    }
    profile.push_back({0.0f, h});
    Mesh m = meshes::lathe(profile, 32, 0.0f, 2.0f * kPi, 50.0f);
    m.project(Projection::CylinderY, 2.0f);
    return m.computeTangents();
}

Mesh wall()
{
    // A metal slab with three pilasters on each face.
    Mesh m = meshes::box({3.0f, 2.4f, 0.3f}, 0.04f);
    for (float x : {-1.2f, 0.0f, 1.2f}) {
        Mesh pilaster = meshes::box({0.22f, 2.4f, 0.46f}, 0.03f);
        pilaster.translate({x, 0.0f, 0.0f});
        m.append(pilaster);
    }
    Mesh coping = meshes::box({3.1f, 0.12f, 0.5f}, 0.03f);
    coping.translate({0.0f, 1.2f, 0.0f});
    m.append(coping);
    m.translate({0.0f, 1.2f, 0.0f});
    m.project(Projection::Box, 2.0f);
    return m.computeTangents();
}

// A sand slab 60 wide and 14 deep whose top is y = 0, from z0 to z0 + 14.
Mesh groundPart(float z0)
{
    Mesh m = meshes::box({60.0f, 1.6f, 14.0f}, 0.08f);
    m.translate({0.0f, -0.8f, z0 + 7.0f});
    m.project(Projection::Box, 4.0f);
    return m.computeTangents();
}

Mesh cylinderWorldCube()
{
    Mesh m = meshes::box({1.0f, 1.0f, 1.0f}, 0.07f, 3);
    m.project(Projection::Box, 1.0f);
    return m.computeTangents();
}

Mesh logo()
{
    const float hx = 5.0f, hz = 2.5f;
    Mesh card = lightCard({meshes::rectangle(2.0f * hx, 2.0f * hz)}, hx, hz);
    // The scene draws it translated by (-22.33, 0, -0.885).
    return card.translate({22.33f, 0.0f, 0.885f});
}

Mesh glowCross()
{
    const float h = 0.24f;
    Mesh up = lightCard({meshes::rectangle(2.0f * h, 2.0f * h)}, h, h);
    Mesh m = up;
    Mesh side = up;
    side.rotate(kPi / 2.0f, kX);
    m.append(side);
    side.rotate(kPi / 2.0f, glm::vec3(0.0f, 0.0f, 1.0f));
    m.append(side);
    return m;
}

} // namespace

meshes::Model cylinders()
{
    meshes::Model model;
    model.addBin(concreteCylinder(), "concrete cylinder", "concrete.jpg");
    model.addBin(metalCylinder(), "metal cylinder", "metal_wall.jpg");
    model.addBin(wall(), "wall", "metal_wall.jpg");
    model.addBin(mudCylinder(), "mud cylinder", "mud.jpg");
    model.addBin(groundPart(-7.0f), "ground, middle", "sand.jpg");
    model.addBin(groundPart(-14.0f), "ground, back (hinged at z = 0)", "sand.jpg");
    model.addBin(groundPart(0.0f), "ground, front (hinged at z = 0)", "sand.jpg");
    model.addBin(cylinderWorldCube(), "metal cube", "metal_cube_side.jpg");
    model.addBin(lightCard({meshes::circle(1.6f, 40)}, 1.6f, 1.6f), "flash", "radial_electricity.jpg");
    model.addBin(lightCard({meshes::circle(2.2f, 40)}, 2.2f, 2.2f), "ground flash", "radial_electricity.jpg");
    model.addBin(logo(), "logo card", "orvo_logo.png");
    model.addBin(lightCard({meshes::rectangle(4.2f, 1.4f, 0.5f)}, 2.1f, 0.7f), "wall flash", "hand_light.png");
    model.addBin(glowCross(), "cube-light glow", "hand_light.png");
    return model;
}

} // namespace contentgen::models
