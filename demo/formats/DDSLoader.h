#pragma once

#include "core/Ref.h"
#include "gpu/Texture.h"
#include "loaders/ImageLoader.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace orvo {

// A DDS image as read from a file: the S3TC blocks of every level of every
// face present, faces in DDS order (+X, −X, +Y, −Y, +Z, −Z), exactly as many
// bytes as the upload consumes.
struct DDSImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t components = 0; // 3 for DXT1, 4 otherwise
    corvane::TextureFormat format = corvane::TextureFormat::None;
    int32_t mipCount = 0;  // as in the file; 0 and 1 both mean one level
    uint32_t faceMask = 0; // bit i for cube face i; 0 for a 2-D texture
    std::vector<uint8_t> data;
};

// Bytes before the image data: the magic "DDS " and the 124-byte header.
constexpr size_t kDDSHeaderBytes = 128;

// Reads a DDS file held in memory: DXT1, DXT3 or DXT5 blocks, 2-D or cube
// map (caps2 0x200 with the face flags 0x400 to 0x8000), with mipmaps. A zero
// width or height counts as 1. False, with the reason in *error, for a wrong
// magic or header size, another pixel format, sides beyond kMaxImageSide,
// more mipmap levels than the image has, a cube map with non-square faces,
// and data shorter than its levels need. Makes no GL call.
bool parseDDS(const uint8_t* data, size_t size, DDSImage& image, std::string* error);

// The texture for a DDS image: a Texture2D, or a TextureCube when faces are
// present, with its levels uploaded compressed and, when the file has more
// than one level, minification LinearMipmapLinear; unbound.
corvane::Ref<corvane::Texture> createDDSTexture(const DDSImage& image);

// DDS files ("dds:DDS") as compressed textures. Memory loads give none.
class DDSLoader : public corvane::ImageLoader {
public:
    DDSLoader() : ImageLoader("dds:DDS") {}

    corvane::Ref<corvane::Texture> loadFromMemory(const void*, size_t) override { return nullptr; }
    corvane::Ref<corvane::Texture> loadFromStream(std::istream& stream) override;
    corvane::Ref<corvane::Texture> loadFromFile(const std::string& path) override;

private:
    corvane::Ref<corvane::Texture> load(const std::vector<uint8_t>& bytes,
                                        const std::string& source);
};

} // namespace orvo
