/*
 * Decodes a PNG through libpng's simplified API into a local buffer, touching the caller's picture
 * only after the whole read succeeds.
 */
#include "support/PngPicture.h"

#include <png.h>

namespace gctest {

bool ReadPngPicture(const std::string& path, PngPicture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;  // in memory as little-endian 0xAARRGGBB words
    // The stride of 0 passed below means rows without gaps, as At() expects: 3 x 2 pixels take 6
    // words.
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels = std::move(pixels);
    return true;
}

}  // namespace gctest
