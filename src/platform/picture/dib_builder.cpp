/*
 * Builds the bitmap a reader decodes into. The constructors check the size against the limits,
 * fill a BITMAPINFO header (and, up to 8 bpp, its colour table), then create either a plain DIB
 * section or a deferred one whose rows a callback writes. The destructor deletes the bitmap unless
 * release has handed it on.
 */
#include "platform/picture/dib_builder.h"

#include <algorithm>
#include <memory>

#include "platform/picture/invalid_picture.h"
#include "platform/picture/limits.h"

namespace picture::detail {

DibBuilder::DibBuilder(const char* format, int64_t width, int64_t height, int bpp,
                       std::span<const gdi::RGBQUAD> table)
    : DibBuilder(format, width, height, bpp, table, nullptr) {}

DibBuilder::DibBuilder(const char* format, int64_t width, int64_t height, int bpp, std::function<void(void*)> produce)
    : DibBuilder(format, width, height, bpp, {}, std::move(produce)) {}

DibBuilder::DibBuilder(const char* format, int64_t width, int64_t height, int bpp,
                       std::span<const gdi::RGBQUAD> table, std::function<void(void*)> produce)
    : width_(0), height_(0), bpp_(bpp), stride_(0) {
    // The size is checked before the narrowing to int below.
    checkPictureSize(format, width, height, bpp);
    width_ = int(width);
    height_ = int(height);
    stride_ = dibStride(width, bpp);
    auto info = std::make_unique<gdi::BITMAPINFO>();
    info->bmiHeader = {sizeof(gdi::BITMAPINFOHEADER), width_, height_, 1, gdi::WORD(bpp),
                       gdi::BI_RGB, 0, 0, 0, 0, 0};
    // A table shorter than 2^bpp is recorded in biClrUsed. A full one leaves it 0, meaning all
    // entries, so at 4 bpp 16 entries give 0 and 5 give 5. Entries past 2^bpp are dropped.
    if (bpp <= 8) {
        const size_t full = size_t{1} << bpp;
        const size_t n = std::min(table.size(), full);
        std::copy_n(table.begin(), n, info->bmiColors);
        info->bmiHeader.biClrUsed = n == full ? 0 : gdi::DWORD(n);
    }
    void* bits = nullptr;
    // A non-empty produce selects the deferred section.
    bitmap_ = produce ? gdi::CreateDeferredDIBSection(info.get(), &bits, std::move(produce))
                      : gdi::CreateDIBSection(0, info.get(), gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_) throw PictureOutOfMemory("no memory for a " + std::to_string(width) + "x" +
                                           std::to_string(height) + " bitmap");
    bits_ = static_cast<uint8_t*>(bits);
}

DibBuilder::~DibBuilder() {
    if (bitmap_) gdi::DeleteObject(bitmap_);
}

gdi::HBITMAP DibBuilder::release() {
    const gdi::HBITMAP b = bitmap_;
    // Cleared so that the destructor no longer deletes it.
    bitmap_ = 0;
    return b;
}

}  // namespace picture::detail
