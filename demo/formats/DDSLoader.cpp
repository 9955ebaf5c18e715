/*
 * Turns DDS files held in memory into compressed GPU textures. parseDDS checks, in order, the
 * magic, header size, FourCC, sides, mipmap count, cube faces and data length, and only then
 * copies exactly the bytes the levels need; it makes no GL call. createDDSTexture then builds a
 * 2-D or cube texture from that image and uploads its levels. The loader's stream and file entry
 * points clear the previous error, read the bytes and pass them through load, which reports a
 * failed parse under the source name and returns null.
 */
#include "formats/DDSLoader.h"

#include <bitset>
#include <cstring>

namespace orvo {

using namespace corvane;

namespace {

// The header-size field at offset 4 must hold this; with the 4-byte magic in front, the header
// region is kDDSHeaderBytes long.
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kCubeMap = 0x200;
// Shifting caps2 right by this and keeping six bits gives faceMask, with bit i for face i in DDS
// order.
constexpr uint32_t kFirstFaceBit = 10; // +X 0x400, −X 0x800, ... −Z 0x8000

// Reads a little-endian 32-bit value; parseDDS reads fields only after checking that the whole
// header is present, so offsets up to 112 stay inside the data.
uint32_t field(const uint8_t* data, size_t offset)
{
    const uint8_t* p = data + offset;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The FourCC as text, with bytes that are not printable shown as '?'.
std::string fourCCText(const uint8_t* p)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
    return text;
}

// Levels of a full mipmap chain down to 1×1.
int32_t fullChainLevels(uint32_t width, uint32_t height)
{
    // The longer side is halved until it reaches 1, and each halving adds a level: 300×200 gives
    // 300, 150, 75, 37, 18, 9, 4, 2, 1, which is 9 levels.
    uint32_t side = width > height ? width : height;
    int32_t levels = 1;
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    return levels;
}

// Stores the message only when error is non-null and always returns false, so each check can end
// with return fail(...).
bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what;
    return false;
}

} // namespace

bool parseDDS(const uint8_t* data, size_t size, DDSImage& image, std::string* error)
{
    // Resets the output first, so a failed parse leaves no fields from an earlier image.
    image = DDSImage();
    if (size < 4 || std::memcmp(data, "DDS ", 4) != 0)
        return fail(error, "not a DDS file (no \"DDS \" magic)");
    // The FourCC at 84 and caps2 at 112 both lie inside the header, so this one size check covers
    // every field read below.
    if (size < kDDSHeaderBytes)
        return fail(error, "the file ends inside the DDS header");
    if (field(data, 4) != kHeaderSize)
        return fail(error, "DDS header size " + std::to_string(field(data, 4)) + ", expected 124");

    const uint8_t* fourCC = data + 84;
    if (std::memcmp(fourCC, "DXT1", 4) == 0)
        image.format = TextureFormat::DXT1;
    else if (std::memcmp(fourCC, "DXT3", 4) == 0)
        image.format = TextureFormat::DXT3;
    else if (std::memcmp(fourCC, "DXT5", 4) == 0)
        image.format = TextureFormat::DXT5;
    else
        return fail(error, "pixel format \"" + fourCCText(fourCC) +
                               "\" is not supported (only DXT1, DXT3 and DXT5)");
    image.components = image.format == TextureFormat::DXT1 ? 3 : 4;

    uint32_t height = field(data, 12);
    uint32_t width = field(data, 16);
    if (height == 0)
        height = 1;
    if (width == 0)
        width = 1;
    if (width > static_cast<uint32_t>(kMaxImageSide) ||
        height > static_cast<uint32_t>(kMaxImageSide))
        return fail(error, "DDS image of " + std::to_string(width) + "x" + std::to_string(height) +
                               " is larger than " + std::to_string(kMaxImageSide) + " a side");
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);

    // A count of 0 passes and is stored as read; the check only rejects more levels than a full
    // chain has, such as 10 for a 300×200 image.
    const uint32_t mipCount = field(data, 28);
    const int32_t fullChain = fullChainLevels(width, height);
    if (mipCount > static_cast<uint32_t>(fullChain))
        return fail(error, std::to_string(mipCount) + " mipmap levels, but a " +
                               std::to_string(width) + "x" + std::to_string(height) +
                               " image has only " + std::to_string(fullChain));
    image.mipCount = static_cast<int32_t>(mipCount);

    const uint32_t caps2 = field(data, 112);
    if (caps2 & kCubeMap)
        image.faceMask = (caps2 >> kFirstFaceBit) & 0x3F;
    // When the cube flag is set but no face bit is, faceMask stays 0 and the file is read as a 2-D
    // image.
    if (image.faceMask != 0 && width != height)
        return fail(error, "cube map faces of " + std::to_string(width) + "x" +
                               std::to_string(height) + " are not square");

    // One block chain for a 2-D image, otherwise one per set face bit: a mask of 0x3F means 6
    // chains.
    const uint64_t faces = image.faceMask ? std::bitset<6>(image.faceMask).count() : 1;
    const uint64_t needed =
        faces * compressedChainSize(image.format, image.width, image.height, image.mipCount);
    // Cannot underflow: size was already checked against kDDSHeaderBytes.
    const size_t present = size - kDDSHeaderBytes;
    if (needed > present)
        return fail(error, "the file holds " + std::to_string(present) +
                               " bytes of image data, its levels need " + std::to_string(needed));
    // Any bytes after the needed levels are not kept.
    image.data.assign(data + kDDSHeaderBytes, data + kDDSHeaderBytes + needed);
    return true;
}

Ref<Texture> createDDSTexture(const DDSImage& image)
{
    Ref<Texture> texture;
    if (image.faceMask == 0) {
        Ref<Texture2D> flat = makeRef<Texture2D>();
        flat->create(image.width, image.height, image.format);
        flat->bind();
        flat->uploadCompressed(image.mipCount, image.data.data(), image.data.size());
        texture = flat;
    } else {
        Ref<TextureCube> cube = makeRef<TextureCube>();
        cube->create(image.width, image.height, image.format);
        cube->bind();
        cube->uploadCompressed(image.faceMask, image.mipCount, image.data.data(),
                               image.data.size());
        texture = cube;
    }
    // A single-level texture keeps the sampler's minification filter unchanged.
    if (image.mipCount > 1) {
        SamplerParams params = texture->samplerParams();
        params.minFilter = TextureFilter::LinearMipmapLinear;
        texture->setSamplerParams(params);
    }
    texture->unbind();
    return texture;
}

Ref<Texture> DDSLoader::load(const std::vector<uint8_t>& bytes, const std::string& source)
{
    DDSImage image;
    std::string why;
    if (!parseDDS(bytes.data(), bytes.size(), image, &why)) {
        error_.report(source, why);
        return nullptr;
    }
    return createDDSTexture(image);
}

Ref<Texture> DDSLoader::loadFromStream(std::istream& stream)
{
    error_.clear();
    std::vector<uint8_t> bytes;
    return readStream(stream, bytes) ? load(bytes, kStreamSource) : nullptr;
}

Ref<Texture> DDSLoader::loadFromFile(const std::string& path)
{
    error_.clear();
    std::vector<uint8_t> bytes;
    return readFile(path, bytes) ? load(bytes, path) : nullptr;
}

} // namespace orvo
