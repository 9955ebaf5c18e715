/*
 * Builds parametric solids: a box with rounded or chamfered edges, a latitude-longitude sphere, a
 * torus and a height-field grid. Each one places vertices with build::vertex and joins them into
 * triangles and quads. The sphere, torus and grid compute indices as row * rowSize + column, so
 * they rely on each vertex call appending exactly one vertex, in order, to a fresh mesh. Counts
 * are checked first and throw std::invalid_argument. Each builder ends with computeTangents; the
 * box reaches it through project.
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

// Throws a message such as "sphere: rings must be at least 2"; a value equal to least passes.
void requireAtLeast(int value, int least, const char* what)
{
    if (value < least)
        throw std::invalid_argument(std::string(what) + " must be at least " + std::to_string(least));
}

} // namespace

Mesh box(const glm::vec3& size, float bevel, int bevelSegments)
{
    if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f))
        throw std::invalid_argument("box: every side must be longer than zero");
    // The bevel is the radius of the rounded edges: at most just under half
    // the shortest side, so that the flat faces keep some area.
    const float b = std::clamp(bevel, 0.0f, 0.499f * std::min({size.x, size.y, size.z}));
    // As an example of the clamp above, size (1, 2, 3) with bevel 1 gives b = 0.499 and h =
    // (0.001, 0.501, 1.001). A bevelSegments below 1 gives a single band, which is a chamfer.
    const int n = std::max(1, bevelSegments);
    const glm::vec3 h = size * 0.5f - glm::vec3(b); // the flat faces' half extents
    Mesh mesh;

    // Six flat faces, pushed out by the bevel.
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 normal(0.0f);
            normal[axis] = s;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            uint32_t corner[4];
            const glm::vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                glm::vec3 p(0.0f);
                // h[axis] + b is half the box's size, so the bevel fills the rim without growing
                // the box; size (2, 2, 2) with bevel 0.5 gives 1 x 1 faces at distance 1.
                p[axis] = s * (h[axis] + b);
                p[u] = signs[k].x * h[u];
                p[v] = signs[k].y * h[v];
                // UVs stay zero here; project at the end replaces them.
                corner[k] = vertex(mesh, p, normal, glm::vec2(0.0f));
            }
            orientedQuad(mesh, corner[0], corner[1], corner[2], corner[3]);
        }

    if (b > 0.0f) {
        // The bevel: the faces of an octahedral sphere of radius b split
        // along its axis planes and moved out to the faces' corners. Along
        // each edge a strip of n bands, at each corner a patch of n x n.
        auto direction = [](glm::vec3 weights) { return glm::normalize(weights); };
        for (int axis = 0; axis < 3; ++axis) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (float su : {-1.0f, 1.0f})
                for (float sv : {-1.0f, 1.0f}) {
                    uint32_t previous[2] = {0, 0};
                    // m sweeps the weights from the v-side face to the u-side face, giving n + 1
                    // directions round a quarter circle. Each direction is placed at both ends of
                    // the edge (±h[axis]), which forms a strip of n quads.
                    for (int m = 0; m <= n; ++m) {
                        glm::vec3 w(0.0f);
                        w[u] = su * static_cast<float>(m);
                        w[v] = sv * static_cast<float>(n - m);
                        const glm::vec3 d = direction(w);
                        uint32_t current[2];
                        for (int end = 0; end < 2; ++end) {
                            glm::vec3 p(0.0f);
                            p[axis] = (end == 0 ? -1.0f : 1.0f) * h[axis];
                            p[u] = su * h[u];
                            p[v] = sv * h[v];
                            current[end] = vertex(mesh, p + b * d, d, glm::vec2(0.0f));
                        }
                        if (m > 0)
                            orientedQuad(mesh, previous[0], previous[1], current[1], current[0]);
                        previous[0] = current[0];
                        previous[1] = current[1];
                    }
                }
        }
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f}) {
                    const glm::vec3 signs(sx, sy, sz);
                    const glm::vec3 corner = signs * h;
                    // Vertex (i, j) of the patch has weights (i, j, n - i - j).
                    std::vector<uint32_t> index((n + 1) * (n + 1));
                    // The index vector has (n + 1)^2 slots, but only those with i + j <= n (the
                    // patch's triangular lattice) are filled or read.
                    for (int i = 0; i <= n; ++i)
                        for (int j = 0; i + j <= n; ++j) {
                            // signs turns the weights into this corner's octant, so the patch is
                            // one octahedron face normalised onto the sphere, meeting the edge
                            // strips along its border.
                            const glm::vec3 d =
                                direction(signs * glm::vec3(float(i), float(j), float(n - i - j)));
                            index[i * (n + 1) + j] = vertex(mesh, corner + b * d, d, glm::vec2(0.0f));
                        }
                    auto at = [&](int i, int j) { return index[i * (n + 1) + j]; };
                    // Each lattice cell adds one triangle, plus a second where it fits inside,
                    // which gives n * n triangles per corner (n = 2 gives 4).
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; i + j < n; ++j) {
                            orientedTriangle(mesh, at(i, j), at(i + 1, j), at(i, j + 1));
                            if (i + j < n - 1)
                                orientedTriangle(mesh, at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
                        }
                }
        // A chamfer (one band) is flat-shaded, every facet with its own
        // normal; a rounded bevel keeps the sphere's normals.
        if (n == 1)
            mesh.computeNormals(1.0f);
    }
    // The Box projection gives each triangle UVs from the axis side its normal faces, one repeat
    // per scene unit. It splits vertices shared across sides and recomputes tangents.
    mesh.project(Projection::Box, 1.0f);
    return mesh;
}

Mesh sphere(float radius, int segments, int rings)
{
    requireAtLeast(segments, 3, "sphere: segments");
    requireAtLeast(rings, 2, "sphere: rings");
    Mesh mesh;
    const float pi = glm::pi<float>();
    // Rows from the top pole down; one more column than segments so that
    // the texture's seam has its own vertices. u and v are arc lengths.
    for (int r = 0; r <= rings; ++r) {
        const float phi = pi * static_cast<float>(r) / static_cast<float>(rings);
        // The poles get exactly ±1 and a zero ring radius, so cos and sin rounding cannot leave
        // them off the axis.
        const float y = r == 0 ? 1.0f : (r == rings ? -1.0f : std::cos(phi));
        const float ring = (r == 0 || r == rings) ? 0.0f : std::sin(phi);
        for (int s = 0; s <= segments; ++s) {
            // s % segments makes the extra last column repeat angle 0 exactly, while u still grows
            // to the full circumference, giving the seam its own UVs.
            const float theta = 2.0f * pi * static_cast<float>(s % segments) / static_cast<float>(segments);
            const glm::vec3 normal(ring * std::sin(theta), y, ring * std::cos(theta));
            const float u = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments) * radius;
            vertex(mesh, normal * radius, normal, glm::vec2(u, phi * radius));
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = r * row + s, b = a + 1, c = a + row + 1, d = a + row;
            // A pole row has all its vertices at one point, so the top row keeps a, c, d (a is on
            // the pole) and the bottom row keeps a, b, d (d is on the pole). With segments 4 and
            // rings 2: rows of 5, 15 vertices, 8 triangles and no quads.
            if (r == 0)
                orientedTriangle(mesh, a, c, d);
            else if (r == rings - 1)
                orientedTriangle(mesh, a, b, d);
            else
                orientedQuad(mesh, a, d, c, b);
        }
    mesh.computeTangents();
    return mesh;
}

Mesh torus(float ringRadius, float tubeRadius, int segments, int sides)
{
    requireAtLeast(segments, 3, "torus: segments");
    requireAtLeast(sides, 3, "torus: sides");
    Mesh mesh;
    const float tau = glm::two_pi<float>();
    for (int s = 0; s <= segments; ++s) {
        const float theta = tau * static_cast<float>(s % segments) / static_cast<float>(segments);
        // out is the unit radial direction about y. As in the sphere, the columns at s = segments
        // and k = sides repeat angle 0 so the seam gets its own UVs.
        const glm::vec3 out(std::sin(theta), 0.0f, std::cos(theta));
        for (int k = 0; k <= sides; ++k) {
            const float phi = tau * static_cast<float>(k % sides) / static_cast<float>(sides);
            // This is a unit vector because out and the y axis are perpendicular unit vectors; it
            // points from the tube's centre circle to the surface.
            const glm::vec3 normal = std::cos(phi) * out + glm::vec3(0.0f, std::sin(phi), 0.0f);
            const glm::vec2 uv(tau * static_cast<float>(s) / static_cast<float>(segments) * ringRadius,
                               tau * static_cast<float>(k) / static_cast<float>(sides) * tubeRadius);
            vertex(mesh, out * ringRadius + normal * tubeRadius, normal, uv);
        }
    }
    const uint32_t row = static_cast<uint32_t>(sides + 1);
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < sides; ++k) {
            const uint32_t a = s * row + k;
            orientedQuad(mesh, a, a + row, a + row + 1, a + 1);
        }
    mesh.computeTangents();
    return mesh;
}

Mesh grid(float width, float depth, int columnsX, int rowsZ, float (*height)(float x, float z))
{
    requireAtLeast(columnsX, 1, "grid: columns");
    requireAtLeast(rowsZ, 1, "grid: rows");
    Mesh mesh;
    for (int r = 0; r <= rowsZ; ++r)
        for (int c = 0; c <= columnsX; ++c) {
            // As an example, width 4 with columnsX 2 gives x = -2, 0, 2, so the grid is centred on
            // the origin and its UVs equal x and z.
            const float x = width * (static_cast<float>(c) / static_cast<float>(columnsX) - 0.5f);
            const float z = depth * (static_cast<float>(r) / static_cast<float>(rowsZ) - 0.5f);
            const float y = height ? height(x, z) : 0.0f;
            vertex(mesh, glm::vec3(x, y, z), glm::vec3(0, 1, 0), glm::vec2(x, z));
        }
    const uint32_t row = static_cast<uint32_t>(columnsX + 1);
    for (int r = 0; r < rowsZ; ++r)
        for (int c = 0; c < columnsX; ++c) {
            const uint32_t a = r * row + c;
            // Seen from above, a -> a + row -> a + row + 1 turns
            // counter-clockwise (+z is towards the viewer's bottom).
            mesh.addQuad(a, a + row, a + row + 1, a + 1);
        }
    // Only a displaced grid rebuilds its normals; a flat one keeps the +y set above.
    if (height)
        mesh.computeNormals(180.0f);
    mesh.computeTangents();
    return mesh;
}

} // namespace contentgen::meshes
