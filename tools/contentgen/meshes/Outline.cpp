#include "meshes/Build.h"
#include "meshes/Mesh.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <deque>
#include <stdexcept>
#include <string>

namespace contentgen::meshes {

using build::orientedQuad;
using build::orientedTriangle;
using build::vertex;

namespace {

// Collects the GLU tessellator's output as a triangle list of points.
struct Tessellation {
    std::deque<std::array<GLdouble, 3>> points; // stable addresses for GLU
    std::vector<const std::array<GLdouble, 3>*> corners;
    GLenum error = 0;
};

void onVertex(void* data, void* user)
{
    static_cast<Tessellation*>(user)->corners.push_back(static_cast<const std::array<GLdouble, 3>*>(data));
}

void onCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user)
{
    auto* t = static_cast<Tessellation*>(user);
    t->points.push_back({coords[0], coords[1], coords[2]});
    *out = &t->points.back();
}

void onError(GLenum error, void* user) { static_cast<Tessellation*>(user)->error = error; }

// Asking for edge flags makes GLU hand out separate triangles only.
void onEdgeFlag(GLboolean, void*) {}
void onBegin(GLenum, void*) {}
void onEnd(void*) {}

using Callback = void (*)();

// Triangles covering the outline by the odd rule, as points in the plane.
std::vector<glm::vec2> tessellate(const Outline& outline)
{
    Tessellation t;
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        throw std::runtime_error("fill: cannot create a GLU tessellator");
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(onBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(onVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(onCombine));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(onEdgeFlag));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(onEnd));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(onError));
    gluTessBeginPolygon(tess, &t);
    for (const Contour& contour : outline) {
        gluTessBeginContour(tess);
        for (const glm::vec2& p : contour) {
            t.points.push_back({p.x, p.y, 0.0});
            gluTessVertex(tess, t.points.back().data(), &t.points.back());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (t.error != 0)
        throw std::runtime_error(std::string("fill: the tessellator failed: ") +
                                 reinterpret_cast<const char*>(gluErrorString(t.error)));
    std::vector<glm::vec2> out;
    out.reserve(t.corners.size());
    for (const auto* p : t.corners)
        out.emplace_back(static_cast<float>((*p)[0]), static_cast<float>((*p)[1]));
    out.resize(out.size() / 3 * 3);
    return out;
}

// The outline filled at height z facing +z (or -z), texture coordinates
// laid as by the XY projection, seen from the side it faces.
Mesh cap(const Outline& outline, float z, bool facingUp)
{
    Mesh mesh;
    const std::vector<glm::vec2> corners = tessellate(outline);
    const glm::vec3 normal(0.0f, 0.0f, facingUp ? 1.0f : -1.0f);
    // Corners at the same point share a vertex.
    std::vector<glm::vec2> seen;
    std::vector<uint32_t> index;
    auto vertexAt = [&](const glm::vec2& p) {
        for (size_t i = seen.size(); i-- > 0;)
            if (seen[i] == p)
                return index[i];
        const glm::vec2 uv(facingUp ? p.x : -p.x, -p.y);
        const uint32_t v = vertex(mesh, glm::vec3(p, z), normal, uv);
        seen.push_back(p);
        index.push_back(v);
        return v;
    };
    // The tessellator winds all its triangles one way, slivers between
    // collinear points included (they close the surface where a contour
    // runs straight on through a point): turn them all together.
    float area = 0.0f;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const uint32_t a = vertexAt(corners[i]), b = vertexAt(corners[i + 1]), c = vertexAt(corners[i + 2]);
        if (a == b || b == c || a == c)
            continue;
        const glm::vec2 e1 = corners[i + 1] - corners[i], e2 = corners[i + 2] - corners[i];
        area += e1.x * e2.y - e1.y * e2.x;
        mesh.addTriangle(a, b, c);
    }
    if ((area < 0.0f) == facingUp)
        mesh.flipWinding();
    return mesh;
}

// The contour moved inwards by `distance`, each point along the bisector
// of its corner (far enough that both edges move by the distance, but no
// more than twice it at sharp corners).
Contour inset(const Contour& contour, float distance)
{
    const size_t m = contour.size();
    Contour out(m);
    for (size_t j = 0; j < m; ++j) {
        const glm::vec2 a = glm::normalize(contour[j] - contour[(j + m - 1) % m]);
        const glm::vec2 b = glm::normalize(contour[(j + 1) % m] - contour[j]);
        const glm::vec2 na(a.y, -a.x), nb(b.y, -b.x); // outward
        glm::vec2 bisector = na + nb;
        const float length = glm::length(bisector);
        bisector = length > 1e-6f ? bisector / length : na;
        const float cosHalf = std::max(glm::dot(bisector, na), 0.5f);
        out[j] = contour[j] - bisector * (distance / cosHalf);
    }
    return out;
}

