#pragma once
// A JPEG picture whose pixels are decoded only when they are needed. The loader checks the
// stream as far as the decode will meet errors and allocates the whole bitmap; the decode
// into it runs at the first use of the bitmap's pixels (gdi::CreateDeferredDIBSection). Drawn
// much smaller than itself before that, the picture is decoded at 1/2, 1/4 or 1/8 of its
// size instead, which costs a fraction of the whole decode; that smaller bitmap serves
// drawing only, and the picture's own bitmap, size and pixels stay the whole picture's. The
// smaller decode may be started ahead, on the row bands' helper threads, for a drawing to
// come.
//
// One thread uses it: the one that owns the picture (the windows' thread), which draws it
// and reads its pixels. A decode started ahead only reads the stream on a helper; each
// method that could change or drop the stream waits for it first.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/picture/picture.h"
#include "platform/sys/memory.h"

namespace picture::detail {

class DeferredJpeg {
public:
    DeferredJpeg(int width, int height);
    ~DeferredJpeg();

    // The stream, kept until the whole picture is decoded.
    void keep(sys::UnfilledBytes bytes) { bytes_ = std::move(bytes); }
    // Decodes the whole picture into `bits`, a bottom-up 24-bpp DIB of the picture's size,
    // writing every byte of it, and lets the stream and the smaller bitmap go: the picture
    // is drawn from its own pixels from then on.
    void decodeWhole(uint8_t* bits);
    // A bitmap picture decoded at the smallest of 1/8, 1/4 and 1/2 of the size that is still
    // at least twice width x height, kept for the next drawing at that scale: a prefiltered
    // shrink from there is as sharp as one from the whole picture, and a bare shrink from
    // the smaller decode would blur fine detail or alias it. No picture when only the whole
    // size is big enough, or when the decode fails. A decode started ahead at that scale is
    // finished and taken.
    Picture reducedFor(int width, int height);
    // Starts the decode reducedFor(width, height) will want on the helper threads, unless
    // it is done or under way.
    void decodeAheadFor(int width, int height);

private:
    struct Ahead;

    // The scale reducedFor takes for drawing at width x height; 0 for the whole size.
    int denominatorFor(int width, int height) const;

    sys::UnfilledBytes bytes_;
    int width_, height_;
    Picture reduced_;
    int reducedDenominator_ = 0;
    // Last, so that it goes first: its decode reads the stream.
    std::unique_ptr<Ahead> ahead_;
};

}  // namespace picture::detail
