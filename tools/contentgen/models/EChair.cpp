// echair-1.rmsh: the Electric chair's room, modelled in place (world
// units, see ElectricChairRoom.h). Bins:
//   0 the chair (wood): legs, seat, slatted back, arms with straps, a
//     footrest and the electrode cap on its bracket
//   1 the floor of the chamber and the corridor
//   2 the chamber's walls and ceiling
//   3 the corridor's walls, ceiling and far wall
//   4 glow strips, 5 light strips: the same dashed strips, wide and narrow,
//     in seven groups of equal size: the chair's own strips last, then
//     rings on the floor further and further out before them, so that
//     drawing a growing tail of the bin lights the chair first and the
//     rings outwards after it
//   6 the flash planes across the corridor, facing along it
#include "models/Builders.h"
#include "models/ElectricChairRoom.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace contentgen::models {

namespace {

using meshes::Mesh;
using meshes::Projection;
using glm::vec2;
using glm::vec3;

constexpr float kPi = 3.14159265f;

// A box given by its corners.
Mesh slab(const vec3& lo, const vec3& hi, float bevel = 0.0f)
{
    return meshes::box(hi - lo, bevel, bevel > 0.0f ? 2 : 1).translate((lo + hi) * 0.5f);
}

Mesh finished(Mesh mesh, Projection projection, float unitsPerRepeat)
{
    mesh.project(projection, unitsPerRepeat);
    mesh.computeTangents();
    return mesh;
}

// --- the chair -----------------------------------------------------------

// The chair and its strips are modelled about the origin facing -z, the
// electrode cap at kCap, then turned to face up the corridor (+z) and set
// in place.
const vec3 kCap(0.0f, 1.66f, 0.12f);

Mesh& setChairInPlace(Mesh& m)
{
    return m.rotate(kPi, vec3(0.0f, 1.0f, 0.0f)).translate(echair::chairPosition());
}

Mesh chair()
{
    const vec3 c(0.0f);
    const float seat = echair::kSeatHeight;
    Mesh m;
    // Front legs, and back legs that rise into the back's uprights.
    for (float x : {-0.31f, 0.31f}) {
        m.append(slab(c + vec3(x - 0.04f, 0.0f, -0.30f), c + vec3(x + 0.04f, seat - 0.06f, -0.22f), 0.01f));
        m.append(slab(c + vec3(x - 0.045f, 0.0f, 0.24f), c + vec3(x + 0.045f, 1.58f, 0.33f), 0.012f));
    }
    // Rails between the legs, and the seat.
    m.append(slab(c + vec3(-0.3f, 0.16f, -0.28f), c + vec3(0.3f, 0.22f, -0.24f), 0.008f));
    m.append(slab(c + vec3(-0.3f, 0.16f, 0.26f), c + vec3(0.3f, 0.22f, 0.31f), 0.008f));
    for (float x : {-0.31f, 0.31f})
        m.append(slab(c + vec3(x - 0.025f, 0.14f, -0.22f), c + vec3(x + 0.025f, 0.2f, 0.24f), 0.008f));
    m.append(slab(c + vec3(-0.37f, seat - 0.07f, -0.34f), c + vec3(0.37f, seat, 0.3f), 0.015f));
    // The back: three slats and a top rail.
    for (float y : {0.82f, 1.06f, 1.3f})
        m.append(slab(c + vec3(-0.27f, y, 0.27f), c + vec3(0.27f, y + 0.13f, 0.31f), 0.008f));
    m.append(slab(c + vec3(-0.38f, 1.56f, 0.23f), c + vec3(0.38f, 1.66f, 0.34f), 0.015f));
    // Arms on their posts, each with two leather straps.
    for (float x : {-0.37f, 0.37f}) {
        m.append(slab(c + vec3(x - 0.05f, 0.86f, -0.36f), c + vec3(x + 0.05f, 0.92f, 0.3f), 0.012f));
        m.append(slab(c + vec3(x - 0.03f, seat, -0.3f), c + vec3(x + 0.03f, 0.86f, -0.24f), 0.008f));
        for (float z : {-0.22f, 0.02f})
            m.append(slab(c + vec3(x - 0.058f, 0.845f, z), c + vec3(x + 0.058f, 0.935f, z + 0.07f), 0.01f));
    }
    // Straps for the ankles on the front legs, and the footrest.
    for (float x : {-0.31f, 0.31f})
        m.append(slab(c + vec3(x - 0.055f, 0.08f, -0.315f), c + vec3(x + 0.055f, 0.14f, -0.205f), 0.01f));
    m.append(slab(c + vec3(-0.36f, 0.0f, -0.62f), c + vec3(0.36f, 0.06f, -0.36f), 0.012f));
    // The electrode cap: a bracket from the top rail, over the seat, and
    // a bowl with a rim and a terminal on top.
    const vec3 cap = kCap;
    m.append(slab(c + vec3(-0.03f, 1.66f, 0.25f), c + vec3(0.03f, 1.86f, 0.31f), 0.008f));
    m.append(slab(vec3(-0.03f, 1.8f, cap.z - 0.02f), c + vec3(0.03f, 1.86f, 0.31f), 0.008f));
    m.append(meshes::cylinder(0.018f, 1.8f - cap.y, 10).translate(cap + vec3(0.0f, 0.0f, 0.0f)));
    const std::vector<vec2> bowl = {{0.0f, -0.2f}, {0.1f, -0.19f}, {0.14f, -0.15f}, {0.155f, -0.09f},
                                    {0.15f, -0.04f}, {0.12f, -0.01f}, {0.05f, 0.0f}, {0.0f, 0.0f}};
    m.append(meshes::lathe(bowl, 24).translate(cap));
    m.append(meshes::torus(0.16f, 0.014f, 24, 8).translate(cap + vec3(0.0f, -0.17f, 0.0f)));
    return finished(setChairInPlace(m).computeNormals(35.0f), Projection::Box, 1.2f);
}

// --- the room ------------------------------------------------------------

constexpr float kWall = 0.3f; // thickness: the boxes' inner faces make the room

Mesh floorSlab()
{
    Mesh m;
    m.append(slab({-echair::kChamberHalfWidth, -kWall, echair::kChamberBack},
                  {echair::kChamberHalfWidth, 0.0f, echair::kChamberMouth}));
    m.append(slab({-echair::kCorridorHalfWidth, -kWall, echair::kChamberMouth},
                  {echair::kCorridorHalfWidth, 0.0f, echair::kCorridorEnd}));
    return finished(m, Projection::Box, 2.0f);
}

Mesh chamberWalls()
{
    const float w = echair::kChamberHalfWidth, h = echair::kChamberHeight;
    const float b = echair::kChamberBack, f = echair::kChamberMouth;
    const float cw = echair::kCorridorHalfWidth, ch = echair::kCorridorHeight;
    Mesh m;
    m.append(slab({-w - kWall, 0.0f, b}, {-w, h, f}));                  // left
    m.append(slab({w, 0.0f, b}, {w + kWall, h, f}));                    // right
    m.append(slab({-w - kWall, 0.0f, b - kWall}, {w + kWall, h, b}));   // back
    m.append(slab({-w - kWall, 0.0f, f}, {-cw, h, f + kWall}));         // front, left of the corridor
    m.append(slab({cw, 0.0f, f}, {w + kWall, h, f + kWall}));           // front, right of it
    m.append(slab({-cw, ch, f}, {cw, h, f + kWall}));                   // over the corridor's mouth
    m.append(slab({-w - kWall, h, b - kWall}, {w + kWall, h + kWall, f + kWall})); // ceiling
    // Pilasters along the side walls and beams across the ceiling.
    for (float z : {f - 1.4f, f - 3.3f, f - 5.2f}) {
        m.append(slab({-w, 0.0f, z - 0.2f}, {-w + 0.22f, h, z + 0.2f}, 0.02f));
        m.append(slab({w - 0.22f, 0.0f, z - 0.2f}, {w, h, z + 0.2f}, 0.02f));
        m.append(slab({-w, h - 0.3f, z - 0.15f}, {w, h, z + 0.15f}, 0.02f));
    }
    return finished(m, Projection::Box, 2.5f);
}

Mesh corridor()
{
    const float cw = echair::kCorridorHalfWidth, ch = echair::kCorridorHeight, e = echair::kCorridorEnd;
    const float mouth = echair::kChamberMouth + kWall;
    Mesh m;
    m.append(slab({-cw - kWall, 0.0f, mouth}, {-cw, ch, e}));
    m.append(slab({cw, 0.0f, mouth}, {cw + kWall, ch, e}));
    m.append(slab({-cw - kWall, ch, mouth}, {cw + kWall, ch + kWall, e}));
    m.append(slab({-cw - kWall, 0.0f, e}, {cw + kWall, ch + kWall, e + kWall}));
    // Ribs every two units, between the light fittings (at odd z).
    for (float z = 2.0f * std::ceil(0.5f * mouth + 0.25f); z < e - 0.5f; z += 2.0f) {
        m.append(slab({-cw, 0.0f, z - 0.12f}, {-cw + 0.12f, ch, z + 0.12f}, 0.015f));
        m.append(slab({cw - 0.12f, 0.0f, z - 0.12f}, {cw, ch, z + 0.12f}, 0.015f));
        m.append(slab({-cw, ch - 0.1f, z - 0.12f}, {cw, ch, z + 0.12f}, 0.015f));
    }
    return finished(m, Projection::Box, 2.5f);
}

// --- strips --------------------------------------------------------------

// A dash of strip: a quad from a to b, `width` across, lying in the plane
// whose normal is n, lifted `lift` off it; u runs along (0 to 1), v across.
void dash(Mesh& m, const vec3& a, const vec3& b, const vec3& n, float width, float lift, int segments)
{
    const vec3 along = b - a;
    const vec3 across = glm::normalize(glm::cross(n, along)) * (0.5f * width);
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        for (int s = 0; s < 2; ++s) {
            meshes::Vertex v;
            v.position = a + along * t + n * lift + across * (s == 0 ? -1.0f : 1.0f);
            v.normal = n;
            v.tangent = glm::vec4(glm::normalize(along), 1.0f);
            v.uv = vec2(t, s == 0 ? 0.0f : 1.0f);
            m.vertices.push_back(v);
        }
    }
    for (int i = 0; i < segments; ++i) {
        const uint32_t q = base + static_cast<uint32_t>(2 * i);
        m.addQuad(q, q + 2, q + 3, q + 1);
    }
}

