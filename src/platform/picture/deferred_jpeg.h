#pragma once
// A JPEG picture whose pixels are decoded only when they are needed. The loader checks the
// stream as far as the decode will meet errors and allocates the whole bitmap; the decode
// into it runs at the first use of the bitmap's pixels (gdi::DeferBitmapPixels). Drawn
// smaller than itself before that, the picture is decoded at 1/2, 1/4 or 1/8 of its size
// instead, which costs a fraction of the whole decode; that smaller bitmap serves drawing
// only, and the picture's own bitmap, size and pixels stay the whole picture's.

#include <cstdint>
#include <vector>

#include "platform/picture/picture.h"

namespace picture::detail {

class DeferredJpeg {
public:
    DeferredJpeg(std::vector<uint8_t> bytes, int width, int height);

    // Decodes the whole picture into a bottom-up 24-bpp DIB of the picture's size, and lets
    // the stream and any smaller decode go: they are of no more use.
    void decodeWhole(uint8_t* bits, int64_t stride);
    // A bitmap picture decoded at the smallest of 1/8, 1/4 and 1/2 of the size that still
    // covers width x height, kept for the next drawing at that scale; no picture when only
    // the whole size covers it, or when the decode fails.
    Picture reducedFor(int width, int height);

private:
    std::vector<uint8_t> bytes_;
    int width_, height_;
    Picture reduced_;
    int reducedDenominator_ = 0;
};

}  // namespace picture::detail
