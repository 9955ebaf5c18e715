/*
 * Maps the engine's enums to GL constants through tables indexed by enum value, so each table must
 * list its entries in the enum's declaration order. It also implements BufferObject's GL calls.
 * bind() records the target's previous binding so that unbind() can restore it, and write mappings
 * report to StreamClock on the way in and out.
 */
#include "gpu/BufferObject.h"

#include "gpu/GL11.h"
#include "gpu/StreamClock.h"

namespace corvane {

namespace {

// The glGetIntegerv name of the buffer bound to a kind's target.
GLenum bindingQuery(BufferKind kind)
{
    // One entry per BufferKind in declaration order, matching the table in toGL(BufferKind).
    static constexpr GLenum table[] = {
        GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_PIXEL_PACK_BUFFER_BINDING,
        GL_PIXEL_UNPACK_BUFFER_BINDING,
    };
    return table[static_cast<int32_t>(kind)];
}

} // namespace

GLenum toGL(BufferKind kind)
{
    static constexpr GLenum table[] = {
        GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER,
    };
    return table[static_cast<int32_t>(kind)];
}

GLenum toGL(BufferUsage usage)
{
    static constexpr GLenum table[] = {
        GL_STREAM_DRAW,  GL_STREAM_READ,  GL_STREAM_COPY,  GL_STATIC_DRAW, GL_STATIC_READ,
        GL_STATIC_COPY,  GL_DYNAMIC_DRAW, GL_DYNAMIC_READ, GL_DYNAMIC_COPY,
    };
    return table[static_cast<int32_t>(usage)];
}

GLenum toGL(PrimitiveType primitive)
{
    static constexpr GLenum table[] = {
        GL_POINTS,         GL_LINES,        GL_LINE_LOOP, GL_LINE_STRIP, GL_TRIANGLES,
        GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,     GL_QUAD_STRIP, GL_POLYGON,
    };
    return table[static_cast<int32_t>(primitive)];
}

const char* semanticName(VertexSemantic semantic)
{
    static constexpr const char* table[] = {
        "POSITION", "NORMAL", "COLOR", "TANGENT", "TEXCOORD", "UNKNOWN",
    };
    return table[static_cast<int32_t>(semantic)];
}

BufferObject::~BufferObject()
{
    // A buffer that was never generated keeps name 0 and makes no GL call here.
    if (name_ != 0) {
        glDeleteBuffers(1, &name_);
        name_ = 0;
    }
}

bool BufferObject::generate()
{
    // Refusing a second call keeps the existing GL name from being overwritten and never deleted.
    if (name_ != 0)
        return false;
    glGenBuffers(1, &name_);
    return true;
}

bool BufferObject::bind()
{
    // Calling bind() twice before unbind() records this buffer itself as the previous binding.
    gl11.glGetIntegerv(bindingQuery(kind_), &previousBinding_);
    glBindBuffer(target(), name_);
    return true;
}

void BufferObject::unbind()
{
    glBindBuffer(target(), static_cast<GLuint>(previousBinding_));
    // Clearing the value means a second unbind() binds 0.
    previousBinding_ = 0;
}

bool BufferObject::setData(BufferUsage usage, size_t size, const void* data)
{
    usage_ = usage;
    glBufferData(target(), static_cast<GLsizeiptr>(size), data, toGL(usage));
    return true;
}

void* BufferObject::map()
{
    // Each mapping() is paired with exactly one unmapped(): here when the map fails, otherwise in
    // unmap().
    StreamClock::mapping();
    void* data = glMapBuffer(target(), GL_WRITE_ONLY);
    if (!data)
        StreamClock::unmapped();
    return data;
}

const void* BufferObject::mapForReading()
{
    return glMapBuffer(target(), GL_READ_ONLY);
}

bool BufferObject::unmap()
{
    // GL's verdict is read first, and StreamClock is told even when the contents were lost.
    const bool kept = glUnmapBuffer(target()) == GL_TRUE;
    StreamClock::unmapped();
    return kept;
}

bool VertexBuffer::addAttribute(VertexSemantic semantic, int32_t offset, int32_t componentCount,
                                GLenum componentType)
{
    // An offset equal to the stride passes; componentCount and componentType are stored unchecked.
    if (attributeCount_ >= MaxAttributes || offset < 0 || offset > stride_)
        return false;
    attributes_[attributeCount_++] = {semantic, offset, componentCount, componentType};
    return true;
}

} // namespace corvane
