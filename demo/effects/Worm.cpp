/*
 * Draws a worm as a capped tube along a path given by a functor. init sizes two meshes for the
 * longest worm and builds the profile and scratch arrays. Each update samples the path backwards
 * in time from the given time, writes the tube into the other mesh, and sets that mesh's draw
 * range. drawCurrentMesh draws the mesh filled last. A worm that is too short, or buffers that
 * fail to fill, leave the current mesh with an empty range.
 */
#include "effects/Worm.h"

#include "effects/GeometryBuffers.h"

#include <algorithm>

namespace orvo {

using namespace corvane;

bool Worm::init(float maxLength)
{
    maxLength_ = maxLength;
    maxSegments_ = static_cast<int>(static_cast<float>(segmentsPerUnit) * maxLength);
    current_ = 0;
    rings_ = ringVertices;
    const int r = rings_;

    // This is sized above tubeIndexCount(maxSegments_, r). 16-bit indices are used when it fits:
    // with r = 8 and 40 segments it is 8 × 243 + 3 = 1947, so 2 bytes.
    const long long indexCapacity = static_cast<long long>(r) * (maxSegments_ * 6LL + 3) + 3;
    // This equals tubeVertexCount(maxSegments_, r).
    const long long vertexCount = static_cast<long long>(r) * (maxSegments_ + 2LL) + 2;
    const int32_t indexSize = indexCapacity <= 65535 ? 2 : 4;
    for (Ref<Mesh>& mesh : meshes_) {
        Ref<IndexBuffer> indices = createIndexBuffer(static_cast<size_t>(std::max(0LL, indexCapacity)), indexSize);
        Ref<VertexBuffer> vertices = createSurfaceVertexBuffer(static_cast<size_t>(std::max(0LL, vertexCount)));
        Ref<Mesh> made = makeRef<Mesh>();
        made->setVertexBuffer(vertices);
        made->setIndexBuffer(indices);
        made->setBins({drawRange(0, 0, PrimitiveType::Triangles)});
        mesh = made;
    }

    buildSeamedProfile(profile_, shape(), profileScale, r);
    // writeTubeVertices uses the first 2r records, for the first and last ring.
    capRing_.assign(2 * static_cast<size_t>(std::max(r, 0)) + 2, CapRecord());
    points_.assign(static_cast<size_t>(std::max(maxSegments_, 0)), Vector3());
    ringV_.assign(points_.size(), 0.0f);
    ringU_.assign(static_cast<size_t>(std::max(r, 0)), 0.0f);
    return true;
}

void Worm::clearRange()
{
    if (meshes_[current_])
        setDrawRange(*meshes_[current_], drawRange(0, 0, PrimitiveType::Triangles));
}

void Worm::update(float length, float time)
{
    length = std::min(length, maxLength_);
    // For example, segmentsPerUnit 4 and length 2.5 give n = 10 rings. The step is then 0.25, so
    // ring f lies at time − 0.25 f.
    int n = static_cast<int>(static_cast<float>(segmentsPerUnit) * length);
    n = std::min(n, maxSegments_);
    const int r = rings_;
    if (n < 2 || !functor_ || static_cast<int>(profile_.size()) != r || r < 2) {
        clearRange();
        return;
    }
    // -1 & 1 is 1, so the index flips between 0 and 1. The mesh filled here becomes the one
    // drawCurrentMesh draws.
    current_ = (current_ - 1) & 1;
    Mesh& mesh = *meshes_[current_];

    const float step = length / static_cast<float>(n);
    for (int f = 0; f < n; ++f)
        points_[f] = functor_->position(static_cast<float>(double(time) - double(f) * double(step)));
    const float du = uScale / static_cast<float>(r - 1);
    // dv uses maxSegments_ rather than n, so the texture density along the worm does not change as
    // it grows.
    const float dv = vScale / static_cast<float>(maxSegments_ - 1);
    for (int i = 0; i < r; ++i)
        ringU_[i] = static_cast<float>(i) * du;
    for (int f = 0; f < n; ++f)
        ringV_[f] = static_cast<float>(f) * dv;

    if (!fillTubeBuffers(*mesh.vertexBuffer(), *mesh.indexBuffer(), capRing_.data(), points_.data(), n,
                         profile_.data(), ringU_.data(), ringV_.data(), r)) {
        clearRange();
        return;
    }
    setDrawRange(mesh, drawRange(static_cast<uint32_t>(tubeIndexCount(n, r)),
                                 static_cast<uint32_t>(tubeVertexCount(n, r)), PrimitiveType::Triangles));
}

void Worm::drawCurrentMesh(Device& device) const
{
    if (meshes_[current_])
        drawIndexedMesh(device, *meshes_[current_]);
}

void drawIndexedMesh(Device& device, const Mesh& mesh)
{
    // Meshes with no bins, no buffers or an empty first bin are skipped.
    if (mesh.binCount() == 0 || !mesh.vertexBuffer() || !mesh.indexBuffer())
        return;
    const MeshBin& bin = mesh.bin(0);
    if (bin.count == 0)
        return;
    device.bindVertexBuffer(mesh.vertexBuffer());
    device.bindIndexBuffer(mesh.indexBuffer());
    // The offset into the index buffer is in bytes: first × index size.
    glDrawRangeElements(toGL(static_cast<PrimitiveType>(bin.primitive)), bin.minVertex, bin.maxVertex,
                        static_cast<GLsizei>(bin.count), device.indexType(),
                        reinterpret_cast<const void*>(static_cast<uintptr_t>(bin.first) *
                                                      static_cast<uintptr_t>(device.indexSize())));
}

} // namespace orvo