// The groups of strips, farthest first. Every group has 64 triangles.
constexpr int kRingDashes = 32;
constexpr int kChairDashSegments = 4;

Mesh strips(float width)
{
    const vec3 c = echair::chairPosition();
    const vec3 up(0.0f, 1.0f, 0.0f), front(0.0f, 0.0f, -1.0f);
    Mesh m;
    // Six dashed rings on the floor, from the outermost in.
    for (int ring = 5; ring >= 0; --ring) {
        const float r = 0.85f + 0.34f * static_cast<float>(ring);
        const float turn = 0.5f * static_cast<float>(ring % 2) * (2.0f * kPi / kRingDashes);
        for (int i = 0; i < kRingDashes; ++i) {
            const float a0 = turn + 2.0f * kPi * (static_cast<float>(i) + 0.1f) / kRingDashes;
            const float a1 = turn + 2.0f * kPi * (static_cast<float>(i) + 0.8f) / kRingDashes;
            const vec3 p0 = c + vec3(r * std::cos(a0), 0.0f, r * std::sin(a0));
            const vec3 p1 = c + vec3(r * std::cos(a1), 0.0f, r * std::sin(a1));
            dash(m, p1, p0, up, width, 0.004f, 1);
        }
    }
    // The chair's own strips: up the front legs and the back's uprights,
    // along the arms and the seat's front edge, over the top rail.
    const float lift = 0.004f;
    Mesh onChair;
    for (float x : {-0.31f, 0.31f}) {
        dash(onChair, vec3(x, 0.02f, -0.30f), vec3(x, echair::kSeatHeight - 0.08f, -0.30f), front, width, lift,
             kChairDashSegments);
        dash(onChair, vec3(x, 0.62f, 0.24f), vec3(x, 1.54f, 0.24f), front, width, lift, kChairDashSegments);
        dash(onChair, vec3(x * 1.19f, 0.92f, -0.34f), vec3(x * 1.19f, 0.92f, 0.26f), up, width, lift,
             kChairDashSegments);
    }
    dash(onChair, vec3(-0.34f, echair::kSeatHeight - 0.035f, -0.34f),
         vec3(0.34f, echair::kSeatHeight - 0.035f, -0.34f), front, width, lift, kChairDashSegments);
    dash(onChair, vec3(-0.36f, 1.61f, 0.23f), vec3(0.36f, 1.61f, 0.23f), front, width, lift, kChairDashSegments);
    m.append(setChairInPlace(onChair));
    return m;
}

