/*
 * Creates GL vertex and index buffers allocated but unfilled, and sets a mesh's draw range. Tube
 * data is written into the buffers through BufferMapping, an RAII object that binds and maps in
 * its constructor and unmaps and unbinds in its destructor. Each buffer therefore stays bound only
 * while it is written.
 */
#include "effects/GeometryBuffers.h"

namespace orvo {

using namespace corvane;

Ref<VertexBuffer> createSurfaceVertexBuffer(size_t vertexCount)
{
    Ref<VertexBuffer> buffer = makeRef<VertexBuffer>();
    buffer->setStride(sizeof(SurfaceVertex));
    buffer->addAttribute(VertexSemantic::Position, 0, 3);
    // Offset 12 follows the three position floats; 24 follows three more for the normal.
    buffer->addAttribute(VertexSemantic::Normal, 12, 3);
    buffer->addAttribute(VertexSemantic::TexCoord, 24, 2);
    buffer->generate();
    buffer->bind();
    // A null data pointer allocates the storage without filling it.
    buffer->setData(BufferUsage::StaticDraw, vertexCount * sizeof(SurfaceVertex), nullptr);
    buffer->unbind();
    return buffer;
}

Ref<IndexBuffer> createIndexBuffer(size_t capacity, int32_t indexSize)
{
    Ref<IndexBuffer> buffer = makeRef<IndexBuffer>();
    buffer->setIndexSize(indexSize);
    buffer->generate();
    buffer->bind();
    buffer->setData(BufferUsage::StaticDraw, capacity * static_cast<size_t>(indexSize), nullptr);
    buffer->unbind();
    return buffer;
}

MeshBin drawRange(uint32_t count, uint32_t end, PrimitiveType primitive)
{
    return MeshBin{0, count, count, 0, end, static_cast<uint32_t>(primitive)};
}

void setDrawRange(Mesh& mesh, const MeshBin& range)
{
    // A mesh with no bins gets a one-element array; afterwards bin 0 is overwritten in place.
    if (mesh.binCount() == 0) {
        mesh.setBins({range});
        return;
    }
    mesh.setBin(0, range);
}

bool fillTubeBuffers(VertexBuffer& vertices, IndexBuffer& indices, CapRecord* capRing, const Vector3* points,
                     int n, const ProfilePoint* profile, const float* u, const float* v, int r)
{
    {
        BufferMapping mapping(vertices);
        if (!mapping.data())
            return false;
        writeTubeVertices(static_cast<SurfaceVertex*>(mapping.data()), capRing, points, n, profile, u, v, r);
    }
    BufferMapping mapping(indices);
    if (!mapping.data())
        return false;
    // A 2-byte index size writes 16-bit indices; any other size writes 32-bit ones.
    if (indices.indexSize() == 2)
        writeTubeIndices(static_cast<uint16_t*>(mapping.data()), n, r);
    else
        writeTubeIndices(static_cast<uint32_t*>(mapping.data()), n, r);
    return true;
}

BufferMapping::BufferMapping(BufferObject& buffer) : buffer_(buffer)
{
    buffer_.bind();
    data_ = buffer_.map();
}

BufferMapping::~BufferMapping()
{
    // Unmap only what was mapped, but always unbind, since the constructor always binds.
    if (data_)
        buffer_.unmap();
    buffer_.unbind();
}

} // namespace orvo
