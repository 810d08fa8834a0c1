/*
 * Makes and frees the 8-bpp DIB section whose palette index is read as coverage.
 */
#include "image/TextCoverage.h"

TextCoverage::~TextCoverage() {
    if (bitmap_) gdi::DeleteObject(bitmap_);
}

bool TextCoverage::Initialize(int32_t width, int32_t height) {
    // A second Initialize replaces the earlier bitmap; clearing the handle first leaves none when
    // creation fails.
    if (bitmap_) gdi::DeleteObject(bitmap_);
    bitmap_ = 0;
    gdi::BITMAPINFO info{};
    gdi::BITMAPINFOHEADER& h = info.bmiHeader;
    h.biSize = sizeof(gdi::BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;  // bottom-up
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = gdi::BI_RGB;
    h.biClrUsed = 256;
    // Palette entry i is grey level i, so a pixel's byte is its coverage.
    for (int i = 0; i < 256; ++i) info.bmiColors[i] = {gdi::BYTE(i), gdi::BYTE(i), gdi::BYTE(i), 0};
    void* bits = nullptr;
    bitmap_ = gdi::CreateDIBSection(0, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_) return false;
    bits_ = static_cast<uint8_t*>(bits);
    width_ = width, height_ = height;
    // Each row is padded to four bytes: width 5 gives a stride of 8.
    stride_ = (size_t(width) + 3) / 4 * 4;
    return true;
}
