/*
 * Builds placeholder models in which each bin holds the same unit cube, made of six separate
 * textured quads so that each face keeps a flat normal.
 */
#include "models/Builders.h"

namespace contentgen::models {

namespace {

// A unit cube (side 1, base on y = 0), six flat faces.
meshes::Mesh block()
{
    meshes::Mesh mesh;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // u lies across the face and v = n × u, so u × v = n and each face's triangles wind
        // counter-clockwise seen from outside. The y faces take x as u, because cross(up, n) would
        // be zero for them.
        glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::cross(glm::vec3(0, 1, 0), n);
        glm::vec3 v = glm::cross(n, u);
        uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const glm::vec2& c : corners) {
            meshes::Vertex vertex;
            // Corners at ±1 on u and v reach half a unit from the face centre, which gives x and z
            // in -0.5..0.5 and y in 0..1.
            vertex.position = 0.5f * (n + c.x * u + c.y * v) + glm::vec3(0, 0.5f, 0);
            vertex.normal = n;
            vertex.tangent = glm::vec4(u, 1.0f);
            vertex.uv = 0.5f * (c + glm::vec2(1.0f));
            mesh.vertices.push_back(vertex);
        }
        mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return mesh;
}

} // namespace

meshes::Model blockout(int binCount)
{
    meshes::Model model;
    // A binCount of zero or less gives a model with no bins.
    for (int i = 0; i < binCount; ++i)
        model.addBin(block(), "block (not yet modelled)");
    return model;
}

} // namespace contentgen::models
