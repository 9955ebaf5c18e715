/*
 * Sweeps a closed 2D profile along a 3D polyline. Repeated points are dropped, and the profile is
 * reversed when signedArea2 is negative so it always winds the same way. pathFrames gives each
 * path point an untwisted frame, and each point gets a row of vertices that quads join to the next
 * row. With capEnds, the profile is filled through fill and set into the first and last frames.
 * tube sweeps a circle; circle and rectangle build profiles whose points run counter-clockwise
 * about the origin.
 */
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

// x = cross(y, t), so x, y and t form a right-handed set, and the profile plane's +z side faces
// along t.
struct Frame {
    glm::vec3 x, y, t; // the profile's axes and the path's direction
};

// Rotation-minimising frames along the path (double reflection): the
// profile turns with the path but does not twist about it.
std::vector<Frame> pathFrames(const std::vector<glm::vec3>& path, glm::vec3 up)
{
    const size_t n = path.size();
    std::vector<glm::vec3> tangent(n);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 ahead = i + 1 < n ? path[i + 1] - path[i] : glm::vec3(0.0f);
        const glm::vec3 behind = i > 0 ? path[i] - path[i - 1] : glm::vec3(0.0f);
        // Each tangent averages the unit directions to the neighbouring points. Where these cancel
        // (for example, where the path doubles straight back), it falls back to the segment ahead,
        // then the one behind, then +z.
        glm::vec3 d = (glm::dot(ahead, ahead) > 0.0f ? glm::normalize(ahead) : glm::vec3(0.0f)) +
                      (glm::dot(behind, behind) > 0.0f ? glm::normalize(behind) : glm::vec3(0.0f));
        if (glm::dot(d, d) < 1e-12f)
            d = glm::dot(ahead, ahead) > 0.0f ? ahead : (glm::dot(behind, behind) > 0.0f ? behind : glm::vec3(0, 0, 1));
        tangent[i] = glm::normalize(d);
    }

    std::vector<Frame> frames(n);
    // The first y is up with its tangent part removed. If up runs along the tangent, the y axis is
    // used instead, or the x axis when the tangent is near vertical.
    glm::vec3 y = up - tangent[0] * glm::dot(up, tangent[0]);
    if (glm::dot(y, y) < 1e-8f) {
        const glm::vec3 other = std::abs(tangent[0].y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        y = other - tangent[0] * glm::dot(other, tangent[0]);
    }
    y = glm::normalize(y);
    frames[0] = {glm::normalize(glm::cross(y, tangent[0])), y, tangent[0]};
    for (size_t i = 0; i + 1 < n; ++i) {
        const glm::vec3 v1 = path[i + 1] - path[i];
        const float c1 = glm::dot(v1, v1);
        glm::vec3 r = frames[i].y;
        glm::vec3 t = frames[i].t;
        // Reflecting through the plane normal to the segment, then through the plane that takes
        // the reflected tangent onto the next tangent, carries y along without twist. A reflection
        // is skipped when its vector is near zero.
        if (c1 > 1e-20f) {
            r -= (2.0f / c1) * glm::dot(v1, r) * v1;
            t -= (2.0f / c1) * glm::dot(v1, t) * v1;
        }
        const glm::vec3 v2 = tangent[i + 1] - t;
        const float c2 = glm::dot(v2, v2);
        if (c2 > 1e-20f)
            r -= (2.0f / c2) * glm::dot(v2, r) * v2;
        // Projecting off the tangent and normalising keeps rounding from drifting along long
        // paths.
        r = glm::normalize(r - tangent[i + 1] * glm::dot(r, tangent[i + 1]));
        frames[i + 1] = {glm::normalize(glm::cross(r, tangent[i + 1])), r, tangent[i + 1]};
    }
    return frames;
}

} // namespace

