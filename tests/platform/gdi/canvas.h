/*
 * Builds DIB sections selected into memory DCs, plus helpers for test pixel access. dibInfo fills
 * the header, dibStride sizes a row, and getPixel/putPixel pack one pixel per bit depth. Canvas
 * combines these so that at, set and fill touch the section's memory with no GDI call. Selected
 * puts back a DC's previous object when its scope ends.
 */
#pragma once
// A memory DC holding a DIB section whose memory the tests read and write directly;
// row addresses are worked out here from the DIB rules, not asked of the library.

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"

namespace gdi::test {

// RGBQUAD stores blue first, so the arguments are written in reverse; the reserved byte is 0.
inline RGBQUAD quad(int r, int g, int b) { return {BYTE(b), BYTE(g), BYTE(r), 0}; }

inline BITMAPINFO dibInfo(int width, int height, int bpp, const std::vector<RGBQUAD>& table = {}) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bpp);
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biClrUsed = DWORD(table.size());
    for (size_t i = 0; i < table.size(); ++i) info.bmiColors[i] = table[i];
    return info;
}

// Rows are padded to a multiple of 32 bits: width 9 at 24 bpp gives (216 + 31) / 32 * 4 = 28
// bytes.
inline int dibStride(int width, int bpp) { return (width * bpp + 31) / 32 * 4; }

// Pixel x of a DIB row: 32 bpp 0xAARRGGBB, 24 bpp 0x00RRGGBB, 16 bpp the packed value,
// up to 8 bpp the index.
inline uint32_t getPixel(const uint8_t* p, int bpp, int x) {
    switch (bpp) {
    case 32: { uint32_t v; std::memcpy(&v, p + 4 * x, 4); return v; }
    case 24: return p[3 * x] | (p[3 * x + 1] << 8) | (p[3 * x + 2] << 16);
    case 16: return p[2 * x] | (p[2 * x + 1] << 8);
    case 8: return p[x];
    // At 4 bpp the even pixel is in the high nibble: x = 3 reads the low nibble of byte 1.
    case 4: return (x & 1) ? (p[x / 2] & 15) : (p[x / 2] >> 4);
    // At 1 bpp the leftmost pixel is the most significant bit: x = 0 is bit 7 of byte 0.
    case 1: return (p[x / 8] >> (7 - x % 8)) & 1;
    }
    // Any other depth reads as 0.
    return 0;
}

inline void putPixel(uint8_t* p, int bpp, int x, uint32_t v) {
    switch (bpp) {
    case 32: std::memcpy(p + 4 * x, &v, 4); break;
    case 24: p[3 * x] = uint8_t(v); p[3 * x + 1] = uint8_t(v >> 8); p[3 * x + 2] = uint8_t(v >> 16); break;
    case 16: p[2 * x] = uint8_t(v); p[2 * x + 1] = uint8_t(v >> 8); break;
    case 8: p[x] = uint8_t(v); break;
    // Keeps the neighbouring pixel's nibble.
    case 4: p[x / 2] = (x & 1) ? uint8_t((p[x / 2] & 0xF0) | v) : uint8_t((p[x / 2] & 0x0F) | (v << 4)); break;
    // Sets or clears one bit and leaves the other seven.
    case 1: p[x / 8] = uint8_t(v ? p[x / 8] | (0x80 >> x % 8) : p[x / 8] & ~(0x80 >> x % 8)); break;
    }
}

class Canvas {
public:
    Canvas(int width, int height, int bpp, bool topDown = true, std::vector<RGBQUAD> table = {})
        : width_(width), height_(height), bpp_(bpp), topDown_(topDown),
          stride_(dibStride(width, bpp)) {
        // A negative height asks for a top-down DIB, so row 0 comes first in memory.
        const BITMAPINFO info = dibInfo(width, topDown ? -height : height, bpp, table);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint8_t*>(bits);
        dc_ = CreateCompatibleDC(0);
        old_ = SelectObject(dc_, bitmap_);
        EXPECT_NE(bitmap_, 0u);
        EXPECT_NE(old_, 0u);
    }
    ~Canvas() {
        // The bitmap is put back out of the DC before it is deleted, because GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    uint8_t* bits() const { return bits_; }
    int stride() const { return stride_; }

    uint8_t* row(int y) const {
        // Bottom-up rows run backwards: with height 7, y = 0 is at 6 * stride.
        return bits_ + size_t(topDown_ ? y : height_ - 1 - y) * size_t(stride_);
    }
    // As getPixel reads it.
    uint32_t at(int x, int y) const { return getPixel(row(y), bpp_, x); }
    void set(int x, int y, uint32_t v) { putPixel(row(y), bpp_, x, v); }
    void fill(uint32_t v) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) set(x, y, v);
    }

private:
    int width_, height_, bpp_;
    bool topDown_;
    int stride_;
    HBITMAP bitmap_ = 0;
    HDC dc_ = 0;
    HGDIOBJ old_ = 0;
    uint8_t* bits_ = nullptr;
};

// A selected pen or brush that is put back and deleted at the end of the scope.
class Selected {
public:
    // Members are set in declaration order, so dc_ and object_ are ready before the selection that
    // sets old_.
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
    ~Selected() {
        SelectObject(dc_, old_);
        DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ old_;
};

}  // namespace gdi::test
