/*
 * Decodes JPEG bytes held in memory with libjpeg, using a source manager that serves the data in
 * chunks and an error manager that keeps messages instead of printing them. decodeJPEG zeroes a
 * JpegDecode and runs decode(). decode() installs both managers and reads the header. It refuses
 * CMYK and YCCK files and oversized images, then reads scanlines bottom row first into the
 * DecodedImage. libjpeg errors long-jump back into decode(); the kept message then becomes *error
 * and the image is reset. The first warning becomes image.warning.
 */
#include "loaders/JPEGLoader.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>

namespace corvane {

namespace {

constexpr size_t kChunkBytes = 1024;
// 0xFF followed by the end-of-image marker code: what fillInput serves, again and again, once the
// data is used up.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// The source manager: the data in chunks, then end-of-image markers.
struct JpegSource {
    // The manager must be the first member, so that the cinfo->src pointer can be cast back to the
    // JpegSource.
    jpeg_source_mgr manager;
    const uint8_t* data;
    size_t size;
    size_t position;
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// Serves the next kChunkBytes or whatever is left. For size 2500 it serves 1024, 1024 and 452
// bytes, then the end marker.
boolean fillInput(j_decompress_ptr cinfo)
{
    JpegSource* s = reinterpret_cast<JpegSource*>(cinfo->src);
    if (s->position >= s->size) {
        // The data ended before the image did: end the image here.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        s->manager.next_input_byte = kEndOfImage;
        s->manager.bytes_in_buffer = sizeof kEndOfImage;
        return TRUE;
    }
    const size_t chunk = s->size - s->position < kChunkBytes ? s->size - s->position : kChunkBytes;
    s->manager.next_input_byte = s->data + s->position;
    s->manager.bytes_in_buffer = chunk;
    s->position += chunk;
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    size_t left = static_cast<size_t>(count);
    // After the data ends, each refill serves the two marker bytes, so even a skip past the end
    // finishes.
    while (left > src->bytes_in_buffer) {
        left -= src->bytes_in_buffer;
        fillInput(cinfo);
    }
    src->next_input_byte += left;
    src->bytes_in_buffer -= left;
}

// The error manager: errors jump back to decode(), messages are kept, not
// printed.
struct JpegErrors {
    // First member, so that cinfo->err can be cast back to the JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];
};

// Formats the fatal message into message and long-jumps to decode()'s setjmp; it never returns.
void errorExit(j_common_ptr cinfo)
{
    JpegErrors* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    e->manager.format_message(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void emitMessage(j_common_ptr cinfo, int level)
{
    JpegErrors* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    // Non-negative levels are trace output; negative levels are warnings.
    if (level >= 0) // trace output
        return;
    // num_warnings counts every warning, but only the first one's text is kept.
    if (e->manager.num_warnings++ == 0)
        e->manager.format_message(cinfo, e->warning);
}

// Keeps libjpeg from printing anything.
void outputMessage(j_common_ptr) {}

// Everything one decode needs. libjpeg reports errors by long-jumping back
// into decode(), whose frame therefore holds no object with a destructor.
struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    JpegSource source;
    DecodedImage* image;
};

void fail(JpegDecode& d, const char* message)
{
    // snprintf cuts the text to the buffer size and always ends it with a terminator.
    std::snprintf(d.errors.message, sizeof d.errors.message, "%s", message);
}

// In a function of its own: the message is built with std::string, which
// must not live in decode()'s frame when libjpeg jumps out of it.
bool checkSize(JpegDecode& d, JDIMENSION width, JDIMENSION height, int components)
{
    std::string why;
    if (checkImageSize(width, height, static_cast<uint64_t>(components), &why))
        return true;
    fail(d, why.c_str());
    return false;
}

bool decode(JpegDecode& d)
{
    jpeg_decompress_struct& cinfo = d.cinfo;
    cinfo.err = jpeg_std_error(&d.errors.manager);
    d.errors.manager.error_exit = errorExit;
    d.errors.manager.emit_message = emitMessage;
    d.errors.manager.output_message = outputMessage;
    // errorExit returns here with 1, with message already filled; destroying the decompressor
    // frees libjpeg's memory.
    if (setjmp(d.errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.src = &d.source.manager;
    d.source.manager.init_source = initSource;
    d.source.manager.fill_input_buffer = fillInput;
    d.source.manager.skip_input_data = skipInput;
    d.source.manager.resync_to_restart = jpeg_resync_to_restart;
    d.source.manager.term_source = termSource;
    d.source.manager.next_input_byte = nullptr;
    d.source.manager.bytes_in_buffer = 0;

    // A malformed header long-jumps to the setjmp above.
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        fail(d, "CMYK JPEG files are not supported");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // Every colour space other than grey is requested as RGB, and libjpeg converts to it.
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Checked before jpeg_start_decompress and before the pixel buffer is allocated, so a huge
    // declared size costs nothing.
    if (!checkSize(d, cinfo.image_width, cinfo.image_height, grey ? 1 : 3)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);

    DecodedImage& image = *d.image;
    const size_t rowBytes =
        static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(cinfo.output_components);
    image.width = static_cast<int32_t>(cinfo.output_width);
    image.height = static_cast<int32_t>(cinfo.output_height);
    image.format = grey ? TextureFormat::Luminance : TextureFormat::RGB;
    image.pixels.assign(rowBytes * cinfo.output_height, 0);
    // Scanline s goes to row height - 1 - s: bottom row first.
    while (cinfo.output_scanline < cinfo.output_height) {
        // Example for output_height 4: scanline 0 goes to row 3 and scanline 3 goes to row 0.
        JSAMPROW row =
            image.pixels.data() + (cinfo.output_height - 1 - cinfo.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            fail(d, "libjpeg stopped before the last scanline");
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

bool decodeJPEG(const uint8_t* data, size_t size, DecodedImage& image, std::string* error)
{
    JpegDecode d;
    // Zeroing leaves libjpeg's structures and pointers null and the message and warning as empty
    // strings.
    std::memset(&d, 0, sizeof d);
    d.source.data = data;
    d.source.size = size;
    d.image = &image;
    if (!decode(d)) {
        // Drops any pixels already written, so a failure gives an empty image.
        image = DecodedImage();
        if (error)
            *error = d.errors.message;
        return false;
    }
    // Empty when no warning was emitted, because the buffer was zeroed.
    image.warning = d.errors.warning;
    return true;
}

Ref<Texture> JPEGLoader::loadFromFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // bytes lives until the texture is made, so the decoder reads valid memory.
    return readFile(path, bytes) ? decodeToTexture(decodeJPEG, bytes.data(), bytes.size(), path)
                                 : nullptr;
}

} // namespace corvane
