/*
 * Draws single mesh bins straight through GL and defines the two drawables that carry per-frame
 * state into a shader: a pipe's moving bulge and the hand's fading alpha. Each drawable computes
 * its uniform values in update and only uploads and draws in draw, so update must run first in a
 * frame. drawBin expects bindMesh to have bound the mesh's buffers on the device.
 */
#include "scenes/maskiner/MaskinerDrawables.h"

#include "effects/Worm.h"
#include "noise/Perlin.h"
#include "renderer/Uniforms.h"

#include <GL/glew.h>

#include <cstdint>

namespace orvo::maskiner {

using namespace corvane;

void drawBin(Device& device, const MeshBin& bin)
{
    // With no bound index buffer or an empty bin nothing is drawn.
    if (!device.indexBuffer() || bin.count == 0)
        return;
    // The bin's first index becomes a byte offset into the bound index buffer: first 300 with
    // 2-byte indices gives 600.
    const uintptr_t offset = static_cast<uintptr_t>(bin.first) * static_cast<uintptr_t>(device.indexSize());
    // The min and max vertex tell GL the range of vertices the bin's indices can reach.
    glDrawRangeElements(toGL(static_cast<PrimitiveType>(bin.primitive)), bin.minVertex, bin.maxVertex,
                        static_cast<GLsizei>(bin.count), device.indexType(), reinterpret_cast<const void*>(offset));
}

void bindMesh(Device& device, const Mesh& mesh)
{
    device.bindVertexBuffer(mesh.vertexBuffer());
    device.bindIndexBuffer(mesh.indexBuffer());
}

MaskinerPipeModel::MaskinerPipeModel(const Ref<Mesh>& mesh, const Ref<Program>& program, EnvelopePath path,
                                     const Ref<Envelope>& flow, float size)
    : mesh_(mesh), program_(program), path_(std::move(path)), flow_(flow)
{
    // Only the bulge's size is set here; its position follows in update.
    bulge_[3] = size;
}

void MaskinerPipeModel::update(float time)
{
    // Without a flow the bulge sits at the path's point for 0.
    const Vector3 p = path_.at(flow_ ? flow_->evaluate(time) : 0.0f);
    bulge_[0] = p.x;
    bulge_[1] = p.y;
    bulge_[2] = p.z;
}

void MaskinerPipeModel::draw(Device& device, float)
{
    if (!mesh_)
        return;
    setUniform4fv(program_.get(), "Bulge", 1, bulge_);
    drawIndexedMesh(device, *mesh_);
}

MaskinerHandModel::MaskinerHandModel(const Ref<Mesh>& mesh, const Ref<Program>& program,
                                     const Ref<Envelope>& handAlpha)
    : mesh_(mesh), program_(program), handAlpha_(handAlpha)
{
}

void MaskinerHandModel::update(float time)
{
    const float a = handAlpha_ ? handAlpha_->evaluate(time) : 0.0f;
    // Squaring makes the hand fade in slowly: a brightness of 0.5 gives 0.25, plus a 0.01-scaled
    // noise flicker.
    alpha_ = a * a + 0.01f * Perlin::instance().noise1(time);
}

void MaskinerHandModel::draw(Device& device, float)
{
    // A mesh without bin 10 draws nothing.
    if (!mesh_ || mesh_->binCount() <= kBin)
        return;
    RasterState twoSided;
    twoSided.cullEnabled = false;
    device.applyRasterState(twoSided);
    setUniform1f(program_.get(), "Alpha", alpha_);
    bindMesh(device, *mesh_);
    drawBin(device, mesh_->bin(kBin));
    // Culling is restored after the two-sided hand.
    device.applyRasterState(RasterState());
}

} // namespace orvo::maskiner
