#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "gpu/BufferObject.h"
#include "gpu/MeshChunks.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace corvane {

// A draw range of a mesh, laid out like the bin records of mesh files.
struct MeshBin {
    uint32_t first;     // first index (indexed drawing) or first vertex
    uint32_t reserved;  // not read by the engine
    uint32_t count;     // number of indices or vertices
    uint32_t minVertex; // smallest vertex index the range uses
    uint32_t maxVertex; // largest vertex index the range uses
    uint32_t primitive; // PrimitiveType index
};
static_assert(sizeof(MeshBin) == 24, "MeshBin matches the 24-byte bin record");

// One vertex buffer, an optional index buffer and the draw ranges over them.
class Mesh : public Object {
public:
    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    void setVertexBuffer(const Ref<VertexBuffer>& buffer) { vertexBuffer_ = buffer; }
    void setIndexBuffer(const Ref<IndexBuffer>& buffer) { indexBuffer_ = buffer; }
    // Takes the bins over, dropping the ones the mesh held.
    void setBins(std::vector<MeshBin> bins) { bins_ = std::move(bins); }
    // Replaces one existing bin in place (per-frame draw ranges allocate nothing).
    void setBin(int32_t i, const MeshBin& bin) { bins_[static_cast<size_t>(i)] = bin; }

    // Runs of the bins' triangles with their boxes (MeshChunks.h), one list
    // per bin; an empty list draws the bin whole.
    void setBinChunks(std::vector<std::vector<MeshChunk>> chunks) { binChunks_ = std::move(chunks); }
    const std::vector<MeshChunk>& binChunks(int32_t bin) const
    {
        static const std::vector<MeshChunk> none;
        return bin >= 0 && static_cast<size_t>(bin) < binChunks_.size() ? binChunks_[static_cast<size_t>(bin)] : none;
    }

    const Ref<VertexBuffer>& vertexBuffer() const { return vertexBuffer_; }
    const Ref<IndexBuffer>& indexBuffer() const { return indexBuffer_; }
    const MeshBin* bins() const { return bins_.data(); }
    const MeshBin& bin(int32_t i) const { return bins_[static_cast<size_t>(i)]; }
    int32_t binCount() const { return static_cast<int32_t>(bins_.size()); }

private:
    Ref<VertexBuffer> vertexBuffer_;
    Ref<IndexBuffer> indexBuffer_;
    std::vector<MeshBin> bins_;
    std::vector<std::vector<MeshChunk>> binChunks_;
};

} // namespace corvane
