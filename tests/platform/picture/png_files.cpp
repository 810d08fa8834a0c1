/*
 * Reads and writes PNG files through libpng's simplified png_image interface. Whatever the stored
 * format, readPng converts it to 8-bit RGBA and returns it as an Rgba; writePng stores an Rgba's
 * packed RGBA bytes unchanged.
 */
#include "png_files.h"

#include <png.h>

namespace picture::test {

std::optional<Rgba> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // The format is set after the header is read, so finish_read converts every stored format to
    // 8-bit RGBA, and PNG_IMAGE_SIZE then comes to width x height x 4 bytes.
    image.format = PNG_FORMAT_RGBA;
    Rgba out{int(image.width), int(image.height), {}};
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed at width x 4 bytes, top row first, matching Rgba's
    // layout.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

bool writePng(const std::string& path, const Rgba& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Stride 0 again: pixels must hold exactly width x height x 4 bytes, rows packed, top first.
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

}  // namespace picture::test
