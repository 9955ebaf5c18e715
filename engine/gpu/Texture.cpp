/*
 * Translates the engine's texture enums to GL through tables indexed by enum value, and creates,
 * uploads and configures GL texture objects. Creation runs beginCreate, which generates the name,
 * binds it and applies the sampler state. It then allocates level 0 and calls endCreate, whose
 * unbind puts back whatever the unit had bound. bind and unbind keep the earlier binding and
 * enable state in members, so each bind must be followed by its unbind before the next bind.
 * Compressed S3TC chains are walked level by level with forEachLevel and compressedLevelSize, and
 * the number of bytes consumed is returned to the caller.
 */
#include "gpu/Texture.h"

#include "gpu/GL11.h"
#include "gpu/Mipmaps.h"

namespace corvane {

namespace {

// GL_INTENSITY names an internal format only; one-channel pixel data for it
// is handed over as luminance.
GLenum transferFormat(const TextureFormatInfo& info)
{
    return info.pixelFormat == GL_INTENSITY ? GL_LUMINANCE : info.pixelFormat;
}

// The glGetIntegerv name of the texture bound to a target on the active unit.
GLenum bindingQuery(GLenum target)
{
    // Targets other than 1-D, 3-D and cube, GL_TEXTURE_2D among them, fall through to the 2-D
    // binding query.
    switch (target) {
    case GL_TEXTURE_1D: return GL_TEXTURE_BINDING_1D;
    case GL_TEXTURE_3D: return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
    default: return GL_TEXTURE_BINDING_2D;
    }
}

GLint unpackAlignment()
{
    GLint alignment = 4;
    gl11.glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    return alignment;
}

// Rows of pixel data are tightly packed: any RGB width uploads correctly.
class TightUnpack {
public:
    // Saves the current alignment before setting 1, and the destructor writes it back, so uploads
    // leave the unpack state as found. For example, a 5-pixel RGB row is 15 bytes, which alignment
    // 4 would read as 16.
    TightUnpack() : previous_(unpackAlignment()) { gl11.glPixelStorei(GL_UNPACK_ALIGNMENT, 1); }
    ~TightUnpack() { gl11.glPixelStorei(GL_UNPACK_ALIGNMENT, previous_); }

private:
    GLint previous_;
};

// Size of one S3TC level; DXT1 packs a 4×4 block into 8 bytes, the others 16.
size_t compressedLevelSize(GLenum internalFormat, int32_t width, int32_t height)
{
    const size_t blockBytes = internalFormat == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT ? 8 : 16;
    // Partial blocks round up: a 10 × 6 DXT1 level is 3 × 2 blocks, or 48 bytes, and a 1 × 1 level
    // still takes one whole block.
    const size_t columns = static_cast<size_t>((width + 3) / 4);
    const size_t rows = static_cast<size_t>((height + 3) / 4);
    return columns * rows * blockBytes;
}

// Walks levelCount mipmap levels down from width × height: each side is
// halved from level to level and raised to 1 where it reaches 0. Stops
// early when fn(level, w, h) returns false.
template <class Fn>
void forEachLevel(int32_t width, int32_t height, int32_t levelCount, Fn fn)
{
    for (int32_t level = 0; level < levelCount; ++level) {
        // Sides are raised before fn sees them; e.g. 8 × 2 over four levels yields 8×2, 4×1, 2×1
        // and 1×1.
        if (width == 0)
            width = 1;
        if (height == 0)
            height = 1;
        if (!fn(level, width, height))
            return;
        width /= 2;
        height /= 2;
    }
}

// Uploads a chain of compressed levels of one 2-D image target; stops at the
// first level that does not fit in what is left of the data.
size_t uploadCompressedChain(GLenum target, GLenum internalFormat, int32_t width, int32_t height,
                             int32_t levelCount, const uint8_t* data, size_t size)
{
    size_t offset = 0;
    forEachLevel(width, height, levelCount, [&](int32_t level, int32_t w, int32_t h) {
        const size_t levelSize = compressedLevelSize(internalFormat, w, h);
        // Written as size − offset so the test cannot wrap: offset only grows by levels that fit,
        // so it never exceeds size.
        if (levelSize > size - offset)
            return false;
        glCompressedTexImage2D(target, level, internalFormat, w, h, 0,
                               static_cast<GLsizei>(levelSize), data + offset);
        offset += levelSize;
        return true;
    });
    // Bytes actually uploaded, which the cube upload adds up to find where the next face starts.
    return offset;
}

} // namespace

GLenum toGL(TextureKind kind)
{
    // Indexed by TextureKind, so the rows follow its declaration order; RenderBuffer maps to
    // GL_RENDERBUFFER.
    static constexpr GLenum table[] = {
        GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_RENDERBUFFER,
    };
    return table[static_cast<int32_t>(kind)];
}

GLenum toGL(TextureFilter filter)
{
    // Rows follow the TextureFilter declaration order.
    static constexpr GLenum table[] = {
        GL_NEAREST,
        GL_LINEAR,
        GL_NEAREST_MIPMAP_NEAREST,
        GL_LINEAR_MIPMAP_NEAREST,
        GL_NEAREST_MIPMAP_LINEAR,
        GL_LINEAR_MIPMAP_LINEAR,
    };
    return table[static_cast<int32_t>(filter)];
}

GLenum toGL(TextureWrap wrap)
{
    // Rows follow the TextureWrap declaration order.
    static constexpr GLenum table[] = {
        GL_REPEAT,
        GL_CLAMP,
        GL_CLAMP_TO_BORDER,
        GL_CLAMP_TO_EDGE,
        GL_MIRROR_CLAMP_EXT,
        GL_MIRROR_CLAMP_TO_EDGE_EXT,
    };
    return table[static_cast<int32_t>(wrap)];
}

GLenum toGL(CubeFace face)
{
    // Follows the CubeFace order, not the DDS order used for compressed cube data.
    static constexpr GLenum table[] = {
        GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
        GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
        GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
    };
    return table[static_cast<int32_t>(face)];
}

const TextureFormatInfo& formatInfo(TextureFormat format)
{
    // The depth-stencil and intensity rows pair their internal format with
    // the pixel format and type given here on purpose.
    static constexpr TextureFormatInfo table[] = {
        {GL_RED, GL_RED, GL_UNSIGNED_BYTE},
        {GL_GREEN, GL_GREEN, GL_UNSIGNED_BYTE},
        {GL_BLUE, GL_BLUE, GL_UNSIGNED_BYTE},
        {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
        {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE},
        {GL_INTENSITY, GL_INTENSITY, GL_UNSIGNED_BYTE},
        {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
        {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
        {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
        {GL_LUMINANCE16F_ARB, GL_LUMINANCE, GL_FLOAT},
        {GL_LUMINANCE32F_ARB, GL_LUMINANCE, GL_FLOAT},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
        {GL_RGBA16F_ARB, GL_RGBA, GL_FLOAT},
        {GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_COMPONENT, GL_FLOAT},
        {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0},
        {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0},
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0},
        {0, 0, 0},
    };
    // Indexed by TextureFormat, so a new format needs its row at the same position, and None maps
    // to the all-zero row. The compressed rows carry no pixel format or type because their data
    // goes through glCompressedTexImage2D.
    return table[static_cast<int32_t>(format)];
}

Texture::~Texture()
{
    if (name_ == 0)
        return;
    // A RenderBuffer's name is a render buffer name, not a texture name, so it is released through
    // the matching delete call.
    if (kind_ == TextureKind::RenderBuffer)
        glDeleteRenderbuffers(1, &name_);
    else
        gl11.glDeleteTextures(1, &name_);
    name_ = 0;
}

void Texture::bind()
{
    const GLenum t = target();
    // The binding and enable state are read before anything changes so that unbind can restore
    // them.
    gl11.glGetIntegerv(bindingQuery(t), &previousBinding_);
    previousEnabled_ = gl11.glIsEnabled(t) == GL_TRUE;
    gl11.glEnable(t);
    gl11.glBindTexture(t, name_);
}

void Texture::unbind()
{
    const GLenum t = target();
    if (previousEnabled_)
        gl11.glEnable(t);
    else
        gl11.glDisable(t);
    // Restores the saved name, which is 0 if nothing was bound, then clears the saved state.
    gl11.glBindTexture(t, static_cast<GLuint>(previousBinding_));
    previousBinding_ = 0;
    previousEnabled_ = false;
}

void Texture::setSamplerParams(const SamplerParams& params)
{
    const GLenum t = target();
    // Each filter and wrap is sent only when it differs from the mirror. The mirror is updated
    // after the call so it tracks what GL holds.
    if (params.magFilter != sampler_.magFilter) {
        gl11.glTexParameteri(t, GL_TEXTURE_MAG_FILTER, toGL(params.magFilter));
        sampler_.magFilter = params.magFilter;
    }
    if (params.minFilter != sampler_.minFilter) {
        gl11.glTexParameteri(t, GL_TEXTURE_MIN_FILTER, toGL(params.minFilter));
        sampler_.minFilter = params.minFilter;
    }
    if (params.wrapS != sampler_.wrapS) {
        gl11.glTexParameteri(t, GL_TEXTURE_WRAP_S, toGL(params.wrapS));
        sampler_.wrapS = params.wrapS;
    }
    if (params.wrapT != sampler_.wrapT) {
        gl11.glTexParameteri(t, GL_TEXTURE_WRAP_T, toGL(params.wrapT));
        sampler_.wrapT = params.wrapT;
    }
    if (params.wrapR != sampler_.wrapR) {
        gl11.glTexParameteri(t, GL_TEXTURE_WRAP_R, toGL(params.wrapR));
        sampler_.wrapR = params.wrapR;
    }
    // The compare mode is written whatever the mirror holds.
    gl11.glTexParameteri(t, GL_TEXTURE_COMPARE_MODE,
                         params.compare ? GL_COMPARE_R_TO_TEXTURE : GL_NONE);
    sampler_.compare = params.compare;
}

SamplerParams Texture::creationParams() const
{
    // A copy of the mirror, so only the min filter differs from it. For a new texture whose mirror
    // still holds the defaults, which equal GL's initial state, beginCreate therefore sends the
    // min filter as the only filter or wrap call.
    SamplerParams params = sampler_;
    params.minFilter = TextureFilter::Linear; // no mipmaps exist yet
    return params;
}

void Texture::beginCreate(TextureFormat format, const SamplerParams& params)
{
    format_ = format;
    // bind follows glGenTextures so the new name is the one bound, and the earlier binding is
    // saved for endCreate. setSamplerParams then acts on the new name.
    gl11.glGenTextures(1, &name_);
    bind();
    setSamplerParams(params);
}

uint64_t compressedChainSize(TextureFormat format, int32_t width, int32_t height,
                             int32_t levelCount)
{
    const GLenum internalFormat = formatInfo(format).internalFormat;
    uint64_t total = 0;
    // A count of 0 or less counts as one level. Example: DXT5 8 × 8 over four levels is 64 + 16 +
    // 16 + 16 = 112 bytes.
    forEachLevel(width, height, levelCount > 0 ? levelCount : 1,
                 [&](int32_t, int32_t w, int32_t h) {
                     total += compressedLevelSize(internalFormat, w, h);
                     return true;
                 });
    return total;
}

bool Texture1D::create(int32_t width, TextureFormat format)
{
    width_ = width;
    beginCreate(format, creationParams());
    const TextureFormatInfo& info = formatInfo(format);
    // A null pixel pointer allocates level 0 without filling it.
    gl11.glTexImage1D(GL_TEXTURE_1D, 0, static_cast<GLint>(info.internalFormat), width, 0,
                      transferFormat(info), info.pixelType, nullptr);
    endCreate();
    return true;
}

void Texture1D::upload(const void* pixels)
{
    const TextureFormatInfo& info = formatInfo(format_);
    // Packing is set to 1 only for this call and is put back when tight goes out of scope.
    TightUnpack tight;
    gl11.glTexImage1D(GL_TEXTURE_1D, 0, static_cast<GLint>(info.internalFormat), width_, 0,
                      transferFormat(info), info.pixelType, pixels);
}

bool Texture2D::create(int32_t width, int32_t height, TextureFormat format)
{
    width_ = width;
    height_ = height;
    SamplerParams params = creationParams();
    // Relies on Depth16 to Depth24Stencil8 being consecutive in the enum; Depth32F and
    // Depth32FStencil8 lie outside the range.
    if (format >= TextureFormat::Depth16 && format <= TextureFormat::Depth24Stencil8)
        params.compare = true;
    beginCreate(format, params);
    // Compressed formats get their storage from uploadCompressed instead.
    if (!isCompressedOrNone(format)) {
        const TextureFormatInfo& info = formatInfo(format);
        gl11.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internalFormat), width,
                          height, 0, transferFormat(info), info.pixelType, nullptr);
    }
    endCreate();
    return true;
}

void Texture2D::upload(const void* pixels)
{
    const TextureFormatInfo& info = formatInfo(format_);
    TightUnpack tight;
    gl11.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internalFormat), width_, height_,
                      0, transferFormat(info), info.pixelType, pixels);
}

