// katedral-1.rmsh: the Cathedral's nave, aisles and fittings, modelled in
// place in world units (see KatedralLayout.h). Bins:
//   0 the piers: compound piers (core, four shafts, plinth, capital) and
//     the vaulting shafts that rise from them to the vault
//   1 ironwork: the lamps' cages, caps and hangers, the chains' anchor
//     plates and rings, tie rods across the nave
//   2 the flagstone floor
//   3 the nave walls: arcades of pointed arches, the wall above them and
//     the clerestory with its window openings
//   4 the gallery railing along both nave walls
//   5 the vaults: a pointed barrel over the nave and one over each aisle
//   6 the aisles' outer walls and the end walls (the west wall with its
//     portal, the east wall round its great window)
//   7 ribs, string courses, wall shafts, the steps and the altar
//   8 grass: tufts of crossed blade cards on the earth patches (texture v
//     runs up from the roots, 0, towards the texture's clear top, 1)
//   9 earth: low mounds where the floor has broken, at the piers' feet
//  10 light only: soft pools on the floor under the low lamps, and skins
//     that the light buffer lays onto the clerestory windows and the
//     lamps' panes, where they glow steadily
//  11 stained glass: the clerestory windows and the lamps' panes, all
//     facing the nave, and round the panes an inward skin that the light
//     buffer lays onto them, where they flicker
//  12 the east window: a mountain horizon in the great window
#include "models/Builders.h"
#include "models/KatedralLayout.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace contentgen::models {

