#pragma once
// The pixels of a reduced decode, from what its scan kept of each block
// (jpeg_scan_decode.h): the block's samples at the reduced size, a subsampled component's
// in as many more as its subsampling takes, so that every component's samples lie on the
// picture's grid; then YCbCr turned into the DIB's BGR as JFIF says. Bands of rows go to the
// row bands' threads.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/picture/jpeg/jpeg_decode.h"
#include "platform/picture/jpeg/jpeg_scan_decode.h"

namespace picture::detail {

struct ReducedComponent {
    int index = 0;          // its place in the frame: Y, Cb, Cr
    int scanIndex = 0;      // its place in the scan
    int across = 1, down = 1;  // each block's samples: 1, 2, 4 or 8, one per pixel
    int h = 1, v = 1;          // its blocks in an MCU, across and down
    int dcQuant = 1;           // the quantisation of its DC terms
    std::vector<int> blocks;  // where each of its blocks in an MCU (row by row) begins in the MCU's record
};

// Writes every row of `rows` (a bottom-up 24-bpp DIB of the reduced size), width x 3 bytes
// of each. One component is grey, three are Y, Cb and Cr by their index.
void writeReducedPixels(const std::vector<ReducedComponent>& components, const ScanLayout& layout,
                        const DecodedScan& scan, const JpegRows& rows);

}  // namespace picture::detail
