#include "scene/Drawable.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>

namespace corvane {

namespace {

bool knownPrimitive(uint32_t primitive) { return primitive <= static_cast<uint32_t>(PrimitiveType::Polygon); }

// A run to draw and how near the viewer it lies.
struct RunInView {
    float distance;
    uint32_t run;
};

// Shared by every SubModel: made once, with room for the most runs a bin
// may have to be ordered, so that ordering allocates nothing.
std::vector<RunInView>& runScratch()
{
    static std::vector<RunInView> runs = [] {
        std::vector<RunInView> v;
        v.reserve(SubModel::kMaxOrderedRuns);
        return v;
    }();
    return runs;
}

} // namespace

bool SubModel::runsInsideBin(const std::vector<MeshChunk>& runs) const
{
    return !runs.empty() && runs.front().first >= bin_.first &&
           static_cast<uint64_t>(runs.back().first) + runs.back().count <=
               static_cast<uint64_t>(bin_.first) + bin_.count;
}

void SubModel::cullByChunks(const Ref<Mesh>& mesh, int32_t binIndex, float margin)
{
    chunkMesh_.reset();
    chunkBin_ = -1;
    if (!mesh || !runsInsideBin(mesh->binChunks(binIndex)))
        return;
    chunkMesh_ = mesh;
    chunkBin_ = binIndex;
    chunkMargin_ = margin;
}

void SubModel::drawRange(Device& device, uint32_t first, uint32_t count, uint32_t minVertex,
                         uint32_t maxVertex) const
{
    const uintptr_t offset = static_cast<uintptr_t>(first) * static_cast<uintptr_t>(device.indexSize());
    glDrawRangeElements(toGL(static_cast<PrimitiveType>(bin_.primitive)), minVertex, maxVertex,
                        static_cast<GLsizei>(count), device.indexType(), reinterpret_cast<const void*>(offset));
}

const std::vector<MeshChunk>* SubModel::runsOfBoundMesh(const Device& device)
{
    const Mesh* mesh = device.mesh().get();
    if (!mesh)
        return nullptr;
    if (mesh != boundMesh_) {
        boundMesh_ = mesh;
        boundBin_ = -1;
        for (int32_t i = 0; i < mesh->binCount() && boundBin_ < 0; ++i) {
            const MeshBin& b = mesh->bin(i);
            if (b.first == bin_.first && b.count == bin_.count && b.primitive == bin_.primitive &&
                runsInsideBin(mesh->binChunks(i)))
                boundBin_ = i;
        }
    }
    return boundBin_ >= 0 ? &mesh->binChunks(boundBin_) : nullptr;
}

void SubModel::draw(Device& device, float)
{
    if (!device.indexBuffer() || !knownPrimitive(bin_.primitive))
        return;
    if (!chunkCulling_) {
        drawRange(device, bin_.first, bin_.count, bin_.minVertex, bin_.maxVertex);
        return;
    }
    const DepthStencilState& depth = device.depthStencilState();
    const bool opaque = !device.blendState().enabled && depth.depthTest && depth.depthWrite;
    const std::vector<MeshChunk>* runs = chunkMesh_ ? &chunkMesh_->binChunks(chunkBin_) : runsOfBoundMesh(device);
    if (!runs) {
        drawRange(device, bin_.first, bin_.count, bin_.minVertex, bin_.maxVertex);
        return;
    }
    const ViewFrustum view(device.projectionMatrix() * device.modelViewMatrix());
    if (opaque && runs->size() <= kMaxOrderedRuns)
        drawNearestFirst(device, *runs, view, static_cast<bool>(chunkMesh_));
    else if (chunkMesh_)
        drawInBinOrder(device, view);
    else
        drawRange(device, bin_.first, bin_.count, bin_.minVertex, bin_.maxVertex);
}

void SubModel::drawInBinOrder(Device& device, const ViewFrustum& view) const
{
    // Neighbouring runs in view go out as one draw, with the vertex range
    // they use: GL may shade every vertex of the range it is given.
    uint32_t first = 0, count = 0, minVertex = 0, maxVertex = 0;
    for (const MeshChunk& chunk : chunkMesh_->binChunks(chunkBin_)) {
        if (!view.mayShow(chunk.lo, chunk.hi, chunkMargin_))
            continue;
        if (count > 0 && first + count == chunk.first) {
            count += chunk.count;
            minVertex = std::min(minVertex, chunk.minVertex);
            maxVertex = std::max(maxVertex, chunk.maxVertex);
            continue;
        }
        if (count > 0)
            drawRange(device, first, count, minVertex, maxVertex);
        first = chunk.first;
        count = chunk.count;
        minVertex = chunk.minVertex;
        maxVertex = chunk.maxVertex;
    }
    if (count > 0)
        drawRange(device, first, count, minVertex, maxVertex);
}

void SubModel::drawNearestFirst(Device& device, const std::vector<MeshChunk>& runs, const ViewFrustum& view,
                                bool cull) const
{
    std::vector<RunInView>& order = runScratch();
    order.clear();
    for (uint32_t i = 0; i < runs.size(); ++i)
        if (!cull || view.mayShow(runs[i].lo, runs[i].hi, chunkMargin_))
            order.push_back({view.nearDistance(runs[i].lo, runs[i].hi), i});
    std::sort(order.begin(), order.end(), [](const RunInView& a, const RunInView& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.run < b.run);
    });
    // Runs that follow each other in the bin as well go out as one draw.
    for (size_t k = 0; k < order.size();) {
        const MeshChunk& start = runs[order[k].run];
        uint32_t count = start.count, minVertex = start.minVertex, maxVertex = start.maxVertex;
        size_t next = k + 1;
        for (; next < order.size() && order[next].run == order[next - 1].run + 1; ++next) {
            const MeshChunk& run = runs[order[next].run];
            count += run.count;
            minVertex = std::min(minVertex, run.minVertex);
            maxVertex = std::max(maxVertex, run.maxVertex);
        }
        drawRange(device, start.first, count, minVertex, maxVertex);
        k = next;
    }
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
        glDrawArrays(toGL(static_cast<PrimitiveType>(bin.primitive)), static_cast<GLint>(bin.first),
                     static_cast<GLsizei>(bin.count));
    }
}

} // namespace corvane