namespace {

using meshes::Contour;
using meshes::Mesh;
using meshes::Outline;
using meshes::Projection;
using glm::vec2;
using glm::vec3;
namespace k = katedral;

constexpr float kPi = 3.14159265f;
constexpr float kStoneRepeat = 4.0f;

// A small deterministic generator for the scattered things (grass, earth).
struct Random {
    uint32_t state;
    float next() // [0, 1)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

// A box between two opposite corners, given in any order.
Mesh slab(const vec3& a, const vec3& b, float bevel = 0.0f)
{
    return meshes::box(glm::abs(b - a), bevel, 1).translate((a + b) * 0.5f);
}

Mesh stone(Mesh mesh, Projection projection = Projection::Box, float repeat = kStoneRepeat)
{
    mesh.project(projection, repeat);
    mesh.computeTangents();
    return mesh;
}

// A pointed arch from (x0, y) to (x1, y) rising `rise` above the springing
// line: two circular arcs meeting at the apex, `steps` points each, from
// left to right, both ends included.
std::vector<vec2> pointedArch(float x0, float x1, float y, float rise, int steps)
{
    const float span = x1 - x0;
    const float radius = (span * span * 0.25f + rise * rise) / span;
    const float apexAngle = std::atan2(rise, span * 0.5f - radius);
    std::vector<vec2> points;
    for (int i = 0; i <= steps; ++i) { // left arc, centre (x0 + radius, y)
        const float a = kPi + (apexAngle - kPi) * static_cast<float>(i) / static_cast<float>(steps);
        points.push_back({x0 + radius + radius * std::cos(a), y + radius * std::sin(a)});
    }
    for (int i = steps - 1; i >= 0; --i) { // right arc, mirrored
        const vec2 p = points[static_cast<size_t>(i)];
        points.push_back({x0 + x1 - p.x, p.y});
    }
    return points;
}

// The closed outline of a pointed window: straight jambs from `sill` up to
// the springing, the arch above.
Contour pointedWindow(float x0, float x1, float sill, float spring, float rise)
{
    Contour c = {{x0, sill}, {x1, sill}};
    std::vector<vec2> arch = pointedArch(x0, x1, spring, rise, 8);
    for (auto it = arch.rbegin(); it != arch.rend(); ++it)
        c.push_back(*it);
    return c;
}

// Texture coordinates that lay the picture once over the rectangle
// [lo, hi] of two axes of the mesh (v up), flipped across when asked.
// `uvLo` and `uvHi` give the part of the picture laid there.
Mesh fitted(Mesh mesh, int axisU, int axisV, vec2 lo, vec2 hi, bool flipU = false, vec2 uvLo = vec2(0.0f),
            vec2 uvHi = vec2(1.0f))
{
    for (meshes::Vertex& v : mesh.vertices) {
        float u = (v.position[axisU] - lo.x) / (hi.x - lo.x);
        const vec2 t(flipU ? 1.0f - u : u, (v.position[axisV] - lo.y) / (hi.y - lo.y));
        v.uv = uvLo + t * (uvHi - uvLo);
    }
    mesh.computeTangents();
    return mesh;
}

// A pointed barrel vault along x over z in [z0, z1], springing at y,
// facing down into the space under it.
Mesh barrelVault(float x0, float x1, float z0, float z1, float spring, float rise)
{
    const std::vector<vec2> arch = pointedArch(z0, z1, spring, rise, 10);
    Mesh m;
    const int columns = 24;
    for (const vec2& p : arch)
        for (int j = 0; j <= columns; ++j) {
            meshes::Vertex v;
            v.position = {x0 + (x1 - x0) * static_cast<float>(j) / columns, p.y, p.x};
            m.addVertex(v);
        }
    const uint32_t row = columns + 1;
    for (uint32_t i = 0; i + 1 < arch.size(); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(columns); ++j) {
            const uint32_t a = i * row + j;
            m.addQuad(a, a + 1, a + row + 1, a + row);
        }
    m.computeNormals(30.0f);
    return stone(m);
}

// A rib of `width` x `depth` following a transverse arch at x.
Mesh archRib(float x, float z0, float z1, float spring, float rise, float width, float depth)
{
    std::vector<vec3> path;
    for (const vec2& p : pointedArch(z0, z1, spring, rise, 10)) {
        // Pulled in towards the arch's centre so that it hangs under the vault.
        const vec2 centre((z0 + z1) * 0.5f, spring);
        const vec2 in = p + glm::normalize(centre - p) * (depth * 0.5f - 0.05f);
        path.push_back({x, in.y, in.x});
    }
    return meshes::sweep(meshes::rectangle(width, depth), path, true, vec3(1.0f, 0.0f, 0.0f));
}

// --- 0 the piers ---------------------------------------------------------

Mesh pier(float x, float side)
{
    const float z = side * k::kArcadeZ, h = k::kPierHalf;
    const vec3 c(x, 0.0f, z);
    Mesh m;
    m.append(stone(slab(c + vec3(-2.2f, 0.0f, -2.2f), c + vec3(2.2f, 1.0f, 2.2f), 0.08f)));
    m.append(stone(slab(c + vec3(-1.9f, 1.0f, -1.9f), c + vec3(1.9f, 1.5f, 1.9f), 0.1f)));
    m.append(stone(slab(c + vec3(-h, 1.5f, -h), c + vec3(h, k::kCapitalY - 1.4f, h), 0.06f)));
    // Shafts on the four faces, with a torus at their foot.
    const vec2 faces[4] = {{h, 0.0f}, {-h, 0.0f}, {0.0f, h}, {0.0f, -h}};
    for (const vec2& f : faces) {
        const vec3 at = c + vec3(f.x, 0.0f, f.y);
        m.append(stone(meshes::cylinder(0.55f, k::kCapitalY - 1.4f - 1.5f, 12, false), Projection::CylinderY, 2.0f)
                     .translate(at + vec3(0, 1.5f, 0)));
        m.append(stone(meshes::torus(0.6f, 0.14f, 12, 6).translate(at + vec3(0.0f, 1.64f, 0.0f))));
    }
    // The capital: a flared square block and its abacus.
    m.append(stone(meshes::cone(2.25f, 3.0f, 1.0f, 4).rotate(kPi * 0.25f, {0, 1, 0}).translate(
        c + vec3(0.0f, k::kCapitalY - 1.4f, 0.0f))));
    m.append(stone(slab(c + vec3(-2.3f, k::kCapitalY - 0.4f, -2.3f), c + vec3(2.3f, k::kCapitalY, 2.3f), 0.05f)));
    // The vaulting shaft on the nave side, up to the vault's springing.
    const float shaftZ = side * (k::kNaveInner - 0.45f);
    m.append(stone(meshes::cylinder(0.45f, k::kVaultSpringY - k::kCapitalY, 10), Projection::CylinderY, 2.0f)
                 .translate({x, k::kCapitalY, shaftZ}));
    m.append(stone(slab({x - 0.8f, k::kVaultSpringY - 0.6f, shaftZ - 0.8f}, {x + 0.8f, k::kVaultSpringY, shaftZ + 0.8f},
                        0.05f)));
    return m;
}

Mesh piers()
{
    Mesh m;
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < k::kPiers; ++i)
            m.append(pier(k::pierX(i), side));
    return m.computeNormals(35.0f).computeTangents();
}

// --- 1 ironwork, 11 glass: the lamps -------------------------------------

struct Lamp {
    vec3 at;
    vec3 hangFrom; // where its hanger meets stone
};

std::vector<Lamp> lamps()
{
    std::vector<Lamp> list;
    for (int v = 0; v <= 12; ++v) {
        const float x = k::kBay * static_cast<float>(v);
        for (float z : {k::kLowLampZ, 0.0f, -k::kLowLampZ})
            list.push_back({{x, k::kLowLampY, z}, {x, z == 0.0f ? k::kVaultApexY : k::kAisleApexY, z}});
    }
    for (int v = 0; v <= 12; ++v) {
        const float x = k::kBay * static_cast<float>(v);
        for (float s : {1.0f, -1.0f})
            list.push_back({{x, k::kHighLampY, s * k::kHighLampZ}, {x, k::kHighLampY + 1.0f, s * k::kNaveInner}});
    }
    for (int v = 0; v <= 11; ++v) {
        const float x = k::kBay * static_cast<float>(v) + 5.0f;
        for (float s : {1.0f, -1.0f})
            list.push_back({{x, k::kAisleLampY, s * k::kAisleLampZ}, {x, k::kAisleLampY + 1.0f, s * k::kOuterZ}});
    }
    return list;
}

constexpr float kLampRadius = 0.7f, kLampHeight = 1.8f;
constexpr float kLampGlowV[2] = {0.46f, 0.54f}; // light band, bottom to top

Mesh lampIron(const Lamp& lamp)
{
    const vec3 base = lamp.at - vec3(0.0f, kLampHeight * 0.5f, 0.0f);
    const vec3 top = lamp.at + vec3(0.0f, kLampHeight * 0.5f, 0.0f);
    Mesh m;
    m.append(meshes::cylinder(kLampRadius + 0.06f, 0.12f, 6).translate(base - vec3(0, 0.12f, 0)));
    m.append(meshes::cone(kLampRadius + 0.1f, 0.08f, 0.45f, 6).translate(top));
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * kPi / 3.0f;
        const vec3 p = lamp.at + vec3(std::cos(a), 0.0f, std::sin(a)) * (kLampRadius * 0.95f);
        m.append(slab(p - vec3(0.04f, kLampHeight * 0.5f, 0.04f), p + vec3(0.04f, kLampHeight * 0.5f, 0.04f)));
    }
    m.append(meshes::sphere(0.08f, 8, 4).translate(base - vec3(0.0f, 0.2f, 0.0f)));
    // The hanger: straight up to the vault, or a rod up and an arm out to
    // the wall.
    const vec3 hook = top + vec3(0.0f, 0.45f, 0.0f);
    if (lamp.hangFrom.x == lamp.at.x && lamp.hangFrom.z == lamp.at.z) {
        m.append(meshes::cylinder(0.05f, lamp.hangFrom.y - hook.y, 5, false).translate(hook));
    } else {
        m.append(meshes::cylinder(0.05f, lamp.hangFrom.y - hook.y, 5).translate(hook));
        const vec3 a(hook.x, lamp.hangFrom.y, hook.z);
        const vec3 lo = glm::min(a, lamp.hangFrom) - vec3(0.07f), hi = glm::max(a, lamp.hangFrom) + vec3(0.07f);
        m.append(slab(lo, hi));
        // A bracket plate on the wall.
        const float s = lamp.hangFrom.z > 0.0f ? 1.0f : -1.0f;
        m.append(slab(lamp.hangFrom + vec3(-0.35f, -0.6f, -s * 0.08f), lamp.hangFrom + vec3(0.35f, 0.3f, s * 0.02f)));
    }
    return m;
}

