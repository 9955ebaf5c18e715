/*
 * Decodes PNG bytes held in memory into a DecodedImage with libpng, and gives the three PNGLoader
 * entry points a common path to a texture. decodePNG checks the signature, then decode() drives
 * libpng over one PngDecode record: readBytes feeds libpng from the buffer, and onError stores
 * libpng's message and jumps back to the setjmp point in decode(), which frees the libpng
 * structures and reports failure. Expansion calls bring every input to 8-bit RGB, RGBA, grey or
 * grey-alpha before the size check and the row reads.
 */
#include "loaders/PNGLoader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace corvane {

namespace {

// Everything one decode needs, reached from libpng's callbacks. libpng
// reports errors by long-jumping out of its calls, so the code between the
// jump point and the jump keeps its state here and holds no object with a
// destructor on its own stack.
struct PngDecode {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Offset of the next unread byte in data; readBytes keeps it at or below size.
    size_t position = 0;
    DecodedImage* image = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Zeroed, so an empty first character means no fault has been recorded yet; decode() relies on
    // this at the row-layout check.
    char message[200] = {};
};

void onError(png_structp png, png_const_charp message)
{
    PngDecode* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    std::snprintf(d->message, sizeof d->message, "%s", message);
    // Does not return: control resumes at the setjmp in decode() with a non-zero value.
    png_longjmp(png, 1);
}

// Warnings (odd ancillary chunks, colour profiles) do not stop a decode.
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t count)
{
    PngDecode* d = static_cast<PngDecode*>(png_get_io_ptr(png));
    // Compared with the remaining count rather than position + count, so the sum cannot overflow;
    // e.g. size 100, position 96 and count 8 fail here.
    if (count > d->size - d->position)
        png_error(png, "the PNG data ends early");
    std::memcpy(out, d->data + d->position, count);
    d->position += count;
}

void fail(PngDecode& d, const char* message)
{
    std::snprintf(d.message, sizeof d.message, "%s", message);
}

// In a function of its own: the message is built with std::string, which
// must not live in decode()'s frame when libpng jumps out of it.
bool checkSize(PngDecode& d, png_uint_32 width, png_uint_32 height, TextureFormat format)
{
    std::string why;
    if (checkImageSize(width, height, static_cast<uint64_t>(bytesPerPixel(format)), &why))
        return true;
    fail(d, why.c_str());
    return false;
}

TextureFormat formatOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return TextureFormat::RGBA;
    case PNG_COLOR_TYPE_GRAY:
        return TextureFormat::Luminance;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return TextureFormat::LuminanceAlpha;
    default:
        return TextureFormat::RGB;
    }
}

bool decode(PngDecode& d)
{
    // &d becomes the error pointer that onError reads back.
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, onError, onWarning);
    if (!d.png) {
        fail(d, "libpng cannot start a decode");
        return false;
    }
    d.info = png_create_info_struct(d.png);
    if (!d.info) {
        png_destroy_read_struct(&d.png, nullptr, nullptr);
        fail(d, "libpng cannot start a decode");
        return false;
    }
    // Every libpng error after this point lands here with d.message already set by onError; both
    // libpng structures are freed before failure is reported.
    if (setjmp(png_jmpbuf(d.png))) {
        png_destroy_read_struct(&d.png, &d.info, nullptr);
        return false;
    }
    png_set_read_fn(d.png, &d, readBytes);
    png_read_info(d.png, d.info);

    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    const int bitDepth = png_get_bit_depth(d.png, d.info);
    const int colorType = png_get_color_type(d.png, d.info);
    // Palettes become RGB, grey below 8 bits becomes 8-bit grey, and a tRNS chunk becomes an alpha
    // channel, so the colour type read after png_read_update_info is one that formatOf maps.
    if ((colorType == PNG_COLOR_TYPE_PALETTE && bitDepth <= 8) ||
        (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) ||
        png_get_valid(d.png, d.info, PNG_INFO_tRNS))
        png_set_expand(d.png);
    if (bitDepth == 16)
        png_set_strip_16(d.png);
    // Gives 7 for Adam7-interlaced images and 1 otherwise; every pass must read every row so that
    // libpng fills in that pass's pixels.
    const int passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);

    // Read again because the transforms above change it; e.g. an 8-bit palette image with a tRNS
    // chunk comes out as RGBA.
    const TextureFormat format = formatOf(png_get_color_type(d.png, d.info));
    const size_t rowBytes = png_get_rowbytes(d.png, d.info);
    // checkSize runs first, so an oversized image never allocates; rows are stored back to back,
    // so libpng's row size must equal width times the pixel size. A mismatch leaves no message,
    // hence the fallback text.
    if (!checkSize(d, width, height, format) ||
        rowBytes != static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel(format))) {
        if (!d.message[0])
            fail(d, "unexpected PNG row layout after expansion");
        png_destroy_read_struct(&d.png, &d.info, nullptr);
        return false;
    }

    DecodedImage& image = *d.image;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.format = format;
    // Zero-filled, then written row by row; with interlacing each later pass updates rows that are
    // already placed.
    image.pixels.assign(rowBytes * height, 0);
    // The file's first row is the last row in memory.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(d.png, image.pixels.data() + (height - 1 - y) * rowBytes, nullptr);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    return true;
}

} // namespace

bool decodePNG(const uint8_t* data, size_t size, DecodedImage& image, std::string* error)
{
    PngDecode d;
    d.data = data;
    d.size = size;
    d.image = &image;
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        if (error)
            *error = "not a PNG file (no PNG signature)";
        return false;
    }
    if (!decode(d)) {
        // Clears whatever a jump left half filled, so a failed decode never hands back partial
        // pixels.
        image = DecodedImage();
        if (error)
            *error = d.message;
        return false;
    }
    return true;
}

Ref<Texture> PNGLoader::loadFromMemory(const void* data, size_t size)
{
    return decodeToTexture(decodePNG, static_cast<const uint8_t*>(data), size, kMemorySource);
}

Ref<Texture> PNGLoader::loadFromStream(std::istream& stream)
{
    std::vector<uint8_t> bytes;
    // A failed read gives none without calling the decoder.
    return readStream(stream, bytes)
               ? decodeToTexture(decodePNG, bytes.data(), bytes.size(), kStreamSource)
               : nullptr;
}

Ref<Texture> PNGLoader::loadFromFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    return readFile(path, bytes) ? decodeToTexture(decodePNG, bytes.data(), bytes.size(), path)
                                 : nullptr;
}

} // namespace corvane
