#pragma once
// Packed DIBs (header, colour table, rows) made in memory, as pattern brushes and the
// DIB transfers take them; pixels are given top row first whatever the row order.

#include <cstring>
#include <functional>
#include <vector>

#include "canvas.h"

namespace gdi::test {

struct PackedDib {
    std::vector<uint8_t> bytes;
    size_t bitsOffset = 0;

    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
    const uint8_t* bits() const { return bytes.data() + bitsOffset; }
};

// pixel(x, y) is the raw value as getPixel reads it.
inline PackedDib packedDib(int width, int height, int bpp, bool topDown, const std::vector<RGBQUAD>& table,
                           const std::function<uint32_t(int, int)>& pixel) {
    const BITMAPINFO info = dibInfo(width, topDown ? -height : height, bpp, table);
    const int stride = dibStride(width, bpp);
    PackedDib dib;
    dib.bitsOffset = sizeof(BITMAPINFOHEADER) + table.size() * sizeof(RGBQUAD);
    dib.bytes.assign(dib.bitsOffset + size_t(stride) * size_t(height), 0);
    std::memcpy(dib.bytes.data(), &info, dib.bitsOffset);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = dib.bytes.data() + dib.bitsOffset + size_t(topDown ? y : height - 1 - y) * size_t(stride);
        for (int x = 0; x < width; ++x) putPixel(row, bpp, x, pixel(x, y));
    }
    return dib;
}

}  // namespace gdi::test
