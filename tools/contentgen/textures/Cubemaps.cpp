// The two cube maps, drawn as functions of direction so that the faces
// meet without seams.

#include "textures/Generators.h"
#include "textures/Textures.h"
#include "textures/Util.h"

#include <cmath>
#include <functional>

namespace contentgen::textures {

using img::Color;
using img::Image;
using img::clamp01;
using img::smoothstep;

namespace {

constexpr float kPi = 3.14159265f;

struct V3 {
    float x, y, z;
};
inline V3 normalized(V3 v)
{
    float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}
inline float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

std::vector<Image> cube(int size, const std::function<Color(V3)>& radiance)
{
    std::vector<Image> faces;
    for (int f = 0; f < 6; ++f) {
        Image im(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                Direction d = cubeFaceDirection(f, (x + 0.5f) / size, (y + 0.5f) / size);
                im.at(x, y) = radiance(normalized({d.x, d.y, d.z}));
            }
        faces.push_back(std::move(im));
    }
    return faces;
}

// Stars on a 3-D lattice of directions: at most one per lattice cell, kept
// clear of the cell's walls so that none is cut.
float starField(V3 d, float density, float cells, uint32_t seed)
{
    float px = d.x * cells, py = d.y * cells, pz = d.z * cells;
    int ix = static_cast<int>(std::floor(px)), iy = static_cast<int>(std::floor(py)), iz = static_cast<int>(std::floor(pz));
    uint32_t h = img::hash(ix, img::hash(iy, iz, seed), seed);
    if ((h & 1023) > density * 1024)
        return 0.0f;
    float sx = ix + 0.25f + 0.5f * ((h >> 10) & 255) / 255.0f;
    float sy = iy + 0.25f + 0.5f * ((h >> 18) & 255) / 255.0f;
    float sz = iz + 0.25f + 0.5f * ((h >> 26) & 63) / 63.0f;
    float dist = std::sqrt((px - sx) * (px - sx) + (py - sy) * (py - sy) + (pz - sz) * (pz - sz));
    float bright = 0.3f + 0.7f * static_cast<float>((h >> 4) & 63) / 63.0f;
    return bright * (1.0f - smoothstep(0.04f, 0.16f, dist));
}

} // namespace

Direction cubeFaceDirection(int face, float s, float t)
{
    float sc = 2.0f * s - 1.0f, tc = 2.0f * t - 1.0f;
    switch (face) {
    case 0: return {1.0f, -tc, -sc};  // +X
    case 1: return {-1.0f, -tc, sc};  // -X
    case 2: return {sc, 1.0f, tc};    // +Y
    case 3: return {sc, -1.0f, -tc};  // -Y
    case 4: return {sc, -tc, 1.0f};   // +Z
    default: return {-sc, -tc, -1.0f}; // -Z
    }
}

std::vector<Image> cubeLightFaces(int size)
{
    // A bare lamp inside a wire cage: eight upright bars, three rings, a
    // solid cap above and the socket below throw their shadows.
    return cube(size, [](V3 d) {
        float lat = std::asin(std::clamp(d.y, -1.0f, 1.0f));
        float lon = std::atan2(d.z, d.x);
        float c = std::cos(lat);
        float barPhase = img::fract(lon / (2.0f * kPi) * 8.0f + 0.5f) - 0.5f;
        float barDist = std::fabs(barPhase) * (2.0f * kPi / 8.0f) * c;
        float bars = 1.0f - smoothstep(0.02f, 0.05f, barDist);
        float rings = 0.0f;
        for (float r : {-0.45f, 0.0f, 0.45f})
            rings = std::max(rings, 1.0f - smoothstep(0.018f, 0.045f, std::fabs(lat - r)));
        float cap = smoothstep(0.88f, 0.92f, d.y);
        float socket = smoothstep(-0.8f, -0.86f, d.y);
        float shadow = std::max(std::max(bars, rings), std::max(cap, socket));
        float light = (1.0f - 0.92f * shadow) * (0.75f + 0.25f * c);
        return Color(1.0f, 0.9f, 0.74f).rgbScaled(light);
    });
}

namespace {

// The night scene without its lamps: sky, moon, hills, ground and path.
Color nightScene(V3 d)
{
    static const V3 moon = normalized({0.35f, 0.42f, -0.84f});
    static const img::Ramp sky{{0.0f, Color::hex(0x3a2418)}, {0.06f, Color::hex(0x2a2030)},
                               {0.25f, Color::hex(0x121a30)}, {1.0f, Color::hex(0x04060e)}};
    float lon = std::atan2(d.x, -d.z) / (2.0f * kPi) + 0.5f;
    // Hills and trees along the horizon.
    img::FbmParams hp;
    hp.cellsX = 12;
    hp.cellsY = 1;
    hp.octaves = 5;
    float hills = 0.02f + 0.05f * (0.5f + 0.5f * img::fbm(lon, 0.5f, hp, 400));
    if (d.y >= hills) {
        float e = clamp01(d.y);
        Color c = sky(e);
        // Town glow low in the direction the path leads.
        float town = std::exp(-std::pow((lon - 0.5f) * 6.0f, 2.0f)) * std::exp(-e * 10.0f);
        c = img::addLight(c, Color(0.94f, 0.42f, 0.07f), 0.35f * town);
        float m = dot(d, moon);
        c = img::addLight(c, Color(0.8f, 0.9f, 1.0f), 0.25f * std::exp((m - 1.0f) * 60.0f));
        if (m > 0.9992f)
            c = Color(0.92f, 0.94f, 0.98f);
        float wisps = img::fbm(d.x / (d.y + 0.25f) * 0.15f, d.z / (d.y + 0.25f) * 0.15f, img::FbmParams{}, 401);
        c = img::addLight(c, Color(0.35f, 0.38f, 0.5f), 0.12f * smoothstep(0.0f, 0.6f, wisps) * (1.0f - e));
        float stars = starField(d, 0.35f, 90.0f, 402) * smoothstep(0.05f, 0.3f, e);
        c = img::addLight(c, Color(0.85f, 0.9f, 1.0f), stars);
        return c;
    }
    if (d.y >= 0.0f) // the hills' silhouette
        return Color::hex(0x07080a);
    // Ground: where the view ray meets the ground plane one unit below.
    float gx = d.x / -d.y, gz = d.z / -d.y;
    float dist = std::sqrt(gx * gx + gz * gz);
    float pathCentre = 0.8f * std::sin(gz * 0.18f);
    float across = std::fabs(gx - pathCentre);
    float path = (gz < 0.0f ? 1.0f : 0.0f) * (1.0f - smoothstep(0.7f, 0.9f, across));
    float gnoise = 0.5f + 0.5f * img::fbm(gx * 0.05f, gz * 0.05f, img::FbmParams{}, 403);
    float fine = 0.5f + 0.5f * img::fbm(gx * 0.5f, gz * 0.5f, img::FbmParams{}, 404);
    Color ground = img::mix(Color::hex(0x080b07), Color::hex(0x151a10), gnoise);
    Color gravel = img::mix(Color::hex(0x1e1c1a), Color::hex(0x36322c), 0.4f * gnoise + 0.6f * fine);
    Color c = img::mix(ground, gravel, path);
    // Lamps along the path, every eight units, on alternating sides.
    float lampLight = 0.0f;
    for (int k = 1; k < 12; ++k) {
        float lz = -8.0f * k;
        float lx = 0.8f * std::sin(lz * 0.18f) + ((k & 1) ? 1.3f : -1.3f);
        float dd = (gx - lx) * (gx - lx) + (gz - lz) * (gz - lz);
        lampLight += 1.2f / (1.0f + dd * 1.5f);
    }
    c = img::addLight(c, Color(0.94f, 0.42f, 0.07f), 0.8f * lampLight);
    // Fog towards the horizon.
    float fog = smoothstep(4.0f, 60.0f, dist);
    return img::mix(c, Color::hex(0x1a1820), fog * 0.8f);
}

// The lamps along the path, 1.5 units above the eye, seen as small glows.
float lampGlow(V3 d)
{
    float glow = 0.0f;
    for (int k = 1; k < 12; ++k) {
        float lz = -8.0f * k;
        float lx = 0.8f * std::sin(lz * 0.18f) + ((k & 1) ? 1.3f : -1.3f);
        V3 to = normalized({lx, 1.5f, lz});
        float a = 1.0f - dot(d, to);
        glow += std::exp(-a * 40000.0f) + 0.25f * std::exp(-a * 3000.0f);
    }
    return glow;
}

} // namespace

std::vector<Image> nightPathFaces(int size)
{
    // A night sky over a gravel path that leads off towards -Z between lamps.
    return cube(size, [](V3 d) { return img::addLight(nightScene(d), Color(1.0f, 0.6f, 0.25f), lampGlow(d)); });
}

} // namespace contentgen::textures
