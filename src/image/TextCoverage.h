#pragma once
// The glyph coverage of a text drawn on a transparent background (cImage32::DrawTextToDIB):
// gdi draws the lines white on black into an 8-bpp DIB section whose colours are the 256
// greys, so that each pixel's level is its coverage. A quarter of the memory of the text
// image of premultiplied colour that follows from it, and, where that image would only be
// blended onto a picture as it is, the colour is blended through the coverage instead
// (gdi::AlphaBlendCoverage) and the image is never made.

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"

class TextCoverage {
public:
    TextCoverage() = default;
    ~TextCoverage();
    TextCoverage(const TextCoverage&) = delete;
    TextCoverage& operator=(const TextCoverage&) = delete;

    // All black, of the size given; false when gdi cannot make it.
    bool Initialize(int32_t width, int32_t height);
    gdi::HBITMAP Bitmap() const { return bitmap_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Row r of the memory, counted from its start: bottom-up, as a cImage32's.
    const uint8_t* MemoryRow(int32_t r) const { return bits_ + size_t(r) * stride_; }

private:
    gdi::HBITMAP bitmap_ = 0;
    uint8_t* bits_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    size_t stride_ = 0;
};
