#include "meshes/Mesh.h"
#include "meshes/Weld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace contentgen::meshes {

namespace {

// A unit vector at right angles to n.
glm::vec3 anyPerpendicular(const glm::vec3& n)
{
    const glm::vec3 axis = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(glm::cross(n, axis), n));
}

// Makes the vertex's tangent orthogonal to its normal, keeping its
// handedness.
void orthogonaliseTangent(Vertex& v)
{
    glm::vec3 t = glm::vec3(v.tangent) - v.normal * glm::dot(v.normal, glm::vec3(v.tangent));
    t = glm::dot(t, t) > 1e-12f ? glm::normalize(t) : anyPerpendicular(v.normal);
    v.tangent = glm::vec4(t, v.tangent.w < 0.0f ? -1.0f : 1.0f);
}

float cornerAngle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b)
{
    const glm::vec3 u = a - p, v = b - p;
    const float lu = glm::length(u), lv = glm::length(v);
    if (lu <= 0.0f || lv <= 0.0f)
        return 0.0f;
    return std::acos(std::clamp(glm::dot(u, v) / (lu * lv), -1.0f, 1.0f));
}

} // namespace

Mesh& Mesh::computeNormals(float creaseDegrees)
{
    const size_t triangleCount = indices.size() / 3;
    if (triangleCount == 0)
        return *this;

    // Unit face normals and each corner's angle (the weight of the face in
    // the normal of that corner); degenerate faces get a zero normal.
    std::vector<glm::vec3> faceNormal(triangleCount);
    std::vector<float> angle(triangleCount * 3);
    for (size_t t = 0; t < triangleCount; ++t) {
        const glm::vec3& a = vertices[indices[3 * t]].position;
        const glm::vec3& b = vertices[indices[3 * t + 1]].position;
        const glm::vec3& c = vertices[indices[3 * t + 2]].position;
        const glm::vec3 n = glm::cross(b - a, c - a);
        const float length = glm::length(n);
        faceNormal[t] = length > 1e-20f ? n / length : glm::vec3(0.0f);
        angle[3 * t] = cornerAngle(a, b, c);
        angle[3 * t + 1] = cornerAngle(b, c, a);
        angle[3 * t + 2] = cornerAngle(c, a, b);
    }

    // The corners meeting at each place.
    const std::vector<uint32_t> place = weldPositions(vertices);
    const uint32_t placeCount = place.empty() ? 0 : *std::max_element(place.begin(), place.end()) + 1;
    std::vector<uint32_t> start(placeCount + 1, 0);
    for (uint32_t i : indices)
        ++start[place[i] + 1];
    for (uint32_t p = 0; p < placeCount; ++p)
        start[p + 1] += start[p];
    std::vector<uint32_t> corners(indices.size());
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t c = 0; c < indices.size(); ++c)
        corners[fill[place[indices[c]]]++] = static_cast<uint32_t>(c);

    const float cosCrease = std::cos(glm::radians(std::clamp(creaseDegrees, 0.0f, 180.0f)));

    // Around each place, faces that share an edge and meet at less than
    // the crease angle belong to one smooth group; a corner's normal is
    // the angle-weighted mean of its group's faces. Vertices are split
    // where their corners end up in different groups.
    auto otherPlaces = [&](uint32_t corner, uint32_t& first, uint32_t& second) {
        const size_t t = corner / 3, k = corner % 3;
        first = place[indices[3 * t + (k + 1) % 3]];
        second = place[indices[3 * t + (k + 2) % 3]];
    };
    std::vector<glm::vec3> cornerNormal(indices.size());
    std::vector<uint32_t> group;
    for (uint32_t p = 0; p < placeCount; ++p) {
        const uint32_t begin = start[p], size = start[p + 1] - start[p];
        group.resize(size);
        for (uint32_t i = 0; i < size; ++i)
            group[i] = i;
        auto root = [&](uint32_t i) {
            while (group[i] != i)
                i = group[i] = group[group[i]];
            return i;
        };
        for (uint32_t i = 0; i < size; ++i) {
            const uint32_t ci = corners[begin + i];
            const glm::vec3& ni = faceNormal[ci / 3];
            if (ni == glm::vec3(0.0f))
                continue;
            uint32_t i1, i2;
            otherPlaces(ci, i1, i2);
            for (uint32_t j = i + 1; j < size; ++j) {
                const uint32_t cj = corners[begin + j];
                const glm::vec3& nj = faceNormal[cj / 3];
                if (nj == glm::vec3(0.0f) || glm::dot(ni, nj) < cosCrease)
                    continue;
                uint32_t j1, j2;
                otherPlaces(cj, j1, j2);
                if (i1 == j1 || i1 == j2 || i2 == j1 || i2 == j2)
                    group[root(i)] = root(j);
            }
        }
        // Sums per group, then each corner takes its group's normal; a
        // degenerate face's corner takes the mean of all faces here.
        std::vector<glm::vec3> sum(size, glm::vec3(0.0f));
        glm::vec3 all(0.0f);
        for (uint32_t i = 0; i < size; ++i) {
            const uint32_t c = corners[begin + i];
            sum[root(i)] += faceNormal[c / 3] * angle[c];
            all += faceNormal[c / 3] * angle[c];
        }
        for (uint32_t i = 0; i < size; ++i) {
            const uint32_t c = corners[begin + i];
            const bool degenerate = faceNormal[c / 3] == glm::vec3(0.0f);
            const glm::vec3 s = degenerate ? all : sum[root(i)];
            cornerNormal[c] = glm::dot(s, s) > 1e-24f ? glm::normalize(s)
                                                      : (degenerate ? vertices[indices[c]].normal : faceNormal[c / 3]);
        }
    }

    std::vector<Vertex> outVertices;
    outVertices.reserve(vertices.size());
    // The output vertices made from each input vertex, chained: `made` holds
    // the first, `next` each one's follower (most vertices make just one).
    constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint32_t> made(vertices.size(), kNone);
    std::vector<uint32_t> next;
    next.reserve(vertices.size());
    std::vector<uint32_t> outIndices(indices.size());
    for (size_t c = 0; c < indices.size(); ++c) {
        const uint32_t v = indices[c];
        const glm::vec3& normal = cornerNormal[c];
        uint32_t out = made[v];
        while (out != kNone && glm::dot(outVertices[out].normal, normal) <= 0.99999f)
            out = next[out];
        if (out == kNone) {
            Vertex copy = vertices[v];
            copy.normal = normal;
            orthogonaliseTangent(copy);
            out = static_cast<uint32_t>(outVertices.size());
            outVertices.push_back(copy);
            next.push_back(made[v]);
            made[v] = out;
        }
        outIndices[c] = out;
    }
    vertices = std::move(outVertices);
    indices = std::move(outIndices);
    return *this;
}

