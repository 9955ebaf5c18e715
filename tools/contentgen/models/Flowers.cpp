// "flowers-1.rmsh", the Flowers garden. Bins, in order:
//   0    metal flower    in its own frame: a root foot on y = 0, a swaying
//                        stem with two leaves, a calyx cup with stamens at
//                        the head (y 0.55), five petal dishes round it,
//                        each under a lamp bulb on an arm, petal k towards
//                        heading k * 72 degrees from +z round to +x
//   1    mossy ground    world coordinates, a rolling square with half-sunk
//                        rocks (the relief of FlowersLayout.h)
//   2-6  petal k's glow  in the flower's frame: shells round petal k and
//                        its bulb, 0.045 outside bin 0's surfaces (drawn
//                        into the light buffer while the petal flashes)

#include "models/Builders.h"
#include "models/FlowersLayout.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace contentgen::models {

using meshes::Mesh;
using meshes::Projection;
using glm::vec2;
using glm::vec3;

namespace {

constexpr float kPi = 3.14159265f;
const vec3 kUp(0.0f, 1.0f, 0.0f);
// Texture scale on the flowers (units per repeat of mossy_rock).
constexpr float kFlowerTexture = 0.6f;

// A thin two-sided sheet: the surface at(u, v) over u, v in [0, 1] on a
// nu x nv grid, its front towards `up`, its back `thickness` behind it.
template <class Surface>
Mesh sheet(Surface at, int nu, int nv, float thickness, const vec3& up)
{
    Mesh front;
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            meshes::Vertex v;
            v.position = at(static_cast<float>(i) / nu, static_cast<float>(j) / nv);
            front.addVertex(v);
        }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const uint32_t a = static_cast<uint32_t>(j * (nu + 1) + i);
            front.addQuad(a, a + 1, a + static_cast<uint32_t>(nu) + 2, a + static_cast<uint32_t>(nu) + 1);
        }
    front.computeNormals(70.0f);
    vec3 mean(0.0f);
    for (const meshes::Vertex& v : front.vertices)
        mean += v.normal;
    if (glm::dot(mean, up) < 0.0f)
        front.flipWinding().computeNormals(70.0f);
    Mesh back = front;
    for (meshes::Vertex& v : back.vertices)
        v.position -= v.normal * thickness;
    back.flipWinding().computeNormals(70.0f);
    return front.append(back);
}

// The mesh pushed out along its normals by `distance`.
Mesh inflated(Mesh mesh, float distance)
{
    for (meshes::Vertex& v : mesh.vertices)
        v.position += v.normal * distance;
    return mesh;
}

// Petal 0, pointing to +z: a leaf-shaped dish from 0.42 to 0.98 out,
// lowest under its lamp (0.2 below the lamp's light) and curling up at its
// edges and tip, so that the lamp hanging over it lights its upper face in
// a soft pool.
Mesh petal()
{
    auto at = [](float s, float a) {
        const float halfWidth = 0.004f + 0.14f * std::pow(std::max(0.0f, std::sin(kPi * std::pow(s, 0.8f))), 0.8f);
        const float w = (2.0f * a - 1.0f) * halfWidth;
        const float y = 0.49f - 0.03f * std::sin(kPi * s) + 0.1f * s * s + 2.0f * w * w;
        return vec3(w, y, 0.42f + 0.56f * s);
    };
    return sheet(at, 14, 8, 0.008f, kUp);
}

// Lamp 0's bulb over petal 0, its bottom just over the petal's light
// (which lights the petal under it), with the stalk it hangs from.
constexpr float kBulbRadius = 0.03f;
constexpr float kBulbCentre = flowers::kLampHeight + 0.048f;

Mesh bulb(float radius)
{
    Mesh m = meshes::sphere(radius, 14, 10);
    m.scale({1.0f, 1.15f, 1.0f}).translate({0.0f, kBulbCentre, flowers::kLampRadius});
    return m;
}

Mesh bulbStalk()
{
    Mesh m = meshes::cylinder(0.007f, 0.04f, 8, false);
    m.translate({0.0f, kBulbCentre + 0.02f, flowers::kLampRadius});
    return m;
}

// Arm 0: from the calyx's rim up and out over petal 0 to its lamp's stalk.
Mesh arm()
{
    const std::vector<vec3> path = {
        {0.0f, 0.54f, 0.10f}, {0.0f, 0.63f, 0.26f}, {0.0f, 0.74f, 0.45f}, {0.0f, 0.8f, 0.62f}, {0.0f, 0.815f, 0.75f},
    };
    return meshes::tube(path, 0.014f, 8, true);
}

// The stem from the foot to the calyx, swaying a little.
Mesh stem()
{
    std::vector<vec3> path;
    for (int i = 0; i <= 12; ++i) {
        const float t = static_cast<float>(i) / 12.0f;
        path.push_back({0.025f * std::sin(3.0f * t), 0.02f + 0.44f * t, 0.018f * std::sin(5.0f * t)});
    }
    return meshes::tube(path, 0.022f, 10, false);
}

// A leaf growing out of the stem at `height` towards `heading`, arching up
// and then down.
Mesh leaf(float height, float heading, float length)
{
    auto at = [length](float s, float a) {
        const float halfWidth = 0.003f + 0.06f * std::pow(std::max(0.0f, std::sin(kPi * s)), 0.8f);
        const float w = (2.0f * a - 1.0f) * halfWidth;
        const float z = 0.015f + length * s;
        const float y = 0.12f * std::sin(kPi * 0.8f * s) - 0.09f * s * s + 0.5f * w * w;
        return vec3(w, y, z);
    };
    Mesh m = sheet(at, 10, 6, 0.006f, kUp);
    m.rotate(heading, kUp).translate({0.0f, height, 0.0f});
    return m;
}

