/*
 * Makes a DIB section and a memory DC together, selecting the bitmap into that DC and keeping the
 * DC's prior bitmap so the destructor or releaseBitmap can select it back before deleting the DC;
 * row maps top-counted rows onto either memory order.
 */
#include "platform/gdi/dib_surface.h"

namespace gdi {

DibSurface::DibSurface(int width, int height, int bitsPerPixel, bool bottomUp, const RGBQUAD* colors)
    : width_(width), height_(height), bpp_(bitsPerPixel), bottomUp_(bottomUp) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks gdi for top-down rows.
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    if (bitsPerPixel <= 8) {
        const int entries = 1 << bitsPerPixel;
        for (int i = 0; i < entries; ++i) {
            const auto grey = static_cast<BYTE>(i * 255 / (entries - 1));
            info.bmiColors[i] = colors ? colors[i] : RGBQUAD{grey, grey, grey, 0};
        }
    }
    make(info);
}

DibSurface::DibSurface(const BITMAPINFO& info)
    : width_(info.bmiHeader.biWidth), height_(info.bmiHeader.biHeight < 0 ? -info.bmiHeader.biHeight : info.bmiHeader.biHeight),
      bpp_(info.bmiHeader.biBitCount), bottomUp_(info.bmiHeader.biHeight > 0) {
    make(info);
}

void DibSurface::make(const BITMAPINFO& info) {
    // When gdi refuses, dc_ stays 0, valid() is false and the destructor deletes nothing.
    bitmap_ = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (!bitmap_) return;
    dc_ = CreateCompatibleDC(0);
    previous_ = SelectObject(dc_, bitmap_);
}

DibSurface::~DibSurface() {
    if (dc_) {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
}

// Rows are padded to 4 bytes: width 3 at 24 bpp is 72 bits, (72 + 31) / 32 * 4 = 12 bytes.
int64_t DibSurface::stride() const { return (int64_t{width_} * bpp_ + 31) / 32 * 4; }

uint8_t* DibSurface::row(int y) const {
    // In a bottom-up DIB row 0 is the last line in memory.
    const int64_t line = bottomUp_ ? height_ - 1 - y : y;
    return bits() + line * stride();
}

HBITMAP DibSurface::releaseBitmap() {
    if (dc_) {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        // Zeroing dc_ and bitmap_ keeps the destructor from deleting the DC again or the bitmap
        // now owned elsewhere.
        dc_ = 0;
    }
    const HBITMAP bitmap = bitmap_;
    bitmap_ = 0;
    return bitmap;
}

}  // namespace gdi
