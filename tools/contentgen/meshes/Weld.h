#pragma once

// Finds the vertices of a mesh that lie at the same place, within a small
// tolerance, whatever their other attributes: the basis of smoothing across
// seams and of checks that a surface is closed.

#include "meshes/Mesh.h"

#include <cstdint>
#include <vector>

namespace contentgen::meshes {

// For each vertex, the number of its place: vertices closer than
// `tolerance` (scene units) share a number. Numbers run from 0 without gaps.
std::vector<uint32_t> weldPositions(const std::vector<Vertex>& vertices, float tolerance = 1e-5f);

} // namespace contentgen::meshes
