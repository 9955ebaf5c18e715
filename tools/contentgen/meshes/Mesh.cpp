/*
 * Editing of a triangle-list mesh: adding vertices and triangles, merging meshes, moving them by
 * affine matrices, painting them and measuring them. Every geometric change except translate goes
 * through transform(). That keeps normals, tangents and winding consistent, so rotate, scale,
 * mirror and instance all share its singular-matrix check and its winding flip for mirrors.
 */
#include "meshes/Mesh.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace contentgen::meshes {

uint32_t Mesh::addVertex(const Vertex& v)
{
    vertices.push_back(v);
    return static_cast<uint32_t>(vertices.size() - 1);
}

void Mesh::addTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    indices.insert(indices.end(), {a, b, c});
}

void Mesh::addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    addTriangle(a, b, c);
    addTriangle(a, c, d);
}

Mesh& Mesh::append(const Mesh& other)
{
    // The other mesh's indices are shifted by this mesh's old vertex count: with 10 vertices here,
    // the other mesh's index 0 becomes 10.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    indices.reserve(indices.size() + other.indices.size());
    for (uint32_t i : other.indices)
        indices.push_back(base + i);
    return *this;
}

Mesh& Mesh::transform(const glm::mat4& m)
{
    const glm::mat3 linear(m);
    const float det = glm::determinant(linear);
    if (det == 0.0f || !std::isfinite(det))
        throw std::invalid_argument("Mesh::transform: the matrix is singular");
    // The inverse transpose keeps normals perpendicular to the surface under non-uniform scale. A
    // zero result leaves the old normal in place.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    const float handedness = det < 0.0f ? -1.0f : 1.0f;
    for (Vertex& v : vertices) {
        v.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
        glm::vec3 n = normalMatrix * v.normal;
        if (glm::dot(n, n) > 0.0f)
            v.normal = glm::normalize(n);
        // A tangent lies in the surface, so it moves with the surface (by
        // the matrix itself), then is made orthogonal to the new normal.
        glm::vec3 t = linear * glm::vec3(v.tangent);
        // If the moved tangent lies along the normal, nothing remains after projection and the old
        // tangent is kept. Handedness flips with a negative determinant.
        t -= v.normal * glm::dot(v.normal, t);
        if (glm::dot(t, t) > 1e-20f)
            t = glm::normalize(t);
        else
            t = glm::vec3(v.tangent);
        v.tangent = glm::vec4(t, v.tangent.w * handedness);
    }
    // A negative determinant mirrors the mesh and would turn counter-clockwise faces clockwise.
    // Swapping two indices per triangle restores the front faces.
    if (det < 0.0f)
        flipWinding();
    return *this;
}

Mesh& Mesh::translate(const glm::vec3& offset)
{
    for (Vertex& v : vertices)
        v.position += offset;
    return *this;
}

Mesh& Mesh::rotate(float radians, const glm::vec3& axis)
{
    if (!(glm::dot(axis, axis) > 0.0f))
        throw std::invalid_argument("Mesh::rotate: the axis has no direction");
    return transform(glm::rotate(glm::mat4(1.0f), radians, glm::normalize(axis)));
}

Mesh& Mesh::scale(const glm::vec3& factors)
{
    return transform(glm::scale(glm::mat4(1.0f), factors));
}

Mesh& Mesh::mirror(int axis)
{
    if (axis < 0 || axis > 2)
        throw std::invalid_argument("Mesh::mirror: the axis must be 0, 1 or 2");
    glm::vec3 factors(1.0f);
    factors[axis] = -1.0f;
    // Scaling one axis by -1 gives determinant -1, so transform() also reverses the winding and
    // the handedness.
    return scale(factors);
}

Mesh& Mesh::flipWinding()
{
    // Swaps the second and third index of each whole triangle; a trailing incomplete triple is
    // left as it is.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        std::swap(indices[i + 1], indices[i + 2]);
    return *this;
}

Mesh& Mesh::paint(glm::u8vec4 color)
{
    for (Vertex& v : vertices)
        v.color = color;
    return *this;
}

Bounds Mesh::bounds() const
{
    if (vertices.empty())
        return Bounds{};
    // Starts from an inverted box so the first vertex sets both corners; an empty mesh returns the
    // zero box instead.
    Bounds b{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
    for (const Vertex& v : vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

Mesh instance(const Mesh& mesh, const std::vector<glm::mat4>& transforms)
{
    Mesh out;
    out.vertices.reserve(mesh.vertices.size() * transforms.size());
    out.indices.reserve(mesh.indices.size() * transforms.size());
    for (const glm::mat4& m : transforms) {
        // Each copy is transformed separately, so a singular transform throws
        // std::invalid_argument and no merged mesh is returned.
        Mesh copy = mesh;
        copy.transform(m);
        out.append(copy);
    }
    return out;
}

} // namespace contentgen::meshes
