/*
 * Keeps the pixel limit that the size checks use and tests a size against both limits, pixel count
 * and DIB bytes, either as a yes-or-no answer or as a refusal with its reason. The limit starts at
 * the default; only testing::setPixelLimit changes it.
 */
#include "platform/picture/limits.h"

#include <string>

#include "platform/picture/invalid_picture.h"
#include "platform/picture/picture.h"

namespace picture {

namespace {
int64_t gPixelLimit = detail::kDefaultPixelLimit;
}  // namespace

namespace testing {
void setPixelLimit(int64_t pixels) {
    // A negative count puts the default back.
    gPixelLimit = pixels < 0 ? detail::kDefaultPixelLimit : pixels;
}
}  // namespace testing

bool WithinPixelLimit(int64_t width, int64_t height) {
    // Rows are sized at 32 bpp, the widest: 16384 pixels across make a 65536-byte stride.
    return width >= 1 && height >= 1 && width <= 0xFFFFFFFFll && height <= 0xFFFFFFFFll &&
           width * height <= gPixelLimit && detail::dibStride(width, 32) * height <= detail::kMaxDibBytes;
}

namespace detail {

int64_t pixelLimit() { return gPixelLimit; }

void checkPictureSize(const char* format, int64_t width, int64_t height, int bpp) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // A side below 1 is refused as empty, before the size checks.
    if (width < 1 || height < 1) refuse(std::string(format) + ": empty picture " + size);
    // Both factors are below 2^32, so the products fit 64 bits.
    if (width > 0xFFFFFFFFll || height > 0xFFFFFFFFll || width * height > gPixelLimit ||
        dibStride(width, bpp) * height > kMaxDibBytes)
        refuse(std::string(format) + ": " + size + " is too large");
}

}  // namespace detail

}  // namespace picture
