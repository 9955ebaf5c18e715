#pragma once

#include "core/Ref.h"
#include "gpu/Device.h"
#include "gpu/Mesh.h"
#include "scene/Node.h"

namespace corvane {

// A node that draws. The render walk loads its model-view matrix (view ×
// world) and then calls draw; its children are walked afterwards.
class Drawable : public Node {
public:
    virtual void draw(Device& device, float time) = 0;

protected:
    Drawable() : Node(NodeKind::Drawable) {}
};

// One bin of a mesh whose buffers an enclosing Model has bound, drawn as
// indexed primitives.
class SubModel : public Drawable {
public:
    explicit SubModel(const MeshBin& bin) : bin_(bin) {}

    // Draws nothing when no index buffer is bound (no enclosing Model) or
    // the bin names no primitive type.
    void draw(Device& device, float time) override;

    const MeshBin& bin() const { return bin_; }

    // Draws only the runs of the bin (mesh's chunks of bin index binIndex)
    // whose boxes, grown by margin, reach into the view of the loaded
    // projection and model-view matrices. Only for geometry that the
    // programs leave in place, or move by at most margin. Ignored when the
    // mesh has no chunks for that bin or they do not lie inside this
    // node's bin.
    void cullByChunks(const Ref<Mesh>& mesh, int32_t binIndex, float margin = 0.0f);
    // Off: every SubModel draws its bin whole, to compare pictures and
    // timings with and without the culling. On by default.
    static void setChunkCulling(bool on) { chunkCulling_ = on; }
    static bool chunkCulling() { return chunkCulling_; }

private:
    void drawRange(Device& device, uint32_t first, uint32_t count, uint32_t minVertex, uint32_t maxVertex) const;

    MeshBin bin_;
    Ref<Mesh> chunkMesh_;
    int32_t chunkBin_ = -1;
    float chunkMargin_ = 0.0f;
    static inline bool chunkCulling_ = true;
};

// A mesh without indices: binds its vertex buffer and draws every bin as
// an array range.
class SimpleModel : public Drawable {
public:
    SimpleModel() = default;
    explicit SimpleModel(const Ref<Mesh>& mesh) : mesh_(mesh) {}

    // Draws nothing without a mesh or a vertex buffer.
    void draw(Device& device, float time) override;

    const Ref<Mesh>& mesh() const { return mesh_; }
    void setMesh(const Ref<Mesh>& mesh) { mesh_ = mesh; }

private:
    Ref<Mesh> mesh_;
};

} // namespace corvane
