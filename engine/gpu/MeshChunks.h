#pragma once

#include "core/Matrix4.h"

#include <cstdint>
#include <vector>

namespace corvane {

struct MeshBin;

// A run of whole triangles of a bin, in the bin's own order, with the
// object-space box around the vertices it draws. A large bin cut into such
// runs can be drawn without the runs that lie outside the view: the runs
// that are drawn keep their order, so the picture stays what drawing the
// whole bin gives.
struct MeshChunk {
    uint32_t first; // first index, counted from the start of the index block
    uint32_t count; // number of indices, a multiple of three
    uint32_t minVertex, maxVertex; // the vertex indices it uses lie between these
    float lo[3];
    float hi[3];
};

// Cuts a triangle-list bin into runs of at most trianglesPerChunk
// triangles. vertices holds vertexCount vertices of stride bytes with the
// position (three floats) first; indices holds the index block (2- or
// 4-byte indices). Returns nothing for a bin that is not a triangle list,
// that fits into one run, or whose indices or vertices lie outside the
// data; the caller then draws the bin whole.
std::vector<MeshChunk> chunkTriangleBin(const MeshBin& bin, const uint8_t* vertices, uint32_t vertexCount,
                                        int32_t stride, const uint8_t* indices, uint32_t indexSize,
                                        uint32_t indexCount, uint32_t trianglesPerChunk);

// The six clipping planes of a clip-from-object matrix (projection ×
// model-view), for telling which boxes lie wholly outside what it shows.
class ViewFrustum {
public:
    explicit ViewFrustum(const Matrix4& clipFromObject);

    // False only when the box, grown by margin on every side, lies wholly
    // outside one of the planes: nothing inside it can reach the screen.
    bool mayShow(const float lo[3], const float hi[3], float margin) const;

private:
    float planes_[6][4];
};

} // namespace corvane
