/*
 * Encodes rows of 8-bit pixels as PNG with libpng and can write the result to a file. encodePng
 * checks its arguments and sets up libpng with a callback that appends every output block to the
 * caller's vector. It then emits the rows, in reverse memory order when bottomUp is set. libpng
 * errors long-jump back to a setjmp point, which clears the output and returns false. writePng
 * encodes into a local buffer, writes that buffer to the file with stdio, and puts the path in
 * front of every error message.
 */
#include "image/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace corvane {

namespace {

// libpng's write callback: appends each block to the vector registered as the io pointer. A failed
// allocation becomes png_error, which long-jumps back to encodePng's setjmp, so no C++ exception
// passes through libpng.
void appendBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

// There is nothing to flush, because the output only grows in memory.
void flushNothing(png_structp) {}

} // namespace

bool encodePng(std::vector<uint8_t>* out, int width, int height, int channels, const uint8_t* pixels, bool bottomUp,
               int compression, std::string* error)
{
    auto failWith = [&](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    // Indexed by channel count; entry 0 is never read, because channels below 1 are refused first.
    static const int kColorTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                      PNG_COLOR_TYPE_RGB_ALPHA};
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4 || !pixels || !out)
        return failWith("bad image dimensions");
    out->clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return failWith("out of memory");
    }
    // Every later libpng error lands here; clearing *out means a failure never leaves half a file
    // behind.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out->clear();
        return failWith("cannot encode PNG");
    }
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_compression_level(png, compression);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 kColorTypes[channels], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int y = 0; y < height; ++y) {
        // With bottomUp, row order is reversed: for height 3, memory rows 2, 1, 0 are written as
        // picture rows 0, 1, 2.
        int row = bottomUp ? height - 1 - y : y;
        png_write_row(png, pixels + static_cast<size_t>(row) * stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels, bool bottomUp,
              int compression, std::string* error)
{
    auto failWith = [&](const std::string& why) {
        if (error)
            *error = path + ": " + why;
        return false;
    };
    std::vector<uint8_t> bytes;
    std::string why;
    if (!encodePng(&bytes, width, height, channels, pixels, bottomUp, compression, &why))
        return failWith(why);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return failWith(std::strerror(errno));
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // errno is saved at once, because fclose may overwrite it.
    int writeErrno = errno;
    // A close failure replaces the reason only when fwrite succeeded, so the first fault is the
    // one reported.
    if (std::fclose(f) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    if (!written)
        return failWith(std::strerror(writeErrno));
    return true;
}

} // namespace corvane