// A skin `lift` in front of `faces`, turned and wound to face them, so
// that back-face culling hides it from where the faces are seen. The
// light buffer draws the glass bins lifted kGlassLift along their normals,
// which lays such a skin back onto its faces, where its contact term
// lights them with the colour of the light texture under the skin's own
// texture coordinates.
constexpr float kGlassLift = 0.1f;

Mesh skinOver(Mesh faces)
{
    for (meshes::Vertex& v : faces.vertices) {
        v.position += v.normal * kGlassLift;
        v.normal = -v.normal;
    }
    return faces.flipWinding();
}

// Texture coordinates for a skin's light: v from vLo at height yLo to vHi
// at yHi, so that the skin takes its colour from one band of the light
// texture ("mountains.jpg", bottom row v = 0: the warm glow of its ridges
// lies at v 0.44 to 0.56, the night sky above, the dark foot below).
Mesh lightBand(Mesh skin, float yLo, float yHi, float vLo, float vHi)
{
    for (meshes::Vertex& v : skin.vertices)
        v.uv.y = vLo + (vHi - vLo) * (v.position.y - yLo) / (yHi - yLo);
    return skin;
}

// The lamp's panes face out, towards the nave that looks at them: wound
// and turned that way, so that back-face culling keeps the side seen.
Mesh lampPanes(const Lamp& lamp)
{
    Mesh panes = meshes::cylinder(kLampRadius, kLampHeight, 6, false);
    panes.project(Projection::CylinderY, 1.6f);
    return panes.translate(lamp.at - vec3(0, kLampHeight * 0.5f, 0));
}

