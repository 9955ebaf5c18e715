#include "meshes/Weld.h"

#include <cmath>
#include <cstdint>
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
    // Cells much larger than the tolerance: a match lies in the vertex's
    // own cell, or in a neighbour when the vertex is that close to its
    // side.
    const float tol = tolerance > 0.0f ? tolerance : 1e-5f;
    const double cellSize = 16.0 * tol;
    // Each cell's places as a chain: the cell holds its latest place, and
    // `below` each place the one added to the cell before it.
    constexpr uint32_t kNone = UINT32_MAX;
    std::unordered_map<Cell, uint32_t, CellHash> cells;
    cells.reserve(vertices.size());
    std::vector<uint32_t> below;
    std::vector<uint32_t> place(vertices.size());
    std::vector<uint32_t> representative; // place -> its first vertex
    const float tolerance2 = tol * tol;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3& p = vertices[i].position;
        int64_t cell[3];
        int from[3], to[3];
        for (int a = 0; a < 3; ++a) {
            const double scaled = p[a] / cellSize;
            const double base = std::floor(scaled);
            cell[a] = static_cast<int64_t>(base);
            const double within = (scaled - base) * cellSize;
            from[a] = within < tol ? -1 : 0;
            to[a] = within > cellSize - tol ? 1 : 0;
        }
        bool found = false;
        for (int dx = from[0]; dx <= to[0] && !found; ++dx)
            for (int dy = from[1]; dy <= to[1] && !found; ++dy)
                for (int dz = from[2]; dz <= to[2] && !found; ++dz) {
                    auto it = cells.find(Cell{cell[0] + dx, cell[1] + dy, cell[2] + dz});
                    if (it == cells.end())
                        continue;
                    for (uint32_t id = it->second; id != kNone; id = below[id]) {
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
            auto [slot, added] = cells.try_emplace(Cell{cell[0], cell[1], cell[2]}, id);
            below.push_back(added ? kNone : slot->second);
            slot->second = id;
            place[i] = id;
        }
    }
    return place;
}

} // namespace contentgen::meshes
