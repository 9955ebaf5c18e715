#pragma once

#include "loaders/ImageLoader.h"

namespace corvane {

// Decodes a JPEG held in memory with libjpeg, through a source manager of
// its own that hands the data over in chunks of 1024 bytes and, where the
// data ends early, an end-of-image marker, so that a cut-off file still
// gives a picture (its warning in image.warning). Grey files decode to
// Luminance, the others to RGB. False, with the reason in *error, for CMYK
// files, anything libjpeg refuses, and images beyond kMaxImageSide /
// kMaxImageBytes (checked before decompression allocates).
bool decodeJPEG(const uint8_t* data, size_t size, DecodedImage& image, std::string* error);

// JPEG files ("jpg:jpeg:jif:jfif") as textures; one-row images become a
// Texture1D. Only files are read: memory and stream loads give none.
class JPEGLoader : public ImageLoader {
public:
    JPEGLoader() : ImageLoader("jpg:jpeg:jif:jfif") {}

    Ref<Texture> loadFromMemory(const void*, size_t) override { return nullptr; }
    Ref<Texture> loadFromStream(std::istream&) override { return nullptr; }
    Ref<Texture> loadFromFile(const std::string& path) override;
};

} // namespace corvane