// The glass of a lamp: its panes and the skin that lays the lamp's own
// light onto them, flickering with the glass.
Mesh lampGlass(const Lamp& lamp)
{
    Mesh panes = lampPanes(lamp);
    Mesh skin = skinOver(panes);
    return panes.append(skin).computeTangents();
}

// The steady glow of a lamp: a skin over its panes that takes the warmest
// band of the light texture, brightest at the middle of the lamp.
Mesh lampGlow(const Lamp& lamp)
{
    const float y0 = lamp.at.y - kLampHeight * 0.5f, y1 = lamp.at.y + kLampHeight * 0.5f;
    Mesh skin = lightBand(skinOver(lampPanes(lamp)), y0, y1, kLampGlowV[0], kLampGlowV[1]);
    return skin.computeTangents();
}

Mesh ironwork()
{
    Mesh m;
    for (const Lamp& lamp : lamps())
        m.append(lampIron(lamp));
    // The chains' anchors: a plate and a ring on each wall.
    for (int c = 0; c < 6; ++c)
        for (float s : {-1.0f, 1.0f}) {
            const vec3 a = k::chainAnchor(c, s);
            m.append(slab(a + vec3(-1.0f, -1.2f, s * 0.05f), a + vec3(1.0f, 1.2f, s * 0.25f), 0.05f));
            m.append(meshes::torus(0.55f, 0.16f, 12, 6).rotate(kPi * 0.5f, {1, 0, 0}).translate(
                a - vec3(0.0f, 0.0f, s * 0.2f)));
        }
    // Tie rods across the nave at the vault's springing, every other pier.
    for (int i = 1; i < k::kPiers; i += 2) {
        const float x = k::pierX(i);
        m.append(meshes::cylinder(0.12f, 2.0f * k::kNaveInner, 8)
                     .rotate(kPi * 0.5f, {1, 0, 0})
                     .translate({x, k::kVaultSpringY - 1.2f, -k::kNaveInner}));
    }
    m.computeNormals(35.0f);
    m.project(Projection::Box, 2.0f);
    return m.computeTangents();
}

// --- 2 the floor ---------------------------------------------------------

Mesh flagstoneFloor()
{
    Mesh m = slab({k::kWestX, -0.5f, -k::kOuterZ}, {k::kEastX, 0.0f, k::kOuterZ});
    return stone(m, Projection::PlanarXZ, 5.0f);
}

// --- 3 the nave walls, 11 their glass --------------------------------------

constexpr float kWindowHalf = 2.2f, kWindowSpring = 37.0f, kWindowRise = 4.0f;
constexpr float kWindowGlowV[2] = {0.44f, 0.56f}; // light band, sill to apex

// The wall of one bay between pier centres x0 and x1: the arcade's pointed
// opening below, the clerestory window's opening above.
Outline bayWall(float x0, float x1)
{
    const float open0 = x0 + k::kPierHalf, open1 = x1 - k::kPierHalf;
    Contour wall = {{x0, 0.0f}, {open0, 0.0f}};
    for (const vec2& p : pointedArch(open0, open1, k::kCapitalY, k::kArcadeApexY - k::kCapitalY, 10))
        wall.push_back(p);
    wall.push_back({open1, 0.0f});
    wall.push_back({x1, 0.0f});
    wall.push_back({x1, k::kVaultSpringY});
    wall.push_back({x0, k::kVaultSpringY});
    const float mid = (x0 + x1) * 0.5f;
    Contour window = pointedWindow(mid - kWindowHalf, mid + kWindowHalf, k::kClerestoryY, kWindowSpring, kWindowRise);
    std::reverse(window.begin(), window.end());
    return {wall, window};
}

// An outline in the xy plane made into a wall of thickness 2 across z in
// [side * 16, side * 18].
Mesh wallAt(const Outline& outline, float side)
{
    Mesh m = meshes::extrude(outline, 2.0f * k::kWallHalf);
    m.translate({0.0f, 0.0f, side > 0.0f ? k::kNaveInner : -k::kArcadeZ - k::kWallHalf});
    return stone(m);
}

Mesh naveWalls()
{
    Mesh m;
    for (float side : {-1.0f, 1.0f}) {
        for (int i = 0; i + 1 < k::kPiers; ++i)
            m.append(wallAt(bayWall(k::pierX(i), k::pierX(i + 1)), side));
        // Solid wall from the west wall to the first pier and from the last
        // pier to the east wall.
        const float z0 = side > 0.0f ? k::kNaveInner : -k::kArcadeZ - k::kWallHalf;
        m.append(stone(slab({k::kWestX, 0.0f, z0}, {k::pierX(0), k::kVaultSpringY, z0 + 2.0f * k::kWallHalf})));
        m.append(stone(slab({k::pierX(k::kPiers - 1), 0.0f, z0}, {k::kEastX, k::kVaultSpringY, z0 + 2.0f * k::kWallHalf})));
    }
    return m;
}

