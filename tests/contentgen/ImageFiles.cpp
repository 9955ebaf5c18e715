/*
 * Test helpers decode PNG, JPEG and DDS files into a Picture: 8-bit samples, channels interleaved,
 * rows stored top to bottom. readBytes loads a whole file, and each reader works on those bytes in
 * memory. libpng reads through a callback and libjpeg through its memory source, and both recover
 * from decoder errors with setjmp/longjmp. The DDS reader parses the header itself, then decodes
 * each face's chain of mip levels from 4x4 DXT1, DXT3 or DXT5 blocks. A failed read comes back as
 * a result whose `ok` stays unset, with an error string in the DDS case.
 */
#include "ImageFiles.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace orvo::test {

// Uses the weights 0.299, 0.587 and 0.114 on the first three channels, so pure red 255 gives 76.2.
// With fewer than three channels, the first sample is returned as the grey level.
float Picture::luminance(int x, int y) const
{
    const uint8_t* p = at(x, y);
    if (channels < 3)
        return p[0];
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// An unopenable file and an empty file both give an empty vector, and both readers of a path treat
// that as a failure.
std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------- PNG

namespace {

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t offset;
};

// A request running past the end raises png_error, which longjmps back into readPng's setjmp point
// instead of returning here.
void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (r->offset + length > r->bytes->size())
        png_error(png, "read past the end");
    std::memcpy(out, r->bytes->data() + r->offset, length);
    r->offset += length;
}

} // namespace

PngFile readPng(const std::string& path)
{
    std::vector<uint8_t> bytes = readBytes(path);
    if (bytes.empty())
        return {};
    return readPng(bytes);
}

