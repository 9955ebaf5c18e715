#pragma once

#include "gpu/Mesh.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Content files written by the tests themselves: PNG and JPEG through
// libpng and libjpeg, DDS and rmsh by hand.
namespace orvo::test {

struct PngFixture {
    int width = 1;
    int height = 1;
    int colorType = 2; // PNG_COLOR_TYPE_RGB
    int bitDepth = 8;
    // Top row first, each row packed as libpng takes it for the colour type
    // and bit depth (16-bit samples big-endian).
    std::vector<uint8_t> rows;
    std::vector<uint8_t> paletteRGB;   // 3 bytes per entry
    std::vector<uint8_t> paletteAlpha; // tRNS of a paletted image
    int transparentGrey = -1;          // tRNS of a grey image
    bool interlaced = false;
};
// A picture without palette or transparency.
PngFixture pngImage(int width, int height, int colorType, int bitDepth, std::vector<uint8_t> rows);
std::vector<uint8_t> encodePng(const PngFixture& png);
// Rewrites the size in a PNG's header, with a valid checksum.
void setPngSize(std::vector<uint8_t>& png, uint32_t width, uint32_t height);

// components: 1 grey, 3 RGB, 4 CMYK; pixels top row first.
std::vector<uint8_t> encodeJpeg(int width, int height, int components,
                                const std::vector<uint8_t>& pixels, int quality = 95);
// Rewrites the size in a JPEG's frame header.
void setJpegSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height);

struct DdsFixture {
    char fourCC[5] = "DXT5";
    uint32_t headerSize = 124;
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t mipCount = 0;
    uint32_t caps2 = 0;
    std::vector<uint8_t> data; // everything after the 128-byte header
};
std::vector<uint8_t> makeDds(const DdsFixture& dds);
// Bytes of a chain of S3TC levels; blockBytes 8 (DXT1) or 16.
size_t dxtChainBytes(uint32_t width, uint32_t height, uint32_t levels, size_t blockBytes);

struct RmshFixture {
    const char* tags[4] = {"RMSH", "VTXA", "IDX ", "IBIN"};
    uint16_t versions[4] = {0x0101, 0x0101, 0x0101, 0x0101};
    uint32_t flags = 0x01;
    uint32_t vertexCount = 0;
    std::vector<uint8_t> vertices;
    uint16_t indexSize = 2;
    uint32_t indexCount = 0;
    std::vector<uint8_t> indices;
    uint32_t binCount = 0;
    std::vector<corvane::MeshBin> bins;
};
std::vector<uint8_t> makeRmsh(const RmshFixture& mesh);
// A valid mesh: four vertices of the flags' parts (float i + k / 16 for the
// k-th float of vertex i, colour bytes (i, 64, 128, 255)), the indices
// 0 1 2 2 1 3 of the given size, and two bins, one per triangle.
RmshFixture quadRmsh(uint32_t flags, uint16_t indexSize);

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& name);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The directory as a prefix ending in "/".
    std::string prefix() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

} // namespace orvo::test