Mesh clerestoryGlass()
{
    Mesh m;
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i + 1 < k::kPiers; ++i) {
            const float mid = (k::pierX(i) + k::pierX(i + 1)) * 0.5f;
            Mesh pane = meshes::fill({pointedWindow(mid - kWindowHalf, mid + kWindowHalf, k::kClerestoryY,
                                                    kWindowSpring, kWindowRise)});
            // Facing the nave, set in the middle of the wall.
            if (side > 0.0f)
                pane.mirror(2);
            pane.translate({0.0f, 0.0f, side * k::kArcadeZ});
            m.append(fitted(pane, 0, 1, {mid - kWindowHalf, k::kClerestoryY},
                            {mid + kWindowHalf, kWindowSpring + kWindowRise}, side > 0.0f));
        }
    return m;
}

// The windows' glow: skins over the panes that light them from the warm
// band of the light texture, from its lower edge at the sill to its upper
// edge at the apex, each window across the texture's whole width.
Mesh clerestoryGlow()
{
    const float top = kWindowSpring + kWindowRise;
    Mesh m;
    Mesh panes = clerestoryGlass();
    m.append(lightBand(skinOver(panes), k::kClerestoryY, top, kWindowGlowV[0], kWindowGlowV[1]));
    return m.computeTangents();
}

// --- 4 the gallery railing -------------------------------------------------

Mesh railing()
{
    Mesh m;
    const float y = k::kGalleryY;
    for (float side : {-1.0f, 1.0f}) {
        const float z = side * (k::kNaveInner - 0.5f);
        m.append(slab({k::kWestX, y + 1.1f, z - 0.12f}, {k::kEastX, y + 1.3f, z + 0.12f}, 0.03f));
        m.append(slab({k::kWestX, y + 0.05f, z - 0.1f}, {k::kEastX, y + 0.2f, z + 0.1f}));
        for (float x = k::kWestX + 0.4f; x < k::kEastX; x += 0.7f)
            m.append(meshes::cylinder(0.06f, 0.9f, 6, false).translate({x, y + 0.2f, z}));
    }
    m.computeNormals(40.0f);
    m.project(Projection::Box, 1.5f);
    return m.computeTangents();
}

// --- 5 the vaults ------------------------------------------------------------

Mesh vaults()
{
    Mesh m;
    m.append(barrelVault(k::kWestX, k::kEastX, -k::kNaveInner, k::kNaveInner, k::kVaultSpringY,
                         k::kVaultApexY - k::kVaultSpringY));
    const float rise = k::kAisleApexY - k::kAisleSpringY;
    m.append(barrelVault(k::kWestX, k::kEastX, k::kArcadeZ + k::kWallHalf, k::kOuterZ, k::kAisleSpringY, rise));
    m.append(barrelVault(k::kWestX, k::kEastX, -k::kOuterZ, -k::kArcadeZ - k::kWallHalf, k::kAisleSpringY, rise));
    return m;
}

// --- 6 the outer and end walls -------------------------------------------------

constexpr float kEastWindowHalf = 10.0f, kEastWindowSill = 6.0f, kEastWindowSpring = 34.0f;
constexpr float kEastWindowRise = 10.0f;
constexpr float kEastGlowV[2] = {0.40f, 0.60f}; // light band, sill to apex

// An outline drawn in (z, y) made into a wall across x in [x0, x0 + depth],
// its outline face towards -x.
Mesh endWall(const Outline& outline, float x0, float depth, bool faceWest)
{
    Mesh m = meshes::extrude(outline, depth);
    // (x, y, z) -> (-z, y, x): the outline's x becomes z, its depth -x.
    m.rotate(-kPi * 0.5f, {0, 1, 0});
    if (!faceWest)
        m.mirror(0);
    m.translate({faceWest ? x0 + depth : x0, 0.0f, 0.0f});
    return stone(m);
}

Mesh outerWalls()
{
    Mesh m;
    const float top = k::kAisleApexY + 1.0f, zMax = k::kOuterZ + k::kOuterThick;
    for (float side : {-1.0f, 1.0f}) {
        const float z0 = side > 0.0f ? k::kOuterZ : -zMax;
        m.append(stone(slab({k::kWestX, 0.0f, z0}, {k::kEastX, top, z0 + k::kOuterThick})));
    }
    // The east wall round the great window.
    const float y1 = k::kVaultApexY + 2.0f;
    Contour east = {{-zMax, 0.0f}, {zMax, 0.0f}, {zMax, y1}, {-zMax, y1}};
    Contour window = pointedWindow(-kEastWindowHalf, kEastWindowHalf, kEastWindowSill, kEastWindowSpring,
                                   kEastWindowRise);
    std::reverse(window.begin(), window.end());
    m.append(endWall({east, window}, k::kEastX, 2.0f, true));
    // The west wall with its portal.
    Contour west = east;
    Contour portal = pointedWindow(-4.0f, 4.0f, 0.0f, 9.0f, 4.0f);
    std::reverse(portal.begin(), portal.end());
    m.append(endWall({west, portal}, k::kWestX - 2.0f, 2.0f, false));
    // Doors shut in the portal.
    m.append(stone(slab({k::kWestX - 1.2f, 0.0f, -4.0f}, {k::kWestX - 1.0f, 13.0f, 4.0f})));
    return m;
}

