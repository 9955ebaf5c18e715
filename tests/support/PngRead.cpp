/*
 * Reads a PNG file into an Image through libpng's simplified API, asking for RGBA when the file
 * has alpha and for RGB otherwise.
 */
#include "support/PngRead.h"

#include <png.h>

#include <cstring>

namespace orvo::test {

bool readPng(const std::string& path, Image& out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Setting format before the finish call makes libpng convert the stored data into this layout,
    // and PNG_IMAGE_SIZE then sizes the buffer for it.
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.channels = alpha ? 4 : 3;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use packed rows.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace orvo::test
