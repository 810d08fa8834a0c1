#pragma once
// The pixels of a pattern brush, copied when the brush is made, so that the DIB or bitmap
// it came from may go at once. A pattern from a packed DIB keeps the DIB as it was handed
// in (header, colour table, bits), which GetObject hands out as the platform does.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"

namespace gdi::detail {

// Patterns of more pixels are refused: a brush is a tile, and every fill reads it whole.
constexpr int64_t kMaxPatternPixels = int64_t{1} << 24;

class PatternImage {
public:
    // A packed DIB: a BITMAPINFOHEADER, its colour table, then the bits, of any depth and
    // row order that DIB sections take. With DIB_PAL_COLORS the table holds 16-bit palette
    // indices; only a 1-bpp pattern is taken that way, and as a monochrome one. nullptr
    // for what is refused.
    static std::shared_ptr<const PatternImage> fromPackedDib(const void* packed, UINT usage);
    // A copy of a bitmap's pixels; one of 1 bpp is monochrome whatever its colour table.
    static std::shared_ptr<const PatternImage> fromSurface(const Surface& source);

    const Surface& surface() const { return surface_; }
    // Monochrome: 0 bits draw in the DC's text colour, 1 bits in its background colour.
    bool monochrome() const { return monochrome_; }
    // The packed DIB as it was handed in; nullptr for a pattern made from a bitmap.
    const uint8_t* packedDib() const { return fromDib_ ? bytes_.data() : nullptr; }

private:
    std::vector<uint8_t> bytes_;
    Surface surface_;  // over bytes_
    bool monochrome_ = false;
    bool fromDib_ = false;
};

}  // namespace gdi::detail