// --- 7 ribs, courses, steps --------------------------------------------------

Mesh ribsAndCourses()
{
    Mesh m;
    const float naveRise = k::kVaultApexY - k::kVaultSpringY, aisleRise = k::kAisleApexY - k::kAisleSpringY;
    const float aisle0 = k::kArcadeZ + k::kWallHalf;
    for (int i = 0; i < k::kPiers; ++i) {
        const float x = k::pierX(i);
        m.append(archRib(x, -k::kNaveInner, k::kNaveInner, k::kVaultSpringY, naveRise, 1.2f, 0.9f));
        m.append(archRib(x, aisle0, k::kOuterZ, k::kAisleSpringY, aisleRise, 0.9f, 0.7f));
        m.append(archRib(x, -k::kOuterZ, -aisle0, k::kAisleSpringY, aisleRise, 0.9f, 0.7f));
        // Wall shafts on the aisles' outer walls.
        for (float side : {-1.0f, 1.0f}) {
            const float z = side * (k::kOuterZ - 0.4f);
            m.append(slab({x - 0.6f, 0.0f, z - 0.4f}, {x + 0.6f, k::kAisleSpringY, z + 0.4f}, 0.05f));
        }
    }
    // The ridge rib.
    m.append(slab({k::kWestX, k::kVaultApexY - 0.5f, -0.5f}, {k::kEastX, k::kVaultApexY + 0.2f, 0.5f}));
    // String courses on the nave walls: under the gallery, under the
    // clerestory, and the cornice under the vault; and on the outer walls.
    for (float side : {-1.0f, 1.0f}) {
        const float inner = side * k::kNaveInner;
        for (float y : {k::kGalleryY, k::kClerestoryY - 0.6f, k::kVaultSpringY - 0.8f}) {
            const float z0 = std::min(inner, inner - side * 0.8f), z1 = std::max(inner, inner - side * 0.8f);
            m.append(slab({k::kWestX, y - 0.4f, z0}, {k::kEastX, y, z1}, 0.05f));
        }
        const float outer = side * k::kOuterZ;
        const float z0 = std::min(outer, outer - side * 0.5f), z1 = std::max(outer, outer - side * 0.5f);
        m.append(slab({k::kWestX, 1.0f, z0}, {k::kEastX, 1.4f, z1}, 0.05f));
    }
    // The sanctuary: three steps across the nave and the altar.
    for (int s = 0; s < 3; ++s) {
        const float x0 = 118.0f + 1.6f * static_cast<float>(s);
        m.append(slab({x0, 0.0f, -k::kNaveInner}, {k::kEastX, 0.4f * static_cast<float>(s + 1), k::kNaveInner}, 0.04f));
    }
    m.append(slab({126.0f, 1.2f, -4.0f}, {129.0f, 3.6f, 4.0f}, 0.1f));
    m.append(slab({125.7f, 3.6f, -4.3f}, {129.3f, 4.0f, 4.3f}, 0.06f));
    m.computeNormals(35.0f);
    return stone(m);
}

// --- 8 grass, 9 earth ----------------------------------------------------------

struct Patch {
    vec2 centre;  // on the floor (x, z)
    vec2 radius;  // along x and z
    float turn;   // about y
    int tufts;
};

std::vector<Patch> earthPatches()
{
    std::vector<Patch> list;
    Random r{0x6b617465u};
    // At the piers' feet, on the nave side and the aisle side.
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < k::kPiers; ++i)
            for (float off : {-3.4f, 3.2f}) {
                const float x = k::pierX(i) + r.range(-1.5f, 1.5f);
                list.push_back({{x, side * (k::kArcadeZ + off)}, {r.range(2.2f, 3.6f), r.range(1.2f, 1.9f)},
                                r.range(-0.4f, 0.4f), 40});
            }
    // Where the nave's floor has broken up, and the bed near the sanctuary.
    list.push_back({{k::kGrassBedX, k::kGrassBedZ}, {k::kGrassBedRadiusX, k::kGrassBedRadiusZ}, 0.0f, 110});
    for (int i = 0; i < 16; ++i)
        list.push_back({{r.range(0.0f, 120.0f), r.range(-11.0f, 11.0f)}, {r.range(2.0f, 4.5f), r.range(1.5f, 3.0f)},
                        r.range(0.0f, kPi), 60});
    return list;
}

