#include "meshes/Mesh.h"

#include <meshoptimizer.h>

namespace contentgen::meshes {

void optimize(Mesh& mesh)
{
    if (mesh.indices.empty()) {
        mesh.vertices.clear(); // no triangle uses them
        return;
    }
    meshopt_optimizeVertexCache(mesh.indices.data(), mesh.indices.data(), mesh.indices.size(), mesh.vertices.size());
    // Vertices in the order the triangles first use them; vertices no
    // triangle uses are dropped.
    const size_t used = meshopt_optimizeVertexFetch(mesh.vertices.data(), mesh.indices.data(), mesh.indices.size(),
                                                    mesh.vertices.data(), mesh.vertices.size(), sizeof(Vertex));
    mesh.vertices.resize(used);
}

} // namespace contentgen::meshes
