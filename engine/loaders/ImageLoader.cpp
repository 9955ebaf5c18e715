/*
 * Shared support for image loaders: bytes per pixel of texture formats, the size bound that
 * decoders check before allocating, reading file or stream bytes with failures reported, and
 * turning decoded pixels into a texture. A loader reads the bytes, then calls decodeToTexture with
 * its format's decoder. decodeToTexture reports errors, handles warnings, and hands the image to
 * createImageTexture.
 */
#include "loaders/ImageLoader.h"

#include "loaders/ByteReader.h"

#include <cstdio>

namespace corvane {

int32_t bytesPerPixel(TextureFormat format)
{
    switch (format) {
    case TextureFormat::Luminance:
        return 1;
    case TextureFormat::LuminanceAlpha:
        return 2;
    case TextureFormat::RGB:
        return 3;
    case TextureFormat::RGBA:
        return 4;
    // Any other format gives 0.
    default:
        return 0;
    }
}

bool checkImageSize(uint64_t width, uint64_t height, uint64_t bytesPerPixel, std::string* error)
{
    const uint64_t side = static_cast<uint64_t>(kMaxImageSide);
    // All operands are 64-bit and both sides are at most 16384, so the product cannot wrap.
    // 4096x4096 RGBA is 64 MiB and passes; 16384x16384 RGBA is 1 GiB and is refused.
    if (width == 0 || height == 0 || width > side || height > side ||
        width * height * bytesPerPixel > kMaxImageBytes) {
        if (error)
            *error = "image of " + std::to_string(width) + "x" + std::to_string(height) +
                     " pixels is outside the supported size (sides 1 to " + std::to_string(side) +
                     ", at most " + std::to_string(kMaxImageBytes >> 20) + " MiB decoded)";
        return false;
    }
    return true;
}

bool ImageLoader::readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::string why;
    // report always returns false, so this is true only when the read succeeded; otherwise the
    // reason is kept and printed under the path.
    return readFileBytes(path, bytes, &why) || error_.report(path, why);
}

bool ImageLoader::readStream(std::istream& stream, std::vector<uint8_t>& bytes)
{
    std::string why;
    return readStreamBytes(stream, bytes, &why) || error_.report(kStreamSource, why);
}

Ref<Texture> ImageLoader::decodeToTexture(ImageDecoder decode, const uint8_t* data, size_t size,
                                          const std::string& source)
{
    // Clearing first makes lastError describe only this load.
    error_.clear();
    DecodedImage image;
    std::string why;
    if (!decode(data, size, image, &why)) {
        error_.report(source, why);
        return nullptr;
    }
    if (!image.warning.empty()) {
        if (refuseDamaged_) {
            error_.report(source, "damaged: " + image.warning);
            return nullptr;
        }
        // When damaged images are allowed, the texture is still made and the warning goes to
        // standard error.
        std::fprintf(stderr, "orvo: %s: %s\n", source.c_str(), image.warning.c_str());
    }
    return createImageTexture(image);
}

Ref<Texture> createImageTexture(const DecodedImage& image)
{
    // A height of 1 gives a Texture1D.
    if (image.height < 2) {
        Ref<Texture1D> texture = makeRef<Texture1D>();
        texture->create(image.width, image.format);
        texture->bind();
        texture->upload(image.pixels.data());
        texture->unbind();
        return texture;
    }
    Ref<Texture2D> texture = makeRef<Texture2D>();
    texture->create(image.width, image.height, image.format);
    texture->bind();
    texture->upload(image.pixels.data());
    texture->unbind();
    return texture;
}

} // namespace corvane