// Height of a mound over the unit disc: 0.35 in the middle, sunk below the
// floor at the rim.
float moundHeight(float x, float z)
{
    const float d = x * x + z * z;
    return 0.42f * (1.0f - d) - 0.07f + 0.04f * std::sin(7.0f * x + 3.0f * z);
}

glm::mat4 patchMatrix(const Patch& p)
{
    glm::mat4 m = glm::translate(glm::mat4(1.0f), vec3(p.centre.x, 0.0f, p.centre.y));
    m = glm::rotate(m, p.turn, vec3(0, 1, 0));
    return glm::scale(m, vec3(p.radius.x, 1.0f, p.radius.y));
}

Mesh earth()
{
    Mesh m;
    for (const Patch& p : earthPatches()) {
        Mesh mound = meshes::grid(2.0f, 2.0f, 10, 10, moundHeight);
        m.append(mound.transform(patchMatrix(p)));
    }
    m.project(Projection::PlanarXZ, 3.0f);
    return m.computeTangents();
}

// The window of "grass_strands.png" that a card shows: the texture is clear
// above its highest tip and beside its outermost blades, and a card that
// took in that margin would only give the alpha test more fragments to
// throw away. The content tests check the window against the texture.
constexpr float kCardU0 = 11.0f / 256.0f, kCardU1 = 245.0f / 256.0f, kCardV1 = 224.0f / 256.0f;

// A tuft: three blade cards crossed about a vertical axis.
void addTuft(Mesh& m, const vec3& root, float width, float height, float turn)
{
    for (int c = 0; c < 3; ++c) {
        const float a = turn + static_cast<float>(c) * kPi / 3.0f;
        const vec3 across = vec3(std::cos(a), 0.0f, std::sin(a)) * (width * 0.5f);
        const vec3 lean(0.1f * std::sin(a * 3.0f), 0.0f, 0.1f * std::cos(a * 2.0f));
        const vec3 up(0.0f, height, 0.0f);
        // Blades are lit like the ground they grow from, tipped a little
        // towards the card's face.
        const vec3 n = glm::normalize(vec3(0.0f, 1.0f, 0.0f) + 0.3f * vec3(-std::sin(a), 0.0f, std::cos(a)));
        meshes::Vertex v;
        v.normal = n;
        const uint32_t base = static_cast<uint32_t>(m.vertices.size());
        // The card's point at texture (u, v): its full width spans u 0 to 1,
        // its full height v 0 to 1.
        auto at = [&](vec2 uv) { return root + across * (2.0f * uv.x - 1.0f) + (up + lean) * uv.y; };
        const vec2 uvs[4] = {{kCardU0, 0.0f}, {kCardU1, 0.0f}, {kCardU1, kCardV1}, {kCardU0, kCardV1}};
        for (int i = 0; i < 4; ++i) {
            v.position = at(uvs[i]);
            v.uv = uvs[i];
            m.addVertex(v);
        }
        m.addQuad(base, base + 1, base + 2, base + 3);
    }
}

Mesh grass()
{
    Mesh m;
    Random r{0x67726173u};
    for (const Patch& p : earthPatches()) {
        const glm::mat4 place = patchMatrix(p);
        for (int t = 0; t < p.tufts; ++t) {
            // A point of the disc, denser towards the middle.
            const float a = r.range(0.0f, 2.0f * kPi), d = std::sqrt(r.next()) * 0.85f;
            const float x = d * std::cos(a), z = d * std::sin(a);
            const vec3 root = vec3(place * glm::vec4(x, moundHeight(x, z) - 0.05f, z, 1.0f));
            addTuft(m, root, r.range(0.8f, 1.4f), r.range(0.7f, 1.5f) * (1.2f - 0.5f * d), r.range(0.0f, kPi));
        }
    }
    return m.computeTangents();
}

// --- 10 light pools --------------------------------------------------------------

