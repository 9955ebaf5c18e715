/*
 * Shared helpers for the mesh builders: adding vertices, adding triangles whose winding follows
 * their vertex normals, and cleaning 2-D contours. oriented() cleans each contour with
 * withoutRepeats, then uses signedArea2 for its turning direction and the crossing test for how
 * deeply it is nested, and reverses it so the filled region lies on its left. edgeNormals depends
 * on that left-hand region to give outward normals.
 */
#include "meshes/Build.h"

#include <algorithm>
#include <cmath>

namespace contentgen::meshes::build {

void orientedTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c)
{
    const Vertex& va = mesh.vertices[a];
    const Vertex& vb = mesh.vertices[b];
    const Vertex& vc = mesh.vertices[c];
    // The face's own normal for the winding a-b-c. If it disagrees with the summed vertex normals,
    // the winding is swapped; a tie (dot 0) keeps a-b-c.
    const glm::vec3 facing = glm::cross(vb.position - va.position, vc.position - va.position);
    if (glm::dot(facing, va.normal + vb.normal + vc.normal) >= 0.0f)
        mesh.addTriangle(a, b, c);
    else
        mesh.addTriangle(a, c, b);
}

void orientedQuad(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    orientedTriangle(mesh, a, b, c);
    orientedTriangle(mesh, a, c, d);
}

uint32_t vertex(Mesh& mesh, const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv)
{
    Vertex v;
    v.position = position;
    v.normal = normal;
    v.uv = uv;
    return mesh.addVertex(v);
}

float signedArea2(const Contour& contour)
{
    float area = 0.0f;
    // Shoelace sum over each edge, with the last edge wrapping to the first. The square
    // (0,0),(1,0),(1,1),(0,1) gives the terms 0, 1, 1, 0, which sum to 2, twice its area.
    for (size_t i = 0, n = contour.size(); i < n; ++i) {
        const glm::vec2& a = contour[i];
        const glm::vec2& b = contour[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

Contour withoutRepeats(const Contour& contour)
{
    Contour out;
    for (const glm::vec2& p : contour)
        if (out.empty() || glm::distance(out.back(), p) > 1e-7f)
            out.push_back(p);
    while (out.size() > 1 && glm::distance(out.back(), out.front()) <= 1e-7f)
        out.pop_back();
    return out;
}

namespace {

bool inside(const glm::vec2& p, const Contour& contour)
{
    bool in = false;
    for (size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++) {
        const glm::vec2& a = contour[i];
        const glm::vec2& b = contour[j];
        // Even-odd crossing test along a ray towards +x. The strict straddle check skips
        // horizontal edges, so the division never meets b.y == a.y.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

} // namespace

Outline oriented(const Outline& outline)
{
    Outline contours;
    for (const Contour& c : outline) {
        Contour clean = withoutRepeats(c);
        if (clean.size() >= 3 && signedArea2(clean) != 0.0f)
            contours.push_back(std::move(clean));
    }
    for (size_t i = 0; i < contours.size(); ++i) {
        // A contour inside an odd number of others bounds a hole; any of
        // its points tells, as the contours of an outline do not cross.
        int depth = 0;
        for (size_t j = 0; j < contours.size(); ++j)
            if (j != i && inside(contours[i][0], contours[j]))
                ++depth;
        const bool hole = depth % 2 == 1;
        // Reverses a counter-clockwise (positive) hole or a clockwise outer contour. A square
        // nested in one other contour has depth 1, so if it runs counter-clockwise it is turned
        // clockwise.
        if ((signedArea2(contours[i]) > 0.0f) == hole)
            std::reverse(contours[i].begin(), contours[i].end());
    }
    return contours;
}

std::vector<EdgeNormals> edgeNormals(const Contour& contour, float creaseDegrees)
{
    const size_t m = contour.size();
    std::vector<glm::vec2> normal(m);
    for (size_t j = 0; j < m; ++j) {
        const glm::vec2 d = glm::normalize(contour[(j + 1) % m] - contour[j]);
        normal[j] = glm::vec2(d.y, -d.x);
    }
    const float cosCrease = std::cos(glm::radians(creaseDegrees));
    auto blend = [&](const glm::vec2& own, const glm::vec2& other) {
        return glm::dot(own, other) >= cosCrease ? glm::normalize(own + other) : own;
    };
    std::vector<EdgeNormals> out(m);
    for (size_t j = 0; j < m; ++j)
        out[j] = {blend(normal[j], normal[(j + m - 1) % m]), blend(normal[j], normal[(j + 1) % m])};
    return out;
}

} // namespace contentgen::meshes::build
