#pragma once
// Our own decode of a JPEG at 1/8 of its size, for a picture drawn much smaller than itself
// (a thumbnail, a camera's photo in the main window's pane). libjpeg-turbo's scaled decodes
// still read every coefficient of the stream on one thread, so its 1/8 decode costs nearly
// half a whole one. This one keeps of each block only what the scale needs (the DC term
// alone where the component is not subsampled), skips the other coefficients two codes at
// a time, and splits the stream across the row bands' threads (jpeg_scan_decode.h). It
// takes sequential Huffman streams of 8-bit samples in one scan, grey or YCbCr with
// sampling factors of 1 and 2, as cameras and most writers make them; any other is left to
// libjpeg-turbo, as is every whole decode and every one at 1/2 or 1/4 (where its reduced
// transforms need nearly every coefficient and cost it over twice libjpeg-turbo's work).
// Its pixels are within a tenth of a level of libjpeg-turbo's 1/8 decode on average.
//
// Measured (bench/show/bench_show.cpp, a 12 MP photo, 8 shared cores at a load of 2 to 4):
// 2.6-5.3 ms on the row bands' threads and 11.4-12.0 ms on one, against libjpeg-turbo's
// 11.0 ms.

#include <cstdint>
#include <span>

#include "platform/picture/jpeg/jpeg_decode.h"

namespace picture::detail {

// Writes every row of `rows`, the stream's size at 1/denominator as libjpeg gives it, and
// returns true; false, having written nothing, for a denominator other than 8 and for a
// stream it leaves to libjpeg-turbo. Data that ends early, or is corrupt, decodes as
// libjpeg pads it.
bool decodeReducedJpeg(std::span<const uint8_t> data, int denominator, const JpegRows& rows);

}  // namespace picture::detail
