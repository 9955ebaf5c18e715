#include "meshes/Build.h"
#include "meshes/Mesh.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace contentgen::meshes {

using build::orientedQuad;
using build::orientedTriangle;
using build::vertex;

namespace {

// Gives the flat ends of a revolved solid (faces whose normal is straight
// up or down) planar texture coordinates instead of the revolution's
// radial ones.
void planarEnds(Mesh& mesh)
{
    for (Vertex& v : mesh.vertices) {
        if (v.normal.y > 0.999f)
            v.uv = glm::vec2(v.position.x, v.position.z);
        else if (v.normal.y < -0.999f)
            v.uv = glm::vec2(v.position.x, -v.position.z);
    }
    mesh.computeTangents();
}

} // namespace

Mesh lathe(const std::vector<glm::vec2>& profile, int segments, float start, float sweep, float creaseDegrees)
{
    if (segments < 1)
        throw std::invalid_argument("lathe: segments must be at least 1");
    // Drop repeated points: they have no direction.
    std::vector<glm::vec2> points;
    for (const glm::vec2& p : profile)
        if (points.empty() || glm::distance(points.back(), p) > 1e-7f)
            points.push_back(glm::vec2(std::max(p.x, 0.0f), p.y));
    Mesh mesh;
    if (points.size() < 2)
        return mesh;

    const size_t count = points.size();
    // The outward normal of each profile segment: the segment's direction
    // turned clockwise (a profile running upwards faces away from the axis).
    std::vector<glm::vec2> segmentNormal(count - 1);
    std::vector<float> arc(count, 0.0f);
    for (size_t i = 0; i + 1 < count; ++i) {
        const glm::vec2 d = glm::normalize(points[i + 1] - points[i]);
        segmentNormal[i] = glm::vec2(d.y, -d.x);
        arc[i + 1] = arc[i] + glm::distance(points[i], points[i + 1]);
    }

    // Around the axis the texture's u runs at the scale of the widest ring
    // (the same on every ring, so that the texture does not shear).
    float widest = 0.0f;
    for (const glm::vec2& p : points)
        widest = std::max(widest, p.x);
    const bool full = std::abs(sweep) >= glm::two_pi<float>() - 1e-4f;
    const uint32_t columns = static_cast<uint32_t>(segments + 1);
    const float cosCrease = std::cos(glm::radians(creaseDegrees));
    // A ring of vertices for a profile point with the given 2-D normal.
    auto ring = [&](size_t i, glm::vec2 normal2) {
        const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
        const glm::vec2& p = points[i];
        for (uint32_t s = 0; s < columns; ++s) {
            const float t = static_cast<float>(full ? s % static_cast<uint32_t>(segments) : s) /
                            static_cast<float>(segments);
            const float angle = start + sweep * t;
            const glm::vec3 out(std::sin(angle), 0.0f, std::cos(angle));
            const glm::vec3 normal = glm::normalize(out * normal2.x + glm::vec3(0.0f, normal2.y, 0.0f));
            const float u = sweep * static_cast<float>(s) / static_cast<float>(segments) * widest;
            vertex(mesh, out * p.x + glm::vec3(0.0f, p.y, 0.0f), normal, glm::vec2(u, -arc[i]));
        }
        return first;
    };

    // Each profile point gives the ring that ends the segment below it and
    // the ring that starts the segment above; one shared ring where the
    // profile turns by less than the crease angle, two (a hard edge) where
    // it turns more.
    std::vector<uint32_t> below(count), above(count);
    for (size_t i = 0; i < count; ++i) {
        if (i == 0) {
            above[i] = ring(i, segmentNormal[0]);
        } else if (i + 1 == count) {
            below[i] = ring(i, segmentNormal[i - 1]);
        } else if (glm::dot(segmentNormal[i - 1], segmentNormal[i]) >= cosCrease) {
            below[i] = above[i] = ring(i, glm::normalize(segmentNormal[i - 1] + segmentNormal[i]));
        } else {
            below[i] = ring(i, segmentNormal[i - 1]);
            above[i] = ring(i, segmentNormal[i]);
        }
    }

    for (size_t i = 0; i + 1 < count; ++i) {
        const bool lowOnAxis = points[i].x <= 0.0f, highOnAxis = points[i + 1].x <= 0.0f;
        if (lowOnAxis && highOnAxis)
            continue;
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t a = above[i] + s, b = a + 1;
            const uint32_t d = below[i + 1] + s, c = d + 1;
            if (lowOnAxis)
                orientedTriangle(mesh, a, c, d);
            else if (highOnAxis)
                orientedTriangle(mesh, a, b, d);
            else
                orientedQuad(mesh, a, b, c, d);
        }
    }
    mesh.computeTangents();
    return mesh;
}

Mesh cylinder(float radius, float height, int segments, bool caps, float bevel)
{
    if (!caps)
        return lathe({{radius, 0.0f}, {radius, height}}, segments);
    const float b = std::clamp(bevel, 0.0f, 0.499f * std::min(radius, height));
    std::vector<glm::vec2> profile;
    if (b > 0.0f)
        profile = {{0.0f, 0.0f}, {radius - b, 0.0f}, {radius, b}, {radius, height - b}, {radius - b, height},
                   {0.0f, height}};
    else
        profile = {{0.0f, 0.0f}, {radius, 0.0f}, {radius, height}, {0.0f, height}};
    Mesh mesh = lathe(profile, segments);
    planarEnds(mesh);
    return mesh;
}

Mesh cone(float r0, float r1, float height, int segments, bool caps)
{
    std::vector<glm::vec2> profile;
    if (caps && r0 > 0.0f)
        profile.push_back({0.0f, 0.0f});
    profile.push_back({r0, 0.0f});
    profile.push_back({r1, height});
    if (caps && r1 > 0.0f)
        profile.push_back({0.0f, height});
    Mesh mesh = lathe(profile, segments);
    planarEnds(mesh);
    return mesh;
}

} // namespace contentgen::meshes
