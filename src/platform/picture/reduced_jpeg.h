#pragma once
// Our own decode of a JPEG at 1/2, 1/4 or 1/8 of its size, for a picture drawn smaller than
// itself. libjpeg-turbo's scaled decodes still read every coefficient of the stream and
// run on one thread, so a 1/8 decode costs nearly half a whole one; this one keeps of each
// block only the coefficients the scale needs (the DC term alone at 1/8), skipping the
// others a code at a time, and splits the stream across the row bands' threads
// (jpeg_scan_decode.h). It takes sequential Huffman streams of 8-bit samples in one scan,
// grey or YCbCr, as cameras and most writers make them; any other is left to libjpeg-turbo,
// as is every whole decode. Its pixels differ a little from libjpeg-turbo's scaled decode
// (its transforms of the reduced sizes are its own), by a level or two on average.

#include <cstdint>
#include <span>

#include "platform/picture/jpeg_decode.h"

namespace picture::detail {

// Writes every row of `rows`, the stream's size at 1/denominator (2, 4 or 8) as libjpeg
// gives it, and returns true; false, having written nothing, for a stream it leaves to
// libjpeg-turbo. Data that ends early, or is corrupt, decodes as libjpeg pads it.
bool decodeReducedJpeg(std::span<const uint8_t> data, int denominator, const JpegRows& rows);

}  // namespace picture::detail
