#include "platform/gdi/pattern_image.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/dib_layout.h"

namespace gdi::detail {

namespace {

bool withinPatternSize(int64_t width, int64_t height) { return width * height <= kMaxPatternPixels; }

}  // namespace

std::shared_ptr<const PatternImage> PatternImage::fromPackedDib(const void* packed, UINT usage) {
    if (!packed || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(packed);
    BITMAPINFO info{};
    std::memcpy(&info.bmiHeader, bytes, sizeof(BITMAPINFOHEADER));
    const bool paletteIndices = usage == DIB_PAL_COLORS;
    if (paletteIndices && info.bmiHeader.biBitCount != 1) return nullptr;
    // Header and table as an RGB table would need them; palette indices take half.
    const int64_t rgbInfoBytes = DibInfoBytes(info.bmiHeader, DIB_RGB_COLORS);
    if (rgbInfoBytes <= 0) return nullptr;
    const int64_t tableBytes = rgbInfoBytes - int64_t{sizeof(BITMAPINFOHEADER)};
    int64_t infoBytes = rgbInfoBytes;
    if (paletteIndices) {
        // The indices name entries of a palette that playing into a DIB does not have;
        // the pattern takes the DC's colours instead, as a monochrome bitmap does.
        infoBytes = int64_t{sizeof(BITMAPINFOHEADER)} + tableBytes / 2;
        info.bmiHeader.biClrUsed = 0;
        const std::vector<RGBQUAD> blackWhite = blackWhiteTable();
        std::copy(blackWhite.begin(), blackWhite.end(), info.bmiColors);
    } else {
        std::memcpy(info.bmiColors, bytes + sizeof(BITMAPINFOHEADER), size_t(tableBytes));
    }
    const auto layout = parseDib(&info, DIB_RGB_COLORS);
    if (!layout || !withinPatternSize(layout->width, layout->height)) return nullptr;

    auto image = std::make_shared<PatternImage>();
    image->bytes_.assign(bytes, bytes + infoBytes + layout->imageBytes);
    int64_t topRow = 0;
    image->surface_ = dibView(*layout, image->bytes_.data() + infoBytes, 0, layout->height, topRow);
    image->monochrome_ = paletteIndices;
    image->fromDib_ = true;
    return image;
}

std::shared_ptr<const PatternImage> PatternImage::fromSurface(const Surface& source) {
    if (!withinPatternSize(source.width, source.height)) return nullptr;
    auto image = std::make_shared<PatternImage>();
    image->surface_ = copySurface(source, image->bytes_);
    image->monochrome_ = source.bpp == 1;
    return image;
}

}  // namespace gdi::detail
