/*
 * Cuts an indexed triangle-list bin into runs of triangles, each with an object-space box, and
 * tests such boxes against the clip planes of a matrix. chunkTriangleBin first lets chunkableBin
 * confirm the bin can be read from the given data. It then reads each run's indices with readIndex
 * and positions with readPosition, growing the run's vertex range and box. ViewFrustum builds six
 * planes once in its constructor, and mayShow tests a box against all of them, so one frustum
 * serves every chunk.
 */
#include "gpu/MeshChunks.h"

#include "gpu/BufferObject.h"
#include "gpu/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane {

namespace {

uint32_t readIndex(const uint8_t* indices, uint32_t indexSize, uint32_t i)
{
    // An indexSize of 2 reads 16 bits and any other size reads 32, in host byte order; memcpy
    // keeps unaligned index data readable.
    if (indexSize == 2) {
        uint16_t v;
        std::memcpy(&v, indices + static_cast<size_t>(i) * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, indices + static_cast<size_t>(i) * 4, 4);
    return v;
}

bool readPosition(const uint8_t* vertices, uint32_t vertexCount, int32_t stride, uint32_t v, float p[3])
{
    if (v >= vertexCount)
        return false;
    std::memcpy(p, vertices + static_cast<size_t>(v) * static_cast<size_t>(stride), 3 * sizeof(float));
    // False for an index past the vertex count or for any NaN or infinite coordinate.
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

bool chunkableBin(const MeshBin& bin, const uint8_t* vertices, int32_t stride, const uint8_t* indices,
                  uint32_t indexSize, uint32_t indexCount, uint32_t trianglesPerChunk)
{
    // The 64-bit sum keeps first + count from wrapping. The strict ">" means a bin of 300 indices
    // at 100 triangles per chunk fits in one run and gets no chunks.
    return bin.primitive == static_cast<uint32_t>(PrimitiveType::Triangles) && trianglesPerChunk > 0 && vertices &&
           indices && stride >= static_cast<int32_t>(3 * sizeof(float)) && (indexSize == 2 || indexSize == 4) &&
           static_cast<uint64_t>(bin.first) + bin.count <= indexCount && bin.count / 3 > trianglesPerChunk;
}

} // namespace

std::vector<MeshChunk> chunkTriangleBin(const MeshBin& bin, const uint8_t* vertices, uint32_t vertexCount,
                                        int32_t stride, const uint8_t* indices, uint32_t indexSize,
                                        uint32_t indexCount, uint32_t trianglesPerChunk)
{
    std::vector<MeshChunk> chunks;
    if (!chunkableBin(bin, vertices, stride, indices, indexSize, indexCount, trianglesPerChunk))
        return chunks;
    // Indices beyond the last whole triangle are ignored.
    const uint32_t triangles = bin.count / 3;
    // Rounds up: 250 triangles at 100 per chunk reserve 3 runs, and the last holds 150 indices.
    chunks.reserve((triangles + trianglesPerChunk - 1) / trianglesPerChunk);
    for (uint32_t t = 0; t < triangles; t += trianglesPerChunk) {
        MeshChunk chunk;
        chunk.first = bin.first + t * 3;
        chunk.count = std::min(trianglesPerChunk, triangles - t) * 3;
        // Range and box start inverted, so the first vertex read sets both ends.
        chunk.minVertex = UINT32_MAX;
        chunk.maxVertex = 0;
        for (int a = 0; a < 3; ++a) {
            chunk.lo[a] = INFINITY;
            chunk.hi[a] = -INFINITY;
        }
        for (uint32_t i = chunk.first; i < chunk.first + chunk.count; ++i) {
            const uint32_t v = readIndex(indices, indexSize, i);
            float p[3];
            if (!readPosition(vertices, vertexCount, stride, v, p))
                return {}; // no box can stand for such a run
            chunk.minVertex = std::min(chunk.minVertex, v);
            chunk.maxVertex = std::max(chunk.maxVertex, v);
            for (int a = 0; a < 3; ++a) {
                chunk.lo[a] = std::min(chunk.lo[a], p[a]);
                chunk.hi[a] = std::max(chunk.hi[a], p[a]);
            }
        }
        chunks.push_back(chunk);
    }
    return chunks;
}

ViewFrustum::ViewFrustum(const Matrix4& m)
{
    // Row 3 plus or minus rows 0, 1 and 2: left, right, bottom, top, near, far.
    for (int p = 0; p < 6; ++p) {
        // For p = 0..5, row is 0,0,1,1,2,2 and sign is +,-,+,-,+,-.
        const int row = p / 2;
        const float sign = (p % 2 == 0) ? 1.0f : -1.0f;
        for (int c = 0; c < 4; ++c)
            planes_[p][c] = m(3, c) + sign * m(row, c);
    }
}

bool ViewFrustum::mayShow(const float lo[3], const float hi[3], float margin) const
{
    for (const float* plane : planes_) {
        // The box corner furthest along the plane's normal.
        float distance = plane[3];
        for (int a = 0; a < 3; ++a)
            distance += plane[a] * (plane[a] >= 0.0f ? hi[a] + margin : lo[a] - margin);
        if (distance < 0.0f)
            return false;
    }
    return true;
}

} // namespace corvane
