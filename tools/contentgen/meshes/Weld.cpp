#include "meshes/Weld.h"

#include <cmath>
#include <unordered_map>

namespace contentgen::meshes {

namespace {

struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
    size_t operator()(const Cell& c) const
    {
        uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(c.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

} // namespace

std::vector<uint32_t> weldPositions(const std::vector<Vertex>& vertices, float tolerance)
{
    // Cells as large as the tolerance: a match lies in the vertex's own cell
    // or one of its 26 neighbours.
    const double cellSize = tolerance > 0.0f ? tolerance : 1e-5;
    std::unordered_map<Cell, std::vector<uint32_t>, CellHash> cells;
    cells.reserve(vertices.size());
    std::vector<uint32_t> place(vertices.size());
    std::vector<uint32_t> representative; // place -> first vertex
    const float tolerance2 = tolerance * tolerance;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3& p = vertices[i].position;
        const Cell c{static_cast<int64_t>(std::floor(p.x / cellSize)), static_cast<int64_t>(std::floor(p.y / cellSize)),
                     static_cast<int64_t>(std::floor(p.z / cellSize))};
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx)
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dz = -1; dz <= 1 && !found; ++dz) {
                    auto it = cells.find(Cell{c.x + dx, c.y + dy, c.z + dz});
                    if (it == cells.end())
                        continue;
                    for (uint32_t id : it->second) {
                        const glm::vec3 d = vertices[representative[id]].position - p;
                        if (glm::dot(d, d) <= tolerance2) {
                            place[i] = id;
                            found = true;
                            break;
                        }
                    }
                }
        if (!found) {
            const uint32_t id = static_cast<uint32_t>(representative.size());
            representative.push_back(static_cast<uint32_t>(i));
            cells[c].push_back(id);
            place[i] = id;
        }
    }
    return place;
}

} // namespace contentgen::meshes