Mesh& Mesh::computeTangents()
{
    std::vector<glm::vec3> alongU(vertices.size(), glm::vec3(0.0f));
    std::vector<glm::vec3> alongV(vertices.size(), glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        const glm::vec3 e1 = vertices[i1].position - vertices[i0].position;
        const glm::vec3 e2 = vertices[i2].position - vertices[i0].position;
        const glm::vec2 d1 = vertices[i1].uv - vertices[i0].uv;
        const glm::vec2 d2 = vertices[i2].uv - vertices[i0].uv;
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::abs(det) < 1e-20f)
            continue;
        // Weighted by the face's area: the directions of u and v on the
        // face, scaled by the area of the face.
        const float area = 0.5f * glm::length(glm::cross(e1, e2));
        glm::vec3 u = (e1 * d2.y - e2 * d1.y) / det;
        glm::vec3 v = (e2 * d1.x - e1 * d2.x) / det;
        const float lu = glm::length(u), lv = glm::length(v);
        if (lu > 0.0f)
            u *= area / lu;
        if (lv > 0.0f)
            v *= area / lv;
        for (uint32_t i : {i0, i1, i2}) {
            alongU[i] += u;
            alongV[i] += v;
        }
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vertex& vertex = vertices[i];
        const glm::vec3& n = vertex.normal;
        glm::vec3 t = alongU[i] - n * glm::dot(n, alongU[i]);
        if (glm::dot(t, t) > 1e-20f) {
            t = glm::normalize(t);
        } else {
            // No usable u direction: take one from v, or any.
            const glm::vec3 b = alongV[i] - n * glm::dot(n, alongV[i]);
            t = glm::dot(b, b) > 1e-20f ? glm::normalize(glm::cross(b, n)) : anyPerpendicular(n);
        }
        const float w = glm::dot(glm::cross(n, t), alongV[i]) < 0.0f ? -1.0f : 1.0f;
        vertex.tangent = glm::vec4(t, w);
    }
    return *this;
}

} // namespace contentgen::meshes
