#pragma once

#include "core/Ref.h"
#include "gpu/Texture.h"
#include "loaders/LoadError.h"
#include "loaders/Loader.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace corvane {

// Decoders refuse images beyond these bounds before allocating for them.
constexpr int32_t kMaxImageSide = 16384;
constexpr size_t kMaxImageBytes = size_t(128) << 20;

// A decoded 8-bit image: bottom row first (the first row of the file is the
// last one here, so that t = 0 is the bottom of the picture), rows tightly
// packed. format is Luminance, LuminanceAlpha, RGB or RGBA. warning holds
// the decoder's first complaint about an image it could still decode (data
// that ends early, stray bytes), empty when there was none.
struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    TextureFormat format = TextureFormat::None;
    std::vector<uint8_t> pixels;
    std::string warning;
};

// A decoder of one file format: false, with the reason in *error, when the
// bytes are not an image it can decode.
using ImageDecoder = bool (*)(const uint8_t* data, size_t size, DecodedImage& image,
                              std::string* error);

// Bytes per pixel of the formats a DecodedImage holds.
int32_t bytesPerPixel(TextureFormat format);

// Base of the loaders that turn image files into textures. Each load returns
// the texture, unbound, or none; a failed load prints one line naming the
// source and the fault, also kept in lastError().
class ImageLoader : public Loader {
public:
    using Loader::Loader;

    virtual Ref<Texture> loadFromMemory(const void* data, size_t size) = 0;
    // Reads the image from the stream's current position.
    virtual Ref<Texture> loadFromStream(std::istream& stream) = 0;
    virtual Ref<Texture> loadFromFile(const std::string& path) = 0;

    const std::string& lastError() const { return error_.message(); }

    // When set, an image the decoder could only read in part (its warning:
    // data that ends early, stray bytes) is refused instead of loaded with a
    // printed warning. For content that must be whole.
    void setRefuseDamaged(bool refuse) { refuseDamaged_ = refuse; }

protected:
    // Names the source of memory and stream loads in messages.
    static constexpr const char* kMemorySource = "(image in memory)";
    static constexpr const char* kStreamSource = "(image stream)";

    // The bytes of a whole file or of the rest of a stream, for a decoder;
    // a failure is reported and gives false.
    bool readFile(const std::string& path, std::vector<uint8_t>& bytes);
    bool readStream(std::istream& stream, std::vector<uint8_t>& bytes);
    // Decodes the bytes and makes the texture; a failure is reported, and a
    // decoder's warning printed, with the source's name.
    Ref<Texture> decodeToTexture(ImageDecoder decode, const uint8_t* data, size_t size,
                                 const std::string& source);

    LoadError error_;
    bool refuseDamaged_ = false;
};

// The texture for a decoded image: a Texture1D when it is one row high, a
// Texture2D otherwise, created, uploaded and unbound.
Ref<Texture> createImageTexture(const DecodedImage& image);

// Checks width × height × bytesPerPixel against the bounds above; false with
// the reason in *error.
bool checkImageSize(uint64_t width, uint64_t height, uint64_t bytesPerPixel, std::string* error);

} // namespace corvane
