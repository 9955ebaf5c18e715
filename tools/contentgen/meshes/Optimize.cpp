#include "meshes/Mesh.h"

#include <meshoptimizer.h>

namespace contentgen::meshes {

void optimize(Mesh& mesh)
{
    if (mesh.indices.empty()) {
        mesh.vertices.clear(); // no triangle uses them
        return;
    }
    // Vertices equal in every attribute become one (builders leave such
    // copies where pieces meet smoothly); unused ones are dropped.
    std::vector<unsigned int> remap(mesh.vertices.size());
    const size_t unique = meshopt_generateVertexRemap(remap.data(), mesh.indices.data(), mesh.indices.size(),
                                                      mesh.vertices.data(), mesh.vertices.size(), sizeof(Vertex));
    std::vector<Vertex> vertices(unique);
    meshopt_remapVertexBuffer(vertices.data(), mesh.vertices.data(), mesh.vertices.size(), sizeof(Vertex), remap.data());
    meshopt_remapIndexBuffer(mesh.indices.data(), mesh.indices.data(), mesh.indices.size(), remap.data());
    mesh.vertices = std::move(vertices);

    meshopt_optimizeVertexCache(mesh.indices.data(), mesh.indices.data(), mesh.indices.size(), mesh.vertices.size());
    // Vertices in the order the triangles first use them.
    const size_t used = meshopt_optimizeVertexFetch(mesh.vertices.data(), mesh.indices.data(), mesh.indices.size(),
                                                    mesh.vertices.data(), mesh.vertices.size(), sizeof(Vertex));
    mesh.vertices.resize(used);
}

} // namespace contentgen::meshes