size_t Texture2D::uploadCompressed(int32_t levelCount, const void* data, size_t size)
{
    // A count of 0 or less uploads only level 0.
    return uploadCompressedChain(GL_TEXTURE_2D, formatInfo(format_).internalFormat, width_,
                                 height_, levelCount > 0 ? levelCount : 1,
                                 static_cast<const uint8_t*>(data), size);
}

void Texture2D::generateMipmaps()
{
    // The bind and unbind pair restores whatever the unit had bound before.
    bind();
    generateBoundMipmaps(GL_TEXTURE_2D);
    unbind();
}

bool TextureCube::create(int32_t width, int32_t height, TextureFormat format)
{
    width_ = width;
    height_ = height;
    SamplerParams params = creationParams();
    // All three wraps are set to clamp to edge before beginCreate applies them.
    params.wrapS = params.wrapT = params.wrapR = TextureWrap::ClampToEdge;
    beginCreate(format, params);
    if (!isCompressedOrNone(format)) {
        const TextureFormatInfo& info = formatInfo(format);
        // Faces are allocated in CubeFace order through toGL, each with the same size and format.
        for (int32_t face = 0; face < 6; ++face)
            gl11.glTexImage2D(toGL(static_cast<CubeFace>(face)), 0,
                              static_cast<GLint>(info.internalFormat), width, height, 0,
                              transferFormat(info), info.pixelType, nullptr);
    }
    endCreate();
    return true;
}

