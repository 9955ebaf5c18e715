#include "meshes/Mesh.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace contentgen::meshes {

namespace {

// Texture coordinates (in scene units) of p on the axis plane that a face
// with normal n faces most, laid so that the texture reads the right way
// round seen from outside: 0 = x, 1 = y, 2 = z, plus 3 for the negative
// side.
int boxSide(const glm::vec3& n)
{
    const glm::vec3 a = glm::abs(n);
    if (a.x >= a.y && a.x >= a.z)
        return n.x >= 0.0f ? 0 : 3;
    if (a.y >= a.z)
        return n.y >= 0.0f ? 1 : 4;
    return n.z >= 0.0f ? 2 : 5;
}

glm::vec2 boxCoordinates(int side, const glm::vec3& p)
{
    switch (side) {
    case 0: return {-p.z, -p.y}; // +x
    case 3: return {p.z, -p.y};  // -x
    case 1: return {p.x, p.z};   // +y
    case 4: return {p.x, -p.z};  // -y
    case 2: return {p.x, -p.y};  // +z
    default: return {-p.x, -p.y}; // -z
    }
}

} // namespace

Mesh& Mesh::project(Projection projection, float unitsPerRepeat, glm::vec2 offset)
{
    if (!(unitsPerRepeat > 0.0f) || !std::isfinite(unitsPerRepeat))
        throw std::invalid_argument("Mesh::project: units per repeat must be a positive number");
    const float scale = 1.0f / unitsPerRepeat;

    // Each face picks a variant of its vertices' coordinates: the side of
    // a box projection, or, around a cylinder, whether angles below zero
    // continue past +pi for a face across the seam at -z. A vertex shared by
    // faces with different variants is split.
    constexpr int kVariants = 6;
    // Around the y axis, u runs at the scale of the mesh's widest point.
    float radius = 0.0f;
    if (projection == Projection::CylinderY)
        for (const Vertex& v : vertices)
            radius = std::max(radius, std::sqrt(v.position.x * v.position.x + v.position.z * v.position.z));
    auto coordinates = [&](int variant, const glm::vec3& p) -> glm::vec2 {
        switch (projection) {
        case Projection::Box: return boxCoordinates(variant, p);
        case Projection::PlanarXZ: return {p.x, p.z};
        case Projection::PlanarXY: return {p.x, -p.y};
        case Projection::PlanarZY: return {p.z, -p.y};
        case Projection::CylinderY:
        default: {
            float angle = std::atan2(p.x, p.z);
            if (variant == 1 && angle < 0.0f)
                angle += 2.0f * glm::pi<float>();
            return {angle * radius, -p.y};
        }
        }
    };

    std::vector<Vertex> out;
    out.reserve(vertices.size());
    std::vector<int32_t> made(vertices.size() * kVariants, -1);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const glm::vec3& a = vertices[indices[t]].position;
        const glm::vec3& b = vertices[indices[t + 1]].position;
        const glm::vec3& c = vertices[indices[t + 2]].position;
        int variant = 0;
        if (projection == Projection::Box) {
            glm::vec3 n = glm::cross(b - a, c - a);
            if (glm::dot(n, n) <= 1e-24f)
                n = vertices[indices[t]].normal + vertices[indices[t + 1]].normal + vertices[indices[t + 2]].normal;
            variant = boxSide(n);
        } else if (projection == Projection::CylinderY) {
            float lo = 10.0f, hi = -10.0f;
            for (const glm::vec3* p : {&a, &b, &c}) {
                if (p->x * p->x + p->z * p->z < 1e-16f)
                    continue; // on the axis: any angle
                const float angle = std::atan2(p->x, p->z);
                lo = std::min(lo, angle);
                hi = std::max(hi, angle);
            }
            variant = hi - lo > glm::pi<float>() ? 1 : 0;
        }
        for (size_t k = t; k < t + 3; ++k) {
            int32_t& slot = made[indices[k] * kVariants + static_cast<size_t>(variant)];
            if (slot < 0) {
                Vertex v = vertices[indices[k]];
                v.uv = coordinates(variant, v.position) * scale + offset;
                slot = static_cast<int32_t>(out.size());
                out.push_back(v);
            }
            indices[k] = static_cast<uint32_t>(slot);
        }
    }
    vertices = std::move(out);
    return computeTangents();
}

} // namespace contentgen::meshes
