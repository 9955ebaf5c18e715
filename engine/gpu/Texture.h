#pragma once

#include "core/Object.h"

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>

namespace corvane {

enum class TextureKind : int32_t { Texture1D, Texture2D, Texture3D, TextureCube, RenderBuffer };

enum class TextureFormat : int32_t {
    Red,
    Green,
    Blue,
    Alpha,
    Luminance,
    Intensity,
    LuminanceAlpha,
    RGB,
    RGBA,
    Depth16,
    Depth24,
    Depth32,
    Depth24Stencil8,
    Luminance16F,
    Luminance32F,
    Depth32F,
    RGBA16F,
    RGBA32F,
    Depth32FStencil8,
    DXT1,
    DXT3,
    DXT5,
    None,
};

enum class TextureFilter : int32_t {
    Nearest,
    Linear,
    NearestMipmapNearest,
    LinearMipmapNearest,
    NearestMipmapLinear,
    LinearMipmapLinear,
};

enum class TextureWrap : int32_t {
    Repeat,
    Clamp,
    ClampToBorder,
    ClampToEdge,
    MirrorClamp,
    MirrorClampToEdge,
};

// The engine's order of cube faces (allocation and framebuffer attachment).
// Compressed cube data comes in the DDS order instead: +X, −X, +Y, −Y, +Z, −Z.
enum class CubeFace : int32_t { PositiveX, PositiveY, PositiveZ, NegativeX, NegativeY, NegativeZ };

// The three values glTexImage takes for a format; 0 where there is none.
struct TextureFormatInfo {
    GLenum internalFormat;
    GLenum pixelFormat;
    GLenum pixelType;
};

GLenum toGL(TextureKind kind);
GLenum toGL(TextureFilter filter);
GLenum toGL(TextureWrap wrap);
GLenum toGL(CubeFace face);
const TextureFormatInfo& formatInfo(TextureFormat format);
// Compressed formats and None: no uncompressed storage is allocated for them.
inline bool isCompressedOrNone(TextureFormat f) { return f >= TextureFormat::DXT1; }
// Bytes of levelCount S3TC levels of a width × height image stored back to
// back (a count of 0 counts as 1): what uploadCompressed consumes for one
// image or cube face. format must be DXT1, DXT3 or DXT5.
uint64_t compressedChainSize(TextureFormat format, int32_t width, int32_t height,
                             int32_t levelCount);

// Sampler state of a texture object.
struct SamplerParams {
    TextureFilter magFilter = TextureFilter::Linear;
    TextureFilter minFilter = TextureFilter::NearestMipmapLinear;
    TextureWrap wrapS = TextureWrap::Repeat;
    TextureWrap wrapT = TextureWrap::Repeat;
    TextureWrap wrapR = TextureWrap::Repeat;
    bool compare = false; // depth compare mode
};

// A GL texture object (or render buffer) of one kind. It mirrors the sampler
// state of its GL object, starting from the state of a fresh object, so that
// setSamplerParams can skip redundant glTexParameteri calls.
class Texture : public Object {
public:
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // glEnable and glBindTexture of the texture's target on the active unit,
    // for creating or editing the texture outside the Device. Remembers what
    // the unit had bound on that target and whether the target was enabled.
    void bind();
    // Puts back the binding and the enable state that bind() found, so that
    // editing a texture never changes what a sampler set bound on the unit.
    void unbind();

    // Brings the GL object, which must be bound on the active unit, in line
    // with the record: filters and wraps only where they differ from the
    // mirror, the compare mode always.
    void setSamplerParams(const SamplerParams& params);
    const SamplerParams& samplerParams() const { return sampler_; }

    TextureKind kind() const { return kind_; }
    GLenum target() const { return toGL(kind_); }
    TextureFormat format() const { return format_; }
    // Texture name, or render buffer name for a RenderBuffer; 0 before create.
    GLuint name() const { return name_; }

protected:
    explicit Texture(TextureKind kind) : kind_(kind) {}

    // Generates the name, binds it, sets the creation sampler state and
    // leaves the texture bound.
    void beginCreate(TextureFormat format, const SamplerParams& params);
    // Sampler state a new texture gets: minification without mipmaps.
    SamplerParams creationParams() const;
    // Unbinds after creation.
    void endCreate() { unbind(); }

    SamplerParams sampler_;
    TextureKind kind_;
    GLint previousBinding_ = 0;
    bool previousEnabled_ = false;
    TextureFormat format_ = TextureFormat::None;
    GLuint name_ = 0;
};

class Texture1D : public Texture {
public:
    Texture1D() : Texture(TextureKind::Texture1D) {}

    // Creates the GL object and allocates level 0. Always succeeds.
    bool create(int32_t width, TextureFormat format);
    // Uploads level 0 from tightly packed rows. The texture must be bound.
    void upload(const void* pixels);

    int32_t width() const { return width_; }

private:
    int32_t width_ = 0;
};

class Texture2D : public Texture {
public:
    Texture2D() : Texture(TextureKind::Texture2D) {}

    // Creates the GL object and allocates level 0 unless the format is
    // compressed. Depth formats 16, 24, 32 and 24+8 get depth compare on.
    bool create(int32_t width, int32_t height, TextureFormat format);
    // Uploads level 0 from tightly packed rows. The texture must be bound.
    void upload(const void* pixels);
    // Uploads levelCount S3TC levels stored back to back in the size bytes
    // at data (a count of 0 counts as 1). A level that would read past the
    // end is not uploaded, nor are the ones after it. The texture must be
    // bound. Returns the number of bytes consumed.
    size_t uploadCompressed(int32_t levelCount, const void* data, size_t size);
    // Rebuilds the mipmap chain from level 0; leaves the target unbound.
    void generateMipmaps();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
};

class TextureCube : public Texture {
public:
    TextureCube() : Texture(TextureKind::TextureCube) {}

    // Creates the GL object, wrapping clamped to the edge, and allocates
    // level 0 of all six faces unless the format is compressed.
    bool create(int32_t width, int32_t height, TextureFormat format);
    // Uploads faces in DDS order (+X, −X, +Y, −Y, +Z, −Z): bit i of faceMask
    // set takes levelCount compressed levels of face i from the size bytes at
    // data, as Texture2D does; clear allocates the face's levels empty (RGBA).
    // The texture must be bound. Returns the number of bytes consumed.
    size_t uploadCompressed(uint32_t faceMask, int32_t levelCount, const void* data, size_t size);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// A 24-bit depth render buffer, attachable to a Framebuffer like a texture.
class RenderBuffer : public Texture {
public:
    RenderBuffer() : Texture(TextureKind::RenderBuffer) {}

    bool create(int32_t width, int32_t height);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
};

} // namespace corvane