// The calyx: a cup at the head, open at the top.
Mesh calyx()
{
    const std::vector<vec2> profile = {
        {0.02f, 0.40f},  {0.05f, 0.45f},  {0.10f, 0.50f}, {0.135f, 0.55f}, {0.14f, 0.57f},
        {0.125f, 0.57f}, {0.095f, 0.54f}, {0.045f, 0.51f}, {0.0f, 0.505f},
    };
    return meshes::lathe(profile, 24, 0.0f, 2.0f * kPi, 50.0f);
}

// Six stamens rising out of the cup, each with a knob.
Mesh stamens()
{
    Mesh m;
    for (int i = 0; i < 6; ++i) {
        const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / 6.0f;
        const vec3 out(std::sin(a), 0.0f, std::cos(a));
        const vec3 tip = out * 0.055f + vec3(0.0f, 0.64f, 0.0f);
        m.append(meshes::tube({vec3(0.0f, 0.5f, 0.0f), out * 0.03f + vec3(0.0f, 0.58f, 0.0f), tip}, 0.006f, 6, false));
        m.append(meshes::sphere(0.016f, 8, 6).translate(tip));
    }
    return m;
}

// The root foot: a mound the stem grows out of, sunk a little into the
// ground.
Mesh foot()
{
    const std::vector<vec2> profile = {
        {0.15f, -0.08f}, {0.14f, 0.0f}, {0.1f, 0.03f}, {0.05f, 0.055f}, {0.028f, 0.09f}, {0.0f, 0.1f},
    };
    return meshes::lathe(profile, 20, 0.0f, 2.0f * kPi, 50.0f);
}

// Petal k's heading.
float petalHeading(int k)
{
    return 2.0f * kPi * static_cast<float>(k) / static_cast<float>(flowers::kPetals);
}

Mesh flower()
{
    Mesh m = foot();
    m.append(stem());
    m.append(leaf(0.07f, 0.6f, 0.28f));
    m.append(leaf(0.15f, 3.5f, 0.24f));
    m.append(calyx());
    m.append(stamens());
    for (int k = 0; k < flowers::kPetals; ++k) {
        Mesh p = petal();
        p.append(arm());
        p.append(bulbStalk());
        p.append(bulb(kBulbRadius));
        m.append(p.rotate(petalHeading(k), kUp));
    }
    m.project(Projection::Box, kFlowerTexture);
    return m;
}

// Petal k's glowing part: shells round its petal and bulb, kGlowLift
// outside bin 0's surfaces. The light buffer lights a surface that a
// glowing part touches and fades that light with depth (at 100 per unit in
// this scene), so the shells stand far enough off for that light to be
// gone (under 2 percent): the flash is then the shell's own glow alone and
// fades to nothing with it.
constexpr float kGlowLift = 0.045f;

Mesh glow(int k)
{
    Mesh m = inflated(petal(), kGlowLift);
    m.append(bulb(kBulbRadius + kGlowLift));
    m.rotate(petalHeading(k), kUp);
    m.project(Projection::Box, kFlowerTexture);
    return m;
}

// A small deterministic sequence for the rocks.
struct Scatter {
    uint32_t state;
    float next() // in [0, 1]
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
    }
};

bool nearFlower(float x, float z, float clearance)
{
    for (const flowers::FlowerSpot& f : flowers::kFlowers)
        if ((x - f.x) * (x - f.x) + (z - f.z) * (z - f.z) < clearance * clearance)
            return true;
    return false;
}

// A mossy rock, half sunk, lumpy.
Mesh rock(Scatter& rng, float x, float z)
{
    const float size = 0.15f + 0.35f * rng.next();
    Mesh m = meshes::sphere(1.0f, 14, 10);
    const float phase = 6.0f * rng.next();
    for (meshes::Vertex& v : m.vertices) {
        const vec3 p = v.position;
        const float lump = 1.0f + 0.18f * std::sin(3.0f * p.x + phase) * std::sin(2.5f * p.z + 1.3f * phase) +
                           0.08f * std::sin(7.0f * p.y + phase);
        v.position = p * lump;
    }
    m.scale({size * (1.0f + 0.5f * rng.next()), size * (0.5f + 0.3f * rng.next()), size});
    m.rotate(6.2831853f * rng.next(), kUp);
    m.translate({x, flowers::groundHeight(x, z) - 0.06f, z});
    m.computeNormals(70.0f);
    return m;
}

Mesh ground()
{
    Mesh m = meshes::grid(flowers::kGroundSize, flowers::kGroundSize, 96, 96, flowers::groundHeight);
    Scatter rng{0x51A7F00Du};
    for (int placed = 0, tries = 0; placed < 36 && tries < 400; ++tries) {
        const float half = 0.5f * flowers::kGroundSize - 1.0f;
        const float x = -half + 2.0f * half * rng.next();
        const float z = -half + 2.0f * half * rng.next();
        if (nearFlower(x, z, 1.2f))
            continue;
        m.append(rock(rng, x, z));
        ++placed;
    }
    m.project(Projection::Box, 2.0f);
    return m;
}

} // namespace

meshes::Model flowersModel()
{
    meshes::Model model;
    model.addBin(flower(), "metal flower", "mossy_rock.jpg");
    model.addBin(ground(), "mossy ground", "mossy_rock.jpg");
    for (int k = 0; k < flowers::kPetals; ++k)
        model.addBin(glow(k), "petal " + std::to_string(k) + " glow", "blue.png");
    return model;
}

} // namespace contentgen::models