size_t TextureCube::uploadCompressed(uint32_t faceMask, int32_t levelCount, const void* data,
                                     size_t size)
{
    // Bit i of faceMask and the order of the face data follow this DDS sequence, not the CubeFace
    // enum.
    static constexpr GLenum ddsFaceOrder[] = {
        GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
        GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
        GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
    };
    const GLenum internalFormat = formatInfo(format_).internalFormat;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (levelCount <= 0)
        levelCount = 1;
    size_t offset = 0;
    for (int32_t i = 0; i < 6; ++i) {
        // Example: faceMask 0b000101 reads +X and then +Y from the data back to back, and the
        // other four faces get empty RGBA levels. Each chain reads from what the earlier faces
        // left.
        if (faceMask & (1u << i)) {
            offset += uploadCompressedChain(ddsFaceOrder[i], internalFormat, width_, height_,
                                            levelCount, bytes + offset, size - offset);
            continue;
        }
        // Faces whose bit is clear still get every level allocated, at the same sizes as the
        // uploaded faces.
        forEachLevel(width_, height_, levelCount, [&](int32_t level, int32_t w, int32_t h) {
            gl11.glTexImage2D(ddsFaceOrder[i], level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              nullptr);
            return true;
        });
    }
    // The total number of bytes read for all selected faces.
    return offset;
}

bool RenderBuffer::create(int32_t width, int32_t height)
{
    width_ = width;
    height_ = height;
    format_ = TextureFormat::Depth24;
    GLuint id = 0;
    // A render buffer is not a texture, so beginCreate and bind are not used. It is bound only to
    // allocate 24-bit depth storage, and then binding 0 is set.
    glGenRenderbuffers(1, &id);
    glBindRenderbuffer(GL_RENDERBUFFER, id);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // name_ is set only after the storage call; the destructor tells it apart from a texture name
    // by kind.
    name_ = id;
    return true;
}

} // namespace corvane