bool segmentsCross(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c, const glm::vec2& d)
{
    auto side = [](const glm::vec2& p, const glm::vec2& q, const glm::vec2& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    const float d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// Whether the inset contours are usable for a bevel band: no edge turned
// round against its original, no two edges crossing.
bool cleanInset(const Outline& original, const Outline& inner)
{
    for (size_t c = 0; c < inner.size(); ++c) {
        const size_t m = inner[c].size();
        for (size_t j = 0; j < m; ++j)
            if (glm::dot(inner[c][(j + 1) % m] - inner[c][j], original[c][(j + 1) % m] - original[c][j]) <= 0.0f)
                return false;
    }
    for (size_t c = 0; c < inner.size(); ++c)
        for (size_t d = c; d < inner.size(); ++d) {
            const Contour& p = inner[c];
            const Contour& q = inner[d];
            for (size_t i = 0; i < p.size(); ++i)
                for (size_t j = c == d ? i + 2 : 0; j < q.size(); ++j) {
                    if (c == d && (j + 1) % q.size() == i)
                        continue; // neighbours share a point
                    if (segmentsCross(p[i], p[(i + 1) % p.size()], q[j], q[(j + 1) % q.size()]))
                        return false;
                }
        }
    return true;
}

// Side walls of the contours between two heights: from `lower` (at z0) to
// `upper` (at z1), point for point, hard where the contour turns by more
// than 40 degrees. A bevel band's normals tilt 45 degrees towards +z.
void walls(Mesh& mesh, const Outline& lower, const Outline& upper, float z0, float z1, bool bevelBand)
{
    for (size_t c = 0; c < lower.size(); ++c) {
        const Contour& lo = lower[c];
        const Contour& hi = upper[c];
        const size_t m = lo.size();
        const std::vector<build::EdgeNormals> normals = build::edgeNormals(lo, 40.0f);
        auto tilt = [&](glm::vec2 n) {
            return bevelBand ? glm::normalize(glm::vec3(n, 1.0f)) : glm::vec3(n, 0.0f);
        };
        float around = 0.0f;
        for (size_t j = 0; j < m; ++j) {
            const size_t k = (j + 1) % m;
            const float length = glm::distance(lo[j], lo[k]);
            const uint32_t a = vertex(mesh, glm::vec3(lo[j], z0), tilt(normals[j].start), {around, -z0});
            const uint32_t b = vertex(mesh, glm::vec3(lo[k], z0), tilt(normals[j].end), {around + length, -z0});
            const uint32_t e = vertex(mesh, glm::vec3(hi[k], z1), tilt(normals[j].end), {around + length, -z1});
            const uint32_t d = vertex(mesh, glm::vec3(hi[j], z1), tilt(normals[j].start), {around, -z1});
            orientedQuad(mesh, a, b, e, d);
            around += length;
        }
    }
}

} // namespace

Mesh fill(const Outline& outline)
{
    Mesh mesh = cap(build::oriented(outline), 0.0f, true);
    mesh.computeTangents();
    return mesh;
}

Mesh extrude(const Outline& outline, float depth, float bevel)
{
    if (!(depth > 0.0f))
        throw std::invalid_argument("extrude: the depth must be greater than zero");
    const Outline contours = build::oriented(outline);
    Mesh mesh;
    if (contours.empty())
        return mesh;
    float b = std::clamp(bevel, 0.0f, 0.5f * depth);
    mesh.append(cap(contours, 0.0f, false));
    // A bevel wider than a thin stroke or a tight curve allows would fold
    // the inset outline over itself: it is halved until it fits (and left
    // out if even a small one does not).
    Outline inner;
    while (b > 0.0f) {
        inner.clear();
        for (const Contour& c : contours)
            inner.push_back(inset(c, b));
        if (cleanInset(contours, inner))
            break;
        b = b > 0.01f * bevel ? 0.5f * b : 0.0f;
    }
    if (b > 0.0f) {
        walls(mesh, contours, contours, 0.0f, depth - b, false);
        walls(mesh, contours, inner, depth - b, depth, true);
        mesh.append(cap(inner, depth, true));
    } else {
        walls(mesh, contours, contours, 0.0f, depth, false);
        mesh.append(cap(contours, depth, true));
    }
    mesh.computeTangents();
    return mesh;
}

} // namespace contentgen::meshes
