#pragma once
// Our own decode of a JPEG at 1/2, 1/4 or 1/8 of its size, for a picture drawn much smaller
// than itself (a thumbnail, a camera's photo in the main window's pane). libjpeg-turbo's
// scaled decodes still do most of a whole decode's work on one thread: every coefficient
// of the stream is read, and at 1/2 and 1/4 transformed. This one keeps of each block only
// what the scale needs (the DC term alone where a sample stands for a whole block, its
// coefficients otherwise skipped two codes at a time), decodes two places of the stream
// side by side on each thread, and splits the stream across the row bands' threads
// (jpeg_scan_decode.h). Each sample is the mean of the whole decode's samples it stands
// for, as libjpeg-turbo's scaled decodes make them, within a tenth of a level or so on
// average. It takes sequential Huffman streams of 8-bit samples in one scan, grey or YCbCr
// with sampling factors of 1 and 2, as cameras and most writers make them; any other is
// left to libjpeg-turbo, as is every whole decode.

#include <cstdint>
#include <span>

#include "platform/picture/jpeg/jpeg_decode.h"

namespace picture::detail {

// Writes every row of `rows`, the stream's size at 1/denominator as libjpeg gives it, and
// returns true; false, having written nothing, for a denominator other than 2, 4 and 8 and
// for a stream it leaves to libjpeg-turbo. Data that ends early, or is corrupt, decodes as
// libjpeg pads it.
bool decodeReducedJpeg(std::span<const uint8_t> data, int denominator, const JpegRows& rows);

}  // namespace picture::detail
