#include "scene/Drawable.h"

#include <GL/glew.h>

#include <cstdint>

namespace corvane {

namespace {

bool knownPrimitive(uint32_t primitive) { return primitive <= static_cast<uint32_t>(PrimitiveType::Polygon); }

} // namespace

void SubModel::draw(Device& device, float)
{
    if (!device.indexBuffer() || !knownPrimitive(bin_.primitive))
        return;
    const uintptr_t offset = static_cast<uintptr_t>(bin_.first) * static_cast<uintptr_t>(device.indexSize());
    glDrawRangeElements(toGL(static_cast<PrimitiveType>(bin_.primitive)), bin_.minVertex, bin_.maxVertex,
                        static_cast<GLsizei>(bin_.count), device.indexType(), reinterpret_cast<const void*>(offset));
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