// Soft pools of lamplight on the floor under the low lamps (the three rows
// down the nave and its aisles, and the aisles' wall lamps): fans whose
// middle takes the horizon's warm glow and whose rim the dark sky above
// it, so that they fade out at the edge. They lie 0.1 under the floor,
// which the light program lifts them by.
void addPool(Mesh& m, const vec3& at, float radius, float u)
{
    constexpr int kRim = 20;
    // Hub, an inner ring and the rim, each further down the picture, from
    // the glow (v 0.45) through dusk (0.2) to the darkest foot (0.02).
    const float rings[3][2] = {{0.0f, 0.45f}, {0.5f, 0.2f}, {1.0f, 0.02f}};
    meshes::Vertex v;
    v.normal = {0.0f, 1.0f, 0.0f};
    const uint32_t hub = static_cast<uint32_t>(m.vertices.size());
    for (int ring = 0; ring < 3; ++ring)
        for (int r = 0; r < (ring == 0 ? 1 : kRim); ++r) {
            const float a = 2.0f * kPi * static_cast<float>(r) / kRim, d = rings[ring][0] * radius;
            v.position = at + vec3(d * std::cos(a), -0.1f, d * std::sin(a));
            v.uv = {u + 0.01f * rings[ring][0] * std::cos(a), rings[ring][1]};
            m.addVertex(v);
        }
    auto ringVertex = [&](int ring, int r) {
        return ring == 0 ? hub : hub + 1 + static_cast<uint32_t>((ring - 1) * kRim + (r % kRim));
    };
    for (int r = 0; r < kRim; ++r) {
        m.addTriangle(hub, ringVertex(1, r + 1), ringVertex(1, r));
        m.addQuad(ringVertex(1, r), ringVertex(1, r + 1), ringVertex(2, r + 1), ringVertex(2, r));
    }
}

Mesh lightPools()
{
    Mesh m;
    for (int v = 0; v <= 12; ++v) {
        const float x = k::kBay * static_cast<float>(v), u = 0.05f + 0.07f * static_cast<float>(v);
        addPool(m, {x, 0.0f, 0.0f}, 4.5f, u);
        addPool(m, {x, 0.0f, k::kLowLampZ}, 4.0f, u + 0.02f);
        addPool(m, {x, 0.0f, -k::kLowLampZ}, 4.0f, u + 0.04f);
        if (v < 12) {
            addPool(m, {x + 5.0f, 0.0f, k::kAisleLampZ - 0.5f}, 3.0f, u + 0.03f);
            addPool(m, {x + 5.0f, 0.0f, -k::kAisleLampZ + 0.5f}, 3.0f, u + 0.05f);
        }
    }
    return m.computeTangents();
}

// --- 12 the east window --------------------------------------------------------------

Mesh eastWindow()
{
    Mesh pane = meshes::fill({pointedWindow(-kEastWindowHalf, kEastWindowHalf, kEastWindowSill, kEastWindowSpring,
                                            kEastWindowRise)});
    // Facing -x, set in the east wall.
    pane.rotate(-kPi * 0.5f, {0, 1, 0});
    pane.translate({k::kEastX + 1.0f, 0.0f, 0.0f});
    // A slice of the horizon, seen with +z on the right.
    return fitted(pane, 2, 1, {-kEastWindowHalf, kEastWindowSill}, {kEastWindowHalf, kEastWindowSpring + kEastWindowRise},
                  false, {0.3f, 0.28f}, {0.5f, 0.78f});
}

// The east window's glow: a skin over the pane that lights the horizon
// with the texture's warm band, so that the window shines at the end of
// the nave.
Mesh eastWindowGlow()
{
    const float top = kEastWindowSpring + kEastWindowRise;
    return lightBand(skinOver(eastWindow()), kEastWindowSill, top, kEastGlowV[0], kEastGlowV[1]).computeTangents();
}

} // namespace

meshes::Model katedralModel()
{
    meshes::Model model;
    model.addBin(piers(), "piers", "stone_blocks.jpg");
    model.addBin(ironwork(), "ironwork: lamps, anchors, tie rods", "blue_ground.jpg");
    model.addBin(flagstoneFloor(), "flagstone floor", "flagstones.jpg");
    model.addBin(naveWalls(), "nave walls: arcades, clerestory", "stone_blocks.jpg");
    model.addBin(railing(), "gallery railing", "railing.jpg");
    model.addBin(vaults(), "vaults", "stone_blocks.jpg");
    model.addBin(outerWalls(), "outer and end walls", "stone_blocks.jpg");
    model.addBin(ribsAndCourses(), "ribs, courses, steps, altar", "stone_blocks.jpg");
    model.addBin(grass(), "grass tufts", "grass_strands.png");
    model.addBin(earth(), "earth mounds", "grass_ground.jpg");
    Mesh light = lightPools();
    light.append(clerestoryGlow());
    for (const Lamp& lamp : lamps())
        light.append(lampGlow(lamp));
    light.append(eastWindowGlow());
    model.addBin(light, "light: pools, the windows' and lamps' glow (light only)", "mountains.jpg");
    Mesh glass = clerestoryGlass();
    for (const Lamp& lamp : lamps())
        glass.append(lampGlass(lamp));
    model.addBin(glass, "stained glass: windows, lamp panes", "clowns.jpg");
    model.addBin(eastWindow(), "east window", "mountains.jpg");
    return model;
}

} // namespace contentgen::models
