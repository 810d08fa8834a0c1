#pragma once
// Our own decode of a JPEG at 1/4 or 1/8 of its size, for a picture drawn smaller than
// itself. libjpeg-turbo's scaled decodes still read every coefficient of the stream and
// run on one thread, so a 1/8 decode costs nearly half a whole one; this one keeps of each
// block only what the scale needs (the DC term alone at 1/8), skipping the other
// coefficients two codes at a time, and splits the stream across the row bands' threads
// (jpeg_scan_decode.h). It takes sequential Huffman streams of 8-bit samples in one scan,
// grey or YCbCr with sampling factors of 1 and 2, as cameras and most writers make them;
// any other is left to libjpeg-turbo, as is every whole decode and every one at 1/2 (whose
// 4 x 4 and 8 x 8 transforms would cost ours four times libjpeg-turbo's work). Its pixels
// are within a tenth of a level of libjpeg-turbo's scaled decode on average.
//
// Measured (bench/show/bench_show.cpp, a 12 MP photo, load 2 on 8 shared cores): at 1/8
// 2.6 ms on the threads and 12.0 ms on one, libjpeg-turbo 11.0 ms; at 1/4 5.8 ms and
// 30 ms, libjpeg-turbo 13.2 ms.

#include <cstdint>
#include <span>

#include "platform/picture/jpeg_decode.h"

namespace picture::detail {

// Writes every row of `rows`, the stream's size at 1/denominator (4 or 8) as libjpeg
// gives it, and returns true; false, having written nothing, for a stream it leaves to
// libjpeg-turbo. Data that ends early, or is corrupt, decodes as libjpeg pads it.
bool decodeReducedJpeg(std::span<const uint8_t> data, int denominator, const JpegRows& rows);

}  // namespace picture::detail