PngFile readPng(const std::vector<uint8_t>& bytes)
{
    auto result = std::make_unique<PngFile>();
    MemoryReader reader{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    // libpng errors land here after setjmp. Both structs are freed and a default PngFile is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    // colorType and bitDepth are taken before the transforms below, so they describe the file, not
    // the decoded pixels.
    result->colorType = png_get_color_type(png, info);
    result->bitDepth = png_get_bit_depth(png, info);
    // 16-bit samples are cut to 8 bits, depths below 8 are unpacked to a byte each, and palettes
    // expand to RGB. png_read_update_info must then run so that the channel count read next
    // reflects these transforms.
    png_set_strip_16(png);
    png_set_packing(png);
    if (result->colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    png_read_update_info(png, info);
    Picture& pic = result->picture;
    pic.width = static_cast<int>(png_get_image_width(png, info));
    pic.height = static_cast<int>(png_get_image_height(png, info));
    pic.channels = png_get_channels(png, info);
    pic.pixels.resize(static_cast<size_t>(pic.width) * pic.height * pic.channels);
    // Rows are read one at a time into the row-major buffer, row y starting at y * width *
    // channels.
    for (int y = 0; y < pic.height; ++y)
        png_read_row(png, &pic.pixels[static_cast<size_t>(y) * pic.width * pic.channels], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    result->ok = true;
    return *result;
}

// ---------------------------------------------------------------- JPEG

namespace {

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    // This replaces libjpeg's default error exit, which ends the process, with a jump back into
    // readJpeg. The cast holds because `mgr` is the first member of JpegError.
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

} // namespace

JpegFile readJpeg(const std::string& path)
{
    auto bytes = std::make_unique<std::vector<uint8_t>>(readBytes(path));
    if (bytes->empty())
        return {};
    auto result = std::make_unique<JpegFile>();
    auto state = std::make_unique<std::pair<jpeg_decompress_struct, JpegError>>();
    jpeg_decompress_struct& cinfo = state->first;
    cinfo.err = jpeg_std_error(&state->second.mgr);
    state->second.mgr.error_exit = jpegErrorExit;
    // Any libjpeg error after this point jumps here; the decompressor is destroyed and a default
    // JpegFile returned.
    if (setjmp(state->second.jump)) {
        jpeg_destroy_decompress(&state->first);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes->data(), bytes->size());
    jpeg_read_header(&cinfo, TRUE);
    result->gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // A greyscale file stays at one channel; every other colour space is converted to
    // three-channel RGB.
    cinfo.out_color_space = result->gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Picture& pic = result->picture;
    pic.width = static_cast<int>(cinfo.output_width);
    pic.height = static_cast<int>(cinfo.output_height);
    pic.channels = cinfo.output_components;
    pic.pixels.resize(static_cast<size_t>(pic.width) * pic.height * pic.channels);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &pic.pixels[static_cast<size_t>(cinfo.output_scanline) * pic.width * pic.channels];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    result->ok = true;
    return *result;
}

// ---------------------------------------------------------------- DDS

namespace {

uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    // Reads 32 bits little-endian. The top byte is widened to unsigned first so that shifting it
    // by 24 cannot overflow a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void colour565(uint16_t c, int out[3])
{
    // Each field is scaled to 0 to 255 by its maximum: 31 gives 255 and 16 gives 131.
    out[0] = ((c >> 11) & 31) * 255 / 31;
    out[1] = ((c >> 5) & 63) * 255 / 63;
    out[2] = (c & 31) * 255 / 31;
}

// Decodes the colour half of a block (8 bytes) into 16 RGBA pixels.
void decodeColour(const uint8_t* b, bool alwaysFourColours, uint8_t out[16][4])
{
    uint16_t c0 = b[0] | (b[1] << 8), c1 = b[2] | (b[3] << 8);
    int p[4][4];
    colour565(c0, p[0]);
    colour565(c1, p[1]);
    p[0][3] = p[1][3] = p[2][3] = p[3][3] = 255;
    // DXT3 and DXT5 always use four colours, the two extra ones at a third and two thirds of the
    // way. In DXT1, c0 <= c1 selects the midpoint plus a fourth colour of transparent black.
    if (alwaysFourColours || c0 > c1) {
        for (int i = 0; i < 3; ++i) {
            p[2][i] = (2 * p[0][i] + p[1][i]) / 3;
            p[3][i] = (p[0][i] + 2 * p[1][i]) / 3;
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            p[2][i] = (p[0][i] + p[1][i]) / 2;
            p[3][i] = 0;
        }
        p[3][3] = 0;
    }
    uint32_t bits = get32(std::vector<uint8_t>(b + 4, b + 8), 0);
    for (int k = 0; k < 16; ++k) {
        // Pixel k takes the 2-bit index at bits 2k and 2k+1, with pixels numbered row by row
        // inside the block.
        int idx = (bits >> (2 * k)) & 3;
        for (int i = 0; i < 4; ++i)
            out[k][i] = static_cast<uint8_t>(p[idx][i]);
    }
}

void decodeDxt5Alpha(const uint8_t* b, uint8_t out[16][4])
{
    int a[8];
    a[0] = b[0];
    a[1] = b[1];
    // When a0 > a1, six values are interpolated between them; a0 = 200 and a1 = 100 give a2 =
    // (6*200 + 100) / 7 = 185. Otherwise four are interpolated and the last two are 0 and 255.
    if (a[0] > a[1]) {
        for (int i = 1; i < 7; ++i)
            a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
        a[6] = 0;
        a[7] = 255;
    }
    uint64_t bits = 0;
    // Six bytes hold sixteen 3-bit indices, 48 bits in all, little-endian.
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(b[2 + i]) << (8 * i);
    for (int k = 0; k < 16; ++k)
        out[k][3] = static_cast<uint8_t>(a[(bits >> (3 * k)) & 7]);
}

} // namespace

DdsFile readDds(const std::string& path)
{
    return readDds(readBytes(path));
}

DdsFile readDds(const std::vector<uint8_t>& b)
{
    DdsFile d;
    d.fileSize = b.size();
    // 128 bytes is the 4-byte magic plus the 124-byte header whose size field is checked here.
    if (b.size() < 128 || std::memcmp(b.data(), "DDS ", 4) != 0 || get32(b, 4) != 124) {
        d.error = "not a DDS file";
        return d;
    }
    // Height comes before width in the header; a zero in height, width or mip count is read as 1.
    d.height = std::max<uint32_t>(1, get32(b, 12));
    d.width = std::max<uint32_t>(1, get32(b, 16));
    d.linearSize = get32(b, 20);
    d.mipCount = std::max<uint32_t>(1, get32(b, 28));
    d.fourCC.assign(reinterpret_cast<const char*>(&b[84]), 4);
    d.caps2 = get32(b, 112);
    int blockBytes;
    if (d.fourCC == "DXT1")
        blockBytes = 8;
    else if (d.fourCC == "DXT3" || d.fourCC == "DXT5")
        blockBytes = 16;
    else {
        d.error = "unsupported FourCC " + d.fourCC;
        return d;
    }
    int faceCount = 1;
    // With flag 0x200 set, only the faces whose bits (10 and up) are set are stored; without it
    // there is one face.
    if (d.caps2 & 0x200) {
        faceCount = 0;
        for (int i = 0; i < 6; ++i)
            faceCount += (d.caps2 >> (10 + i)) & 1;
    }
    size_t offset = 128;
    for (int f = 0; f < faceCount; ++f) {
        std::vector<Picture> levels;
        uint32_t w = d.width, h = d.height;
        for (uint32_t level = 0; level < d.mipCount; ++level) {
            // Block counts round up, so a 5x3 level takes 2x1 blocks.
            uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
            size_t size = static_cast<size_t>(bw) * bh * blockBytes;
            if (offset + size > b.size()) {
                d.error = "file ends inside face " + std::to_string(f) + " level " + std::to_string(level);
                return d;
            }
            Picture pic;
            pic.width = static_cast<int>(w);
            pic.height = static_cast<int>(h);
            pic.channels = 4;
            pic.pixels.resize(static_cast<size_t>(w) * h * 4);
            for (uint32_t by = 0; by < bh; ++by)
                for (uint32_t bx = 0; bx < bw; ++bx) {
                    const uint8_t* blk = &b[offset + (static_cast<size_t>(by) * bw + bx) * blockBytes];
                    uint8_t px[16][4];
                    if (d.fourCC == "DXT1") {
                        decodeColour(blk, false, px);
                    } else {
                        // In DXT3 and DXT5, the first 8 bytes of a block hold alpha and the last 8
                        // hold colour.
                        decodeColour(blk + 8, true, px);
                        if (d.fourCC == "DXT3") {
                            for (int k = 0; k < 16; ++k)
                                px[k][3] = static_cast<uint8_t>(((blk[k / 2] >> (4 * (k & 1))) & 15) * 17);
                        } else {
                            decodeDxt5Alpha(blk, px);
                        }
                    }
                    for (int k = 0; k < 16; ++k) {
                        uint32_t x = bx * 4 + k % 4, y = by * 4 + k / 4;
                        // Pixels of edge blocks that fall outside the level are dropped.
                        if (x < w && y < h)
                            std::memcpy(&pic.pixels[(static_cast<size_t>(y) * w + x) * 4], px[k], 4);
                    }
                }
            offset += size;
            levels.push_back(std::move(pic));
            // Each level halves both sides, never going below 1.
            w = std::max<uint32_t>(1, w / 2);
            h = std::max<uint32_t>(1, h / 2);
        }
        d.faces.push_back(std::move(levels));
    }
    // The file must end exactly after the last level. Faces already decoded stay in `d`, but `ok`
    // remains unset.
    if (offset != b.size()) {
        d.error = "trailing bytes after the last level";
        return d;
    }
    d.ok = true;
    return d;
}

} // namespace orvo::test
