#pragma once
// The run-length codes of RLE8 and RLE4 DIBs, walked once for a BMP file and for a
// metafile's bitmap records alike: runs of one index, absolute runs, end of line, end of
// bitmap and delta moves. Rows count from the bottom, as the codes do.

#include <cstdint>

namespace picture::detail {

// Writes one index into a row of 8 bits (or, with rle4, 4 bits) a pixel.
inline void putIndex(uint8_t* row, int64_t x, uint8_t index, bool rle4) {
    if (!rle4) {
        row[x] = index;
        return;
    }
    uint8_t& b = row[x / 2];
    b = (x & 1) ? uint8_t((b & 0xF0) | index) : uint8_t((b & 0x0F) | (index << 4));
}

// Calls put(x, y, index) for each pixel the codes describe (y from the bottom row), unless
// `draw` is false; calls refuse(why), which must not return, for codes that would run
// outside the picture and for data that ends before the end-of-bitmap code while pixels
// are still to come. `r` is a byte reader (has, u8, bytes, skip) at the first code.
template <class Reader, class Put, class Refuse>
void walkRleCodes(Reader& r, int64_t width, int64_t rows, bool rle4, bool draw, Put put, Refuse refuse) {
    // An RLE4 run may cover the padding nibble of an odd-width row.
    const int64_t slack = rle4 && (width & 1) ? 1 : 0;
    auto checkSpan = [&](int64_t x, int64_t y, int64_t n) {
        if (y >= rows) refuse("RLE data past the last row");
        if (x + n > width + slack) refuse("RLE run past the end of a row");
    };
    auto emit = [&](int64_t x, int64_t y, uint8_t index) {
        if (x < width) put(x, y, index);
    };
    int64_t x = 0, y = 0;
    bool endOfBitmap = false;
    // Every code consumes at least two bytes, so the loop ends with the data.
    while (r.has(2)) {
        const uint8_t n = r.u8(), c = r.u8();
        if (n > 0) {
            checkSpan(x, y, n);
            if (draw)
                for (int k = 0; k < n; ++k) emit(x + k, y, rle4 ? uint8_t((k & 1) ? (c & 0x0F) : (c >> 4)) : c);
            x += n;
            continue;
        }
        if (c == 0) {  // end of line
            x = 0;
            ++y;
            continue;
        }
        if (c == 1) {
            endOfBitmap = true;
            break;
        }
        if (c == 2) {  // delta
            if (!r.has(2)) break;
            x += r.u8();
            y += r.u8();
            if (x > width || y > rows) refuse("RLE delta moves outside the picture");
            continue;
        }
        // Absolute run of c pixels, padded to an even number of bytes.
        const int64_t bytes = rle4 ? (c + 1) / 2 : c;
        if (!r.has(uint64_t(bytes))) break;
        checkSpan(x, y, c);
        const auto run = r.bytes(uint64_t(bytes));
        if (draw)
            for (int k = 0; k < c; ++k)
                emit(x + k, y, rle4 ? uint8_t((k & 1) ? (run[size_t(k / 2)] & 0x0F) : (run[size_t(k / 2)] >> 4))
                                    : run[size_t(k)]);
        x += c;
        if ((bytes & 1) && r.has(1)) r.skip(1);
    }
    // Without the end code, the codes must have reached the last pixel: past the last
    // row's end, or to the end of the last row.
    if (!endOfBitmap && y < rows && !(y == rows - 1 && x >= width)) refuse("RLE data ends before the picture does");
}

}  // namespace picture::detail
