/*
 * Produces test content as bytes. PNG and JPEG are encoded into memory through libpng and libjpeg,
 * while DDS and rmsh are assembled field by field with little-endian writers. setPngSize and
 * setJpegSize patch an already encoded image so its header claims other dimensions. quadRmsh fills
 * an RmshFixture that makeRmsh then serialises. TempDir gives a test a directory that is emptied
 * when created and removed when destroyed.
 */
#include "support/ContentFixtures.h"

#include <png.h>
#include <zlib.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace orvo::test {

namespace {

// Little-endian, low byte first: 0x0102 appends 02 01.
void putU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// Big-endian over the low `bytes` bytes: v 0x0102 with bytes 2 writes 01 02, as PNG and JPEG
// headers store them.
void putBigEndian(uint8_t* p, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}

// libpng write callback; the io pointer is the output vector passed to png_set_write_fn.
void appendPng(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Output goes to memory, so there is nothing to flush.
void flushPng(png_structp) {}

} // namespace

PngFixture pngImage(int width, int height, int colorType, int bitDepth, std::vector<uint8_t> rows)
{
    PngFixture f;
    f.width = width;
    f.height = height;
    f.colorType = colorType;
    f.bitDepth = bitDepth;
    f.rows = std::move(rows);
    return f;
}

std::vector<uint8_t> encodePng(const PngFixture& f)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back here; the structs are freed and the failure becomes an
    // exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(png, &out, appendPng, flushPng);
    png_set_IHDR(png, info, static_cast<png_uint_32>(f.width), static_cast<png_uint_32>(f.height),
                 f.bitDepth, f.colorType, f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Only whole triples become palette entries; one or two trailing bytes are ignored.
    for (size_t i = 0; i + 2 < f.paletteRGB.size(); i += 3)
        palette.push_back({f.paletteRGB[i], f.paletteRGB[i + 1], f.paletteRGB[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!f.paletteAlpha.empty())
        png_set_tRNS(png, info, f.paletteAlpha.data(), static_cast<int>(f.paletteAlpha.size()),
                     nullptr);
    png_color_16 grey{};
    // A negative value means no grey key, and any value from 0 adds a grey tRNS chunk.
    if (f.transparentGrey >= 0) {
        grey.gray = static_cast<png_uint_16>(f.transparentGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    // The stride comes from libpng once the header is set, so rows must be packed to exactly that
    // length. For example, width 3 RGB at 8 bits gives 9 bytes per row, and rows needs height
    // times that.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(static_cast<size_t>(f.height));
    for (int y = 0; y < f.height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(f.rows.data()) + static_cast<size_t>(y) * rowBytes;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void setPngSize(std::vector<uint8_t>& png, uint32_t width, uint32_t height)
{
    // Signature (8), IHDR length (4), "IHDR" at 12, width at 16, height at
    // 20, 13 bytes of data, CRC over type and data at 29.
    putBigEndian(&png[16], width, 4);
    putBigEndian(&png[20], height, 4);
    // The checksum spans 4 type bytes plus 13 data bytes, 17 bytes starting at offset 12.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &png[12], 17));
    putBigEndian(&png[29], crc, 4);
}

std::vector<uint8_t> encodeJpeg(int width, int height, int components,
                                const std::vector<uint8_t>& pixels, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself; it is copied into the vector and released with
    // std::free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    // Any component count other than 1 or 3 is encoded as CMYK.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline selects the row, so pixels must hold height × width × components bytes,
        // top row first.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data()) + cinfo.next_scanline * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void setJpegSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height)
{
    // The baseline frame header: FF C0, length, precision, height, width.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            putBigEndian(&jpeg[i + 5], height, 2);
            putBigEndian(&jpeg[i + 7], width, 2);
            return;
        }
    }
    // Reached when no FF C0 marker exists, for instance when the data is not a baseline JPEG.
    throw std::runtime_error("no baseline frame header in the JPEG fixture");
}

std::vector<uint8_t> makeDds(const DdsFixture& f)
{
    // The trailing numbers are byte offsets. The "DDS " magic plus 124 header bytes put the data
    // at 128. headerSize is written as given, so a test can declare a wrong header size while the
    // layout stays fixed.
    std::vector<uint8_t> out;
    putBytes(out, "DDS ", 4);
    putU32(out, f.headerSize); // 4
    putU32(out, 0x1007);       // 8 flags
    putU32(out, f.height);     // 12
    putU32(out, f.width);      // 16
    putU32(out, 0);            // 20 linear size: computed by readers
    putU32(out, 0);            // 24 depth
    putU32(out, f.mipCount);   // 28
    // Resizing to absolute offsets zero-fills the gap and puts the next field at its stated
    // offset.
    out.resize(76, 0);         // reserved words
    putU32(out, 32);           // 76 pixel format size
    putU32(out, 0x4);          // 80 pixel format flags: FourCC
    putBytes(out, f.fourCC, 4);
    out.resize(108, 0);   // bit count and masks
    putU32(out, 0x1000);  // 108 caps
    putU32(out, f.caps2); // 112
    out.resize(128, 0);
    out.insert(out.end(), f.data.begin(), f.data.end());
    return out;
}

// levels 0 counts as one level. Each level halves both sides, clamped to 1, and rounds up to 4×4
// blocks. For 8×8 with 3 levels and 16-byte blocks: 2·2·16 + 1·1·16 + 1·1·16 = 96.
size_t dxtChainBytes(uint32_t width, uint32_t height, uint32_t levels, size_t blockBytes)
{
    size_t total = 0;
    for (uint32_t l = 0; l < (levels ? levels : 1); ++l) {
        const uint32_t w = width >> l ? width >> l : 1;
        const uint32_t h = height >> l ? height >> l : 1;
        total += ((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
    }
    return total;
}

// Writes four chunks in order, each as a tag and a 16-bit version. Counts are written from the
// fixture fields, not from the vector sizes, so a test can make them disagree.
std::vector<uint8_t> makeRmsh(const RmshFixture& f)
{
    std::vector<uint8_t> out;
    putBytes(out, f.tags[0], 4);
    putU16(out, f.versions[0]);
    putBytes(out, f.tags[1], 4);
    putU16(out, f.versions[1]);
    putU32(out, f.flags);
    putU32(out, f.vertexCount);
    out.insert(out.end(), f.vertices.begin(), f.vertices.end());
    putBytes(out, f.tags[2], 4);
    putU16(out, f.versions[2]);
    putU16(out, f.indexSize);
    putU32(out, f.indexCount);
    out.insert(out.end(), f.indices.begin(), f.indices.end());
    putBytes(out, f.tags[3], 4);
    putU16(out, f.versions[3]);
    putU32(out, f.binCount);
    for (const corvane::MeshBin& b : f.bins)
        for (uint32_t v : {b.first, b.reserved, b.count, b.minVertex, b.maxVertex, b.primitive})
            putU32(out, v);
    return out;
}

RmshFixture quadRmsh(uint32_t flags, uint16_t indexSize)
{
    // Bit n of flags, for n from 0 to 3, enables part n with this many floats per vertex.
    static const int kFloats[] = {3, 3, 4, 2}; // position, normal, tangent, texcoord
    RmshFixture f;
    f.flags = flags;
    f.vertexCount = 4;
    for (uint32_t i = 0; i < 4; ++i) {
        int k = 0;
        for (int part = 0; part < 4; ++part) {
            if (!(flags & (1u << part)))
                continue;
            for (int c = 0; c < kFloats[part]; ++c, ++k) {
                // k runs across all enabled parts of a vertex; with flags 0x1, vertex 2 gets 2.0,
                // 2.0625 and 2.125.
                const float value = static_cast<float>(i) + static_cast<float>(k) / 16.0f;
                putBytes(f.vertices, &value, 4);
            }
        }
        // Flag 0x10 appends four colour bytes after the floats of each vertex.
        if (flags & 0x10)
            for (uint8_t b : {static_cast<uint8_t>(i), uint8_t{64}, uint8_t{128}, uint8_t{255}})
                f.vertices.push_back(b);
    }
    f.indexSize = indexSize;
    f.indexCount = 6;
    for (uint32_t index : {0u, 1u, 2u, 2u, 1u, 3u}) {
        if (indexSize == 2)
            putU16(f.indices, static_cast<uint16_t>(index));
        else
            putU32(f.indices, index);
    }
    f.binCount = 2;
    // The fields follow MeshBin's order (first, reserved, count, minVertex, maxVertex, primitive).
    // The first bin starts at index 0 over vertices 0–2, and the second at index 3 over vertices
    // 1–3.
    f.bins = {{0, 0, 3, 0, 2, 4}, {3, 0, 3, 1, 3, 4}};
    return f;
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // True only if the file opened and the whole write succeeded.
    return static_cast<bool>(out);
}

// The name depends only on name and process id, so two live TempDirs with the same name in one
// process share a directory.
TempDir::TempDir(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            ("orvo_" + name + "_" + std::to_string(getpid())))
{
    // Leftovers from an earlier run are removed first; without an error code, this and
    // create_directories throw on failure.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    // The error-code overload keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace orvo::test