Mesh sweep(const Contour& profileIn, const std::vector<glm::vec3>& pathIn, bool capEnds, glm::vec3 up)
{
    Contour profile = build::withoutRepeats(profileIn);
    std::vector<glm::vec3> path;
    for (const glm::vec3& p : pathIn)
        if (path.empty() || glm::distance(path.back(), p) > 1e-7f)
            path.push_back(p);
    Mesh mesh;
    // Fewer than three distinct profile points, or fewer than two distinct path points, give an
    // empty mesh rather than an error.
    if (profile.size() < 3 || path.size() < 2)
        return mesh;
    if (build::signedArea2(profile) < 0.0f)
        std::reverse(profile.begin(), profile.end());

    const size_t m = profile.size();
    // Two columns of vertices per profile edge, at its start and its end:
    // smooth where the profile turns by less than 40 degrees, split where
    // it turns more.
    struct Corner {
        size_t point;
        glm::vec2 normal;
        float around; // distance around the profile
    };
    std::vector<Corner> columns;
    const std::vector<build::EdgeNormals> normals = build::edgeNormals(profile, 40.0f);
    float around = 0.0f;
    for (size_t j = 0; j < m; ++j) {
        const size_t next = (j + 1) % m;
        const float length = glm::distance(profile[j], profile[next]);
        // For example, a square profile (m = 4) gives 8 columns, so each row holds 8 vertices, and
        // vertices 2e and 2e + 1 are the two ends of edge e.
        columns.push_back({j, normals[j].start, around});
        columns.push_back({next, normals[j].end, around + length});
        around += length;
    }

    const std::vector<Frame> frames = pathFrames(path, up);
    float along = 0.0f;
    const uint32_t rowSize = static_cast<uint32_t>(columns.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0)
            along += glm::distance(path[i - 1], path[i]);
        const Frame& f = frames[i];
        for (const Corner& c : columns) {
            const glm::vec2& p = profile[c.point];
            // The 2D normal maps into the frame like a position; UVs are distance along the path
            // and distance around the profile.
            const glm::vec3 normal = glm::normalize(f.x * c.normal.x + f.y * c.normal.y);
            vertex(mesh, path[i] + f.x * p.x + f.y * p.y, normal, glm::vec2(along, c.around));
        }
    }
    for (uint32_t i = 0; i + 1 < path.size(); ++i)
        for (uint32_t e = 0; e < m; ++e) {
            const uint32_t a = i * rowSize + 2 * e, b = a + 1;
            orientedQuad(mesh, a, b, b + rowSize, a + rowSize);
        }

    if (capEnds) {
        // The profile filled (concave ones too), set into the end frames.
        const Mesh face = fill({profile});
        for (size_t end : {size_t(0), path.size() - 1}) {
            const Frame& f = frames[end];
            Mesh cap = face;
            for (Vertex& v : cap.vertices) {
                v.position = path[end] + f.x * v.position.x + f.y * v.position.y;
                v.normal = end == 0 ? -f.t : f.t;
            }
            if (end == 0)
                cap.flipWinding();
            mesh.append(cap);
        }
    }
    mesh.computeTangents();
    return mesh;
}

Mesh tube(const std::vector<glm::vec3>& path, float radius, int sides, bool capEnds)
{
    // The circle has `sides` points, so sides below 3 throws from circle.
    return sweep(circle(radius, sides), path, capEnds);
}

Contour circle(float radius, int points)
{
    if (points < 3)
        throw std::invalid_argument("circle: at least 3 points");
    Contour c;
    for (int i = 0; i < points; ++i) {
        // Points start on +x and step counter-clockwise at equal angles.
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(points);
        c.push_back(radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    return c;
}

Contour rectangle(float width, float height, float cornerRadius, int cornerPoints)
{
    const glm::vec2 h(width * 0.5f, height * 0.5f);
    // The radius is clamped to the shorter half side. Zero radius or no corner points gives the
    // plain four-corner rectangle.
    const float r = std::clamp(cornerRadius, 0.0f, std::min(h.x, h.y));
    if (r <= 0.0f || cornerPoints < 1)
        return {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    Contour c;
    const glm::vec2 centres[4] = {{h.x - r, -h.y + r}, {h.x - r, h.y - r}, {-h.x + r, h.y - r}, {-h.x + r, -h.y + r}};
    // Corner centres run bottom-right, top-right, top-left, bottom-left, so the arcs go round
    // counter-clockwise. For example, a 2 x 2 square with radius 1 and one corner point puts every
    // centre at the origin: shared arc ends drop as repeats, and the last point, equal to the
    // first, is popped, leaving four points near (0, -1), (1, 0), (0, 1) and (-1, 0).
    for (int k = 0; k < 4; ++k) {
        // Corner k's arc runs from angle (k - 1) * 90 to k * 90 degrees.
        for (int i = 0; i <= cornerPoints; ++i) {
            const float a = glm::half_pi<float>() * (static_cast<float>(k - 1) +
                                                     static_cast<float>(i) / static_cast<float>(cornerPoints));
            const glm::vec2 p = centres[k] + r * glm::vec2(std::cos(a), std::sin(a));
            if (c.empty() || glm::distance(c.back(), p) > 1e-7f)
                c.push_back(p);
        }
    }
    if (c.size() > 1 && glm::distance(c.back(), c.front()) <= 1e-7f)
        c.pop_back();
    return c;
}

} // namespace contentgen::meshes
