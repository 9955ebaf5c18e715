#pragma once

#include "core/Ref.h"
#include "effects/TubeGeometry.h"
#include "gpu/BufferObject.h"
#include "gpu/Mesh.h"

#include <cstddef>
#include <cstdint>

// Buffers for the geometry the effects generate, and the write-only
// mapping through which they are filled.

namespace orvo {

// A vertex buffer of vertexCount SurfaceVertex records ("POSITION",
// "NORMAL", "TEXCOORD" at 0, 12, 24; stride 32), generated and allocated
// uninitialised with GL_STATIC_DRAW; GL_ARRAY_BUFFER is left unbound.
corvane::Ref<corvane::VertexBuffer> createSurfaceVertexBuffer(size_t vertexCount);

// An index buffer for capacity indices of indexSize (2 or 4) bytes,
// generated and allocated uninitialised with GL_STATIC_DRAW;
// GL_ELEMENT_ARRAY_BUFFER is left unbound.
corvane::Ref<corvane::IndexBuffer> createIndexBuffer(size_t capacity, int32_t indexSize);

// One draw range: first 0, count in both count fields, vertices from 0 to
// end.
corvane::MeshBin drawRange(uint32_t count, uint32_t end, corvane::PrimitiveType primitive);

// Makes range the mesh's first draw range. Meshes rebuilt every frame call
// this per frame, so it rewrites an existing range in place instead of
// handing the mesh a new bin array.
void setDrawRange(corvane::Mesh& mesh, const corvane::MeshBin& range);

// Writes a tube of n rings of r vertices (writeTubeVertices and
// writeTubeIndices, in the index buffer's index size) through write-only
// mappings of the two buffers. False when GL gives no pointer for either.
bool fillTubeBuffers(corvane::VertexBuffer& vertices, corvane::IndexBuffer& indices, CapRecord* capRing,
                     const Vector3* points, int n, const ProfilePoint* profile, const float* u, const float* v,
                     int r);

// Binds a buffer and maps it write-only for the life of the object;
// unmaps and unbinds it at the end. data() is null when GL gave no
// pointer: the caller then skips its write.
class BufferMapping {
public:
    explicit BufferMapping(corvane::BufferObject& buffer);
    ~BufferMapping();
    BufferMapping(const BufferMapping&) = delete;
    BufferMapping& operator=(const BufferMapping&) = delete;

    void* data() const { return data_; }

private:
    corvane::BufferObject& buffer_;
    void* data_;
};

} // namespace orvo
