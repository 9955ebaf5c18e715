/*
 * Draws the bins of meshes: SubModel issues indexed draws of one bin, optionally only the chunks
 * whose boxes the view may show, and SimpleModel draws every bin of a mesh straight from its
 * vertex buffer.
 */
#include "scene/Drawable.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>

namespace corvane {

namespace {

bool knownPrimitive(uint32_t primitive) { return primitive <= static_cast<uint32_t>(PrimitiveType::Polygon); }

} // namespace

void SubModel::cullByChunks(const Ref<Mesh>& mesh, int32_t binIndex, float margin)
{
    chunkMesh_.reset();
    chunkBin_ = -1;
    if (!mesh)
        return;
    const std::vector<MeshChunk>& chunks = mesh->binChunks(binIndex);
    // Chunk culling is kept only when the chunks lie within this bin; the ends are summed in 64
    // bits so first + count cannot wrap. Otherwise chunkMesh_ stays empty and draw() draws the
    // whole bin.
    if (chunks.empty() || chunks.front().first < bin_.first ||
        static_cast<uint64_t>(chunks.back().first) + chunks.back().count >
            static_cast<uint64_t>(bin_.first) + bin_.count)
        return;
    chunkMesh_ = mesh;
    chunkBin_ = binIndex;
    chunkMargin_ = margin;
}

void SubModel::drawRange(Device& device, uint32_t first, uint32_t count, uint32_t minVertex,
                         uint32_t maxVertex) const
{
    // Byte offset into the bound index buffer, passed as a pointer as GL expects; e.g. first 300
    // with 2-byte indices gives 600.
    const uintptr_t offset = static_cast<uintptr_t>(first) * static_cast<uintptr_t>(device.indexSize());
    glDrawRangeElements(toGL(static_cast<PrimitiveType>(bin_.primitive)), minVertex, maxVertex,
                        static_cast<GLsizei>(count), device.indexType(), reinterpret_cast<const void*>(offset));
}

void SubModel::draw(Device& device, float)
{
    if (!device.indexBuffer() || !knownPrimitive(bin_.primitive))
        return;
    if (!chunkMesh_ || !chunkCulling_) {
        drawRange(device, bin_.first, bin_.count, bin_.minVertex, bin_.maxVertex);
        return;
    }
    // Neighbouring runs in view go out as one draw, with the vertex range
    // they use: GL may shade every vertex of the range it is given.
    const ViewFrustum view(device.projectionMatrix() * device.modelViewMatrix());
    uint32_t first = 0, count = 0, minVertex = 0, maxVertex = 0;
    for (const MeshChunk& chunk : chunkMesh_->binChunks(chunkBin_)) {
        if (!view.mayShow(chunk.lo, chunk.hi, chunkMargin_))
            continue;
        // A visible chunk starting where the pending run ends joins it; e.g. chunks at 0 and 768,
        // each of 768 indices, become one draw of 1536.
        if (count > 0 && first + count == chunk.first) {
            count += chunk.count;
            minVertex = std::min(minVertex, chunk.minVertex);
            maxVertex = std::max(maxVertex, chunk.maxVertex);
            continue;
        }
        // A gap flushes the pending run before the next one starts.
        if (count > 0)
            drawRange(device, first, count, minVertex, maxVertex);
        first = chunk.first;
        count = chunk.count;
        minVertex = chunk.minVertex;
        maxVertex = chunk.maxVertex;
    }
    // Flushes the last pending run, if any chunk was visible.
    if (count > 0)
        drawRange(device, first, count, minVertex, maxVertex);
}

void SimpleModel::draw(Device& device, float)
{
    if (!mesh_ || !mesh_->vertexBuffer())
        return;
    device.bindVertexBuffer(mesh_->vertexBuffer());
    for (int32_t i = 0; i < mesh_->binCount(); ++i) {
        const MeshBin& bin = mesh_->bin(i);
        if (!knownPrimitive(bin.primitive))
            continue;
        // No index buffer is used here, so bin.first and bin.count are taken as vertices.
        glDrawArrays(toGL(static_cast<PrimitiveType>(bin.primitive)), static_cast<GLint>(bin.first),
                     static_cast<GLsizei>(bin.count));
    }
}

} // namespace corvane
