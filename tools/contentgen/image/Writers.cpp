/*
 * Encodes Image values into file bytes held in memory: PNG through libpng, JPEG through libjpeg,
 * and DDS with S3TC blocks through stb_dxt. The PNG and JPEG paths first pack the floating-point
 * pixels into 8-bit rows with toByte. They then hand the rows to the library, with errors caught
 * through setjmp and longjmp so that a failure yields an empty vector. encodeDds checks the face
 * count and sizes, builds a 128-byte header, then appends every level of each face's mip chain as
 * compressed 4x4 blocks.
 */
#include "image/Writers.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>

#define STB_DXT_IMPLEMENTATION
// Defining STBDDEF as static keeps the stb_dxt functions internal to this translation unit.
#define STBDDEF static
#include <stb/stb_dxt.h>

namespace contentgen::img {

// ---------------------------------------------------------------- PNG

namespace {

void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the output vector registered by png_set_write_fn; each chunk libpng
    // produces is appended to it.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// There is nothing to flush because the bytes already sit in the vector.
void pngFlush(png_structp) {}

} // namespace

std::vector<uint8_t> encodePng(const Image& im, PngLayout layout)
{
    std::vector<uint8_t> out;
    if (im.empty())
        return out;
    // The enum values equal the channel counts, and they serve both as the row stride and as the
    // colorTypes index.
    const int channels = static_cast<int>(layout);
    std::vector<uint8_t> rows(static_cast<size_t>(im.width()) * im.height() * channels);
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const Color& c = im.at(x, y);
            uint8_t* p = &rows[(static_cast<size_t>(y) * im.width() + x) * channels];
            switch (layout) {
            // Both gray layouts store luminance rather than a single channel.
            case PngLayout::Gray: p[0] = toByte(c.luminance()); break;
            case PngLayout::GrayAlpha: p[0] = toByte(c.luminance()); p[1] = toByte(c.a); break;
            case PngLayout::Rgb: p[0] = toByte(c.r); p[1] = toByte(c.g); p[2] = toByte(c.b); break;
            case PngLayout::Rgba:
                p[0] = toByte(c.r); p[1] = toByte(c.g); p[2] = toByte(c.b); p[3] = toByte(c.a);
                break;
            }
        }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return out;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    // libpng jumps back here on any later error. The partial output is cleared, so callers see
    // only an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    // This table is indexed by channel count, so slot 0 is never used.
    static const int colorTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                     PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, im.width(), im.height(), 8, colorTypes[channels], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < im.height(); ++y)
        png_write_row(png, &rows[static_cast<size_t>(y) * im.width() * channels]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---------------------------------------------------------------- JPEG

namespace {

// mgr is the first member, so the jpeg_error_mgr pointer libjpeg hands to jpegErrorExit can be
// cast back to the whole JpegError.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// This replaces libjpeg's default error exit. It prints the message and never returns, jumping
// instead to the setjmp in compressJpeg.
void jpegErrorExit(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, message);
    std::fprintf(stderr, "contentgen: JPEG encoder: %s\n", message);
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

struct JpegJob {
    int width, height, channels, quality;
    const uint8_t* rows;
    std::vector<uint8_t> out;
};

// Everything the error exit may jump over lives in `job` or `state`, not in
// locals of this function.
bool compressJpeg(JpegJob& job)
{
    struct State {
        jpeg_compress_struct cinfo;
        JpegError err;
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
    };
    // holder releases State on both the success return and the error return.
    std::unique_ptr<State> holder = std::make_unique<State>();
    State* state = holder.get();
    jpeg_compress_struct& cinfo = state->cinfo;
    cinfo.err = jpeg_std_error(&state->err.mgr);
    state->err.mgr.error_exit = jpegErrorExit;
    // This is reached again after a libjpeg error. It tears down the compressor and frees whatever
    // output buffer jpeg_mem_dest had allocated.
    if (setjmp(state->err.jump)) {
        jpeg_destroy_compress(&state->cinfo);
        std::free(state->buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates and grows the buffer itself and stores its final size; it is released with
    // std::free.
    jpeg_mem_dest(&cinfo, &state->buffer, &state->size);
    cinfo.image_width = job.width;
    cinfo.image_height = job.height;
    cinfo.input_components = job.channels;
    cinfo.in_color_space = job.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults needs in_color_space set first, and it resets quality and sampling. That
    // is why the overrides come after it.
    jpeg_set_defaults(&cinfo);
    // The TRUE argument keeps the quantisation values within baseline limits.
    jpeg_set_quality(&cinfo, job.quality, TRUE);
    // Optimised Huffman tables are computed per image, which gives a smaller file at the cost of
    // an extra pass.
    cinfo.optimize_coding = TRUE;
    if (job.channels == 3) {
        // Full-resolution chroma: fine coloured detail (normal maps, sprites) stays sharp.
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The rows are read in place; the cast only satisfies libjpeg's non-const row type.
        // jpeg_write_scanlines advances next_scanline.
        JSAMPROW row = const_cast<JSAMPROW>(&job.rows[static_cast<size_t>(cinfo.next_scanline) * job.width * job.channels]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The bytes are copied out before the compressor and the buffer are released.
    job.out.assign(state->buffer, state->buffer + state->size);
    jpeg_destroy_compress(&cinfo);
    std::free(state->buffer);
    return true;
}

} // namespace

std::vector<uint8_t> encodeJpeg(const Image& im, bool gray, int quality)
{
    std::vector<uint8_t> out;
    if (im.empty())
        return out;
    const int channels = gray ? 1 : 3;
    std::vector<uint8_t> rows(static_cast<size_t>(im.width()) * im.height() * channels);
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const Color& c = im.at(x, y);
            uint8_t* p = &rows[(static_cast<size_t>(y) * im.width() + x) * channels];
            if (gray) {
                p[0] = toByte(c.luminance());
            } else {
                p[0] = toByte(c.r);
                p[1] = toByte(c.g);
                p[2] = toByte(c.b);
            }
        }

    // rows stays alive until this function returns, so the pointer in job remains valid throughout
    // compressJpeg.
    JpegJob job{im.width(), im.height(), channels, quality, rows.data(), {}};
    if (!compressJpeg(job))
        return {};
    return std::move(job.out);
}

// ---------------------------------------------------------------- DDS

std::vector<Image> mipChain(const Image& im)
{
    // Halving continues while either side exceeds 1: a 4x4 image gives levels 4x4, 2x2 and 1x1.
    std::vector<Image> levels{im};
    while (levels.back().width() > 1 || levels.back().height() > 1)
        levels.push_back(levels.back().halved());
    return levels;
}

namespace {

void set32(uint8_t* at, int offset, uint32_t v)
{
    // Writes v little-endian, low byte first, at the offset.
    for (int i = 0; i < 4; ++i)
        at[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// v & (v - 1) clears the lowest set bit, so it is zero only for a single bit: 8 & 7 = 0, while 6 &
// 5 = 4.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

void compressLevel(const Image& im, Dxt format, std::vector<uint8_t>& out)
{
    // Block counts round up, so a 2x2 or 1x1 level still gets one block.
    const int bw = (im.width() + 3) / 4, bh = (im.height() + 3) / 4;
    unsigned char block[64];
    unsigned char dest[16];
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            // Blocks past a small level's edge repeat its last row and column.
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const Color& c = im.atClamp(bx * 4 + i, by * 4 + j);
                    // The block is 16 RGBA pixels in row-major order, 64 bytes, the layout
                    // stb_compress_dxt_block reads.
                    unsigned char* p = &block[(j * 4 + i) * 4];
                    p[0] = toByte(c.r);
                    p[1] = toByte(c.g);
                    p[2] = toByte(c.b);
                    p[3] = toByte(c.a);
                }
            switch (format) {
            case Dxt::Dxt1:
                // Alpha flag 0 produces an 8-byte colour-only block.
                stb_compress_dxt_block(dest, block, 0, STB_DXT_HIGHQUAL);
                out.insert(out.end(), dest, dest + 8);
                break;
            case Dxt::Dxt3: {
                // Explicit 4-bit alpha, row by row, low nibble first.
                for (int k = 0; k < 16; k += 2) {
                    // Rounds 0..255 to 0..15: 255 gives 3952 / 255 = 15, and 128 gives 2047 / 255
                    // = 8.
                    int a0 = (block[k * 4 + 3] * 15 + 127) / 255, a1 = (block[(k + 1) * 4 + 3] * 15 + 127) / 255;
                    // Each byte packs two pixels, so 16 pixels make 8 alpha bytes, followed by the
                    // 8-byte colour block: 16 bytes per block.
                    out.push_back(static_cast<uint8_t>(a0 | (a1 << 4)));
                }
                stb_compress_dxt_block(dest, block, 0, STB_DXT_HIGHQUAL);
                out.insert(out.end(), dest, dest + 8);
                break;
            }
            case Dxt::Dxt5:
                // Alpha flag 1 makes stb emit an interpolated alpha block ahead of the colour, 16
                // bytes in all.
                stb_compress_dxt_block(dest, block, 1, STB_DXT_HIGHQUAL);
                out.insert(out.end(), dest, dest + 16);
                break;
            }
        }
}

} // namespace

std::vector<uint8_t> encodeDds(const std::vector<Image>& faces, Dxt format)
{
    std::vector<uint8_t> out;
    // Any count other than 1 or 6 yields an empty result, which also guarantees that faces[0]
    // exists below.
    if (faces.size() != 1 && faces.size() != 6)
        return out;
    const int w = faces[0].width(), h = faces[0].height();
    if (!isPowerOfTwo(w) || !isPowerOfTwo(h))
        return out;
    for (const Image& f : faces)
        if (f.width() != w || f.height() != h)
            return out;
    const bool cube = faces.size() == 6;
    if (cube && w != h)
        return out;

    int levels = 1;
    // Counts halvings until both sides reach 1: w = 8, h = 2 gives shifts 8/2, 4/1, 2/0, 1/0, so 4
    // levels.
    while ((w >> (levels - 1)) > 1 || (h >> (levels - 1)) > 1)
        ++levels;
    const uint32_t blockBytes = format == Dxt::Dxt1 ? 8 : 16;
    // Example: a 256x256 Dxt1 texture has 64 * 64 blocks of 8 bytes, 32768 bytes.
    const uint32_t level0Size = ((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
    const char* fourCC = format == Dxt::Dxt1 ? "DXT1" : (format == Dxt::Dxt3 ? "DXT3" : "DXT5");

    // The 128-byte header: magic, then the 124-byte DDS_HEADER.
    uint8_t header[128] = {};
    std::memcpy(header, "DDS ", 4);
    set32(header, 4, 124);
    set32(header, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000); // caps, height, width, pixel format, mip count, linear size
    set32(header, 12, static_cast<uint32_t>(h));
    set32(header, 16, static_cast<uint32_t>(w));
    set32(header, 20, level0Size);
    set32(header, 28, static_cast<uint32_t>(levels)); // depth (24) stays 0
    set32(header, 76, 32);                            // pixel format size
    set32(header, 80, 0x4);                           // FourCC present
    std::memcpy(header + 84, fourCC, 4);
    set32(header, 108, 0x1000 | 0x8 | 0x400000);      // texture, complex, mipmap
    set32(header, 112, cube ? 0x200u | 0xFC00u : 0u); // cube map with all six faces
    // The data follows face by face, each face with all of its levels from largest to smallest.
    out.assign(header, header + sizeof(header));

    for (const Image& face : faces)
        for (const Image& level : mipChain(face))
            compressLevel(level, format, out);
    return out;
}

} // namespace contentgen::img