// The flash planes: squares across the corridor, facing along it.
Mesh flashPlanes()
{
    const float w = echair::kFlashHalfWidth, h = echair::kFlashHalfHeight, y = echair::kFlashCentreHeight;
    Mesh m;
    for (float z : echair::kFlashPlanes) {
        const uint32_t base = static_cast<uint32_t>(m.vertices.size());
        const vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const vec2& k : corners) {
            meshes::Vertex v;
            v.position = vec3(-w + 2.0f * w * k.x, y - h + 2.0f * h * k.y, z);
            v.normal = vec3(0.0f, 0.0f, -1.0f);
            v.uv = vec2(k.x, k.y);
            m.vertices.push_back(v);
        }
        m.addQuad(base, base + 3, base + 2, base + 1);
    }
    return m;
}

} // namespace

meshes::Model electricChairModel()
{
    meshes::Model model;
    model.addBin(chair(), "the chair", "wood_diffuse.jpg");
    model.addBin(floorSlab(), "floor", "floor.jpg");
    model.addBin(chamberWalls(), "chamber walls", "wall.jpg");
    model.addBin(corridor(), "corridor", "wall2.jpg");
    model.addOrderedBin(strips(0.014f), "glow strips", "gradient.png");
    model.addOrderedBin(strips(0.022f), "light strips", "gradient.png");
    model.addBin(flashPlanes(), "flash planes", "korridor_flash.png");
    return model;
}

} // namespace contentgen::models
