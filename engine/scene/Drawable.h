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

private:
    MeshBin bin_;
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
