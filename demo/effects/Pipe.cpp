/*
 * Samples a path into ring centres with texture coordinates and fills static tube buffers through
 * the shared tube builder. It then wraps those buffers in one indexed triangle mesh.
 */
#include "effects/Pipe.h"

#include "effects/GeometryBuffers.h"

namespace orvo {

using namespace corvane;

Ref<Mesh> Pipe::build(PipeFunctor& functor, float startTime, float endTime)
{
    const float span = endTime - startTime;
    // Truncated: 16 rings a unit over a span of 2.5 gives 40 rings.
    const int n = static_cast<int>(static_cast<float>(segmentsPerUnit) * span);
    const int r = ringVertices;
    if (n < 2 || r < 2)
        return nullptr;

    const size_t vertexCount = static_cast<size_t>(tubeVertexCount(n, r));
    const size_t indexCapacity = static_cast<size_t>(r) * (static_cast<size_t>(n) * 6 + 3) + 3;
    // Example: 8 ring vertices and 40 rings need 8*243+3 = 1947 indices, so 2-byte indices are
    // used.
    const int32_t indexSize = indexCapacity < 65536 ? 2 : 4;
    Ref<IndexBuffer> indexBuffer = createIndexBuffer(indexCapacity, indexSize);
    Ref<VertexBuffer> vertexBuffer = createSurfaceVertexBuffer(vertexCount);

    buildClosedProfile(profile_, shape(), profileScale, r);
    capRing_.assign(2 * static_cast<size_t>(r) + 2, CapRecord());

    const float step = span / static_cast<float>(n);
    std::vector<Vector3> points(static_cast<size_t>(n));
    // Ring f sits at startTime + f*step, computed in double; the last ring is one step short of
    // endTime.
    for (int f = 0; f < n; ++f)
        points[f] = functor.position(static_cast<float>(double(f) * double(step) + double(startTime)));
    std::vector<float> u(static_cast<size_t>(r)), v(static_cast<size_t>(n));
    // u runs from 0 on the first ring vertex to uScale on the last; v does the same across the
    // rings, from 0 to vScale.
    for (int i = 0; i < r; ++i)
        u[i] = static_cast<float>(i) * uScale / static_cast<float>(r - 1);
    for (int f = 0; f < n; ++f)
        v[f] = static_cast<float>(f) * vScale / static_cast<float>(n - 1);

    if (!fillTubeBuffers(*vertexBuffer, *indexBuffer, capRing_.data(), points.data(), n, profile_.data(), u.data(),
                         v.data(), r))
        return nullptr;

    Ref<Mesh> mesh = makeRef<Mesh>();
    mesh->setVertexBuffer(vertexBuffer);
    mesh->setIndexBuffer(indexBuffer);
    mesh->setBins({drawRange(static_cast<uint32_t>(tubeIndexCount(n, r)), static_cast<uint32_t>(vertexCount),
                             PrimitiveType::Triangles)});
    return mesh;
}

} // namespace orvo
