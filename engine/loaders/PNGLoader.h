#pragma once

#include "loaders/ImageLoader.h"

namespace corvane {

// Decodes a PNG held in memory with libpng: palettes, grey below 8 bits and
// transparency chunks expanded, 16-bit channels cut to 8, interlaced images
// de-interlaced. The format follows the colour type after that: RGBA with
// alpha, Luminance for grey, LuminanceAlpha for grey with alpha, RGB
// otherwise. False, with the reason in *error, on anything libpng refuses,
// data that ends early, or an image beyond kMaxImageSide / kMaxImageBytes
// (checked before the pixels are allocated).
bool decodePNG(const uint8_t* data, size_t size, DecodedImage& image, std::string* error);

// PNG files ("png:PNG") as textures; one-row images become a Texture1D.
class PNGLoader : public ImageLoader {
public:
    PNGLoader() : ImageLoader("png:PNG") {}

    Ref<Texture> loadFromMemory(const void* data, size_t size) override;
    Ref<Texture> loadFromStream(std::istream& stream) override;
    Ref<Texture> loadFromFile(const std::string& path) override;
};

} // namespace corvane
