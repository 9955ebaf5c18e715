#pragma once

#include "core/Object.h"

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>

namespace corvane {

enum class BufferKind : int32_t { Vertex, Index, PixelPack, PixelUnpack };

enum class BufferUsage : int32_t {
    StreamDraw,
    StreamRead,
    StreamCopy,
    StaticDraw,
    StaticRead,
    StaticCopy,
    DynamicDraw,
    DynamicRead,
    DynamicCopy,
};

// What a vertex attribute holds. Shaders name their vertex attributes
// exactly like the semantics ("POSITION", "NORMAL", ...).
enum class VertexSemantic : int32_t { Position, Normal, Color, Tangent, TexCoord, Unknown };

enum class PrimitiveType : int32_t {
    Points,
    Lines,
    LineLoop,
    LineStrip,
    Triangles,
    TriangleStrip,
    TriangleFan,
    Quads,
    QuadStrip,
    Polygon,
};

GLenum toGL(BufferKind kind);
GLenum toGL(BufferUsage usage);
GLenum toGL(PrimitiveType primitive);
const char* semanticName(VertexSemantic semantic);

// A GL buffer object on the target of its kind.
class BufferObject : public Object {
public:
    ~BufferObject() override;
    BufferObject(const BufferObject&) = delete;
    BufferObject& operator=(const BufferObject&) = delete;

    // Creates the GL buffer; refuses (false) when it exists already.
    bool generate();
    // Binds the buffer on its target for filling or mapping outside the
    // Device, remembering what the target had bound.
    bool bind();
    // Puts back the buffer that bind() found on the target, so that filling
    // a buffer never unbinds what the Device bound for drawing.
    void unbind();
    // Stores the usage and replaces the contents; the buffer must be bound.
    // With no data the storage is allocated (or orphaned) uninitialised.
    bool setData(BufferUsage usage, size_t size, const void* data);
    // Maps the bound buffer for writing: the caller writes the whole range
    // it means to draw and unmaps before drawing. Null on failure.
    void* map();
    // Maps the bound buffer for reading what GL wrote into it (a pixel
    // pack buffer after glReadPixels); waits for that write. Null on failure.
    const void* mapForReading();
    // Ends the mapping; false when GL reports the contents were lost and
    // must be written again.
    bool unmap();

    BufferKind kind() const { return kind_; }
    GLenum target() const { return toGL(kind_); }
    BufferUsage usage() const { return usage_; }
    GLuint name() const { return name_; }

protected:
    explicit BufferObject(BufferKind kind) : kind_(kind) {}

private:
    BufferKind kind_;
    BufferUsage usage_ = BufferUsage::StaticDraw;
    GLuint name_ = 0;
    GLint previousBinding_ = 0;
};

// Where one semantic lives in an interleaved vertex. Without a component
// type, binding takes count and type from the shader's attribute and the
// component count is the producer's note. With one (GL_FLOAT,
// GL_UNSIGNED_BYTE, ...), GL reads exactly componentCount components of that
// type, whatever the shader declares; integer types are normalised to [0, 1]
// (or [-1, 1] when signed), so four colour bytes reach a vec4 as 0..1.
struct VertexAttribute {
    VertexSemantic semantic = VertexSemantic::Unknown;
    int32_t offset = 0;
    int32_t componentCount = 0;
    GLenum componentType = 0; // 0: the shader's type and count
};

class VertexBuffer : public BufferObject {
public:
    static constexpr int32_t MaxAttributes = 5;

    VertexBuffer() : BufferObject(BufferKind::Vertex) {}

    void setStride(int32_t bytes) { stride_ = bytes; }
    // Appends a record; refuses (false) a sixth record and offsets below 0
    // or beyond the stride. Set the stride first. A componentType fixes
    // what GL reads for the record (see VertexAttribute).
    bool addAttribute(VertexSemantic semantic, int32_t offset, int32_t componentCount,
                      GLenum componentType = 0);

    const VertexAttribute& attribute(int32_t i) const { return attributes_[i]; }
    const VertexAttribute* attributes() const { return attributes_; }
    int32_t attributeCount() const { return attributeCount_; }
    int32_t stride() const { return stride_; }

private:
    VertexAttribute attributes_[MaxAttributes];
    int32_t attributeCount_ = 0;
    int32_t stride_ = 0;
};

// A buffer that glReadPixels fills while it is bound: the read returns at
// once and the pixels are mapped later, when GL has written them.
class PixelPackBuffer : public BufferObject {
public:
    PixelPackBuffer() : BufferObject(BufferKind::PixelPack) {}
};

class IndexBuffer : public BufferObject {
public:
    IndexBuffer() : BufferObject(BufferKind::Index) {}

    // Bytes per index: 2, or 4 (any other value is drawn as 4).
    void setIndexSize(int32_t bytes) { indexSize_ = bytes; }
    int32_t indexSize() const { return indexSize_; }

private:
    int32_t indexSize_ = 2;
};

} // namespace corvane
