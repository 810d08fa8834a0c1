// Bitmaps: over caller memory, copied from gdi bitmaps and icons; their size, format,
// pixels, turning and mirroring, and their end.

#include <cstring>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/gdiplus/objects.h"
#include "platform/gdiplus/session.h"
#include "platform/sys/row_bands.h"

namespace gdiplus {

using namespace detail;

namespace {

// The 32-bpp layouts that caller memory may use. GdipBitmapGetPixel reads each of them as four
// bytes per pixel.
bool isViewFormat(PixelFormat f) {
    return f == PixelFormat32bppPARGB || f == PixelFormat32bppARGB || f == PixelFormat32bppRGB;
}

// Composes one step's new-to-old coordinate map (old = n applied to new) into the
// memory map.
void compose(GpImage& image, int64_t na, int64_t nb, int64_t nc, int64_t nd, int64_t ne, int64_t nf) {
    // The orientation sends a shown pixel (x, y) to memory (a*x + b*y + c, d*x + e*y + f).
    // Substituting old = n(new) into it gives the new map. o keeps the previous values while m is
    // overwritten.
    Orientation& m = image.orientation;
    const Orientation o = m;
    m.a = o.a * na + o.b * nd;
    m.b = o.a * nb + o.b * ne;
    m.c = o.a * nc + o.b * nf + o.c;
    m.d = o.d * na + o.e * nd;
    m.e = o.d * nb + o.e * ne;
    m.f = o.d * nc + o.e * nf + o.f;
}

void rotateFlip(GpImage& image, int type) {
    const int64_t w = image.width, h = image.height;
    switch (type & 3) {
    case 1:  // a quarter turn clockwise: the new top-left pixel was the bottom-left one
        // New (x, y) was old (y, h - 1 - x), and the width and height trade places. Example: with
        // w = 3 and h = 2, new (0, 0) was old (0, 1).
        compose(image, 0, 1, 0, -1, 0, h - 1);
        std::swap(image.width, image.height);
        break;
    case 2: compose(image, -1, 0, w - 1, 0, -1, h - 1); break;
    case 3:
        // The other quarter turn: new (x, y) was old (w - 1 - y, x), so the new top-left pixel was
        // the old top-right one.
        compose(image, 0, -1, w - 1, 1, 0, 0);
        std::swap(image.width, image.height);
        break;
    default: break;
    }
    // The flip follows any turn and uses the width after the swap.
    if (type & 4) compose(image, -1, 0, image.width - 1, 0, 1, 0);
}

Status finish(std::unique_ptr<GpImage> made, GpImage** out) {
    // A null image from a maker is reported as OutOfMemory. Otherwise the image is registered and
    // handed out.
    if (!made) return OutOfMemory;
    *out = registerImage(std::move(made));
    return Ok;
}

}  // namespace

namespace detail {

std::unique_ptr<GpImage> imageFromBitmap(uint32_t bitmapHandle, std::optional<int> transparentIndex,
                                         bool straightAlpha) {
    const auto* source = gdi::detail::registry().get<gdi::detail::Bitmap>(bitmapHandle);
    if (!source) return nullptr;
    const gdi::detail::Surface& s = source->surface;
    bool alpha = false;
    std::vector<uint32_t> raw(size_t(s.width));
    // Alpha is scanned only for 32-bpp bitmaps with straight alpha, and the scan stops at the
    // first nonzero alpha byte. If there is none, the bitmap counts as opaque RGB.
    if (s.bpp == 32 && straightAlpha) {
        for (int y = 0; y < s.height && !alpha; ++y) {
            gdi::detail::readRaw(s, y, 0, s.width, raw.data());
            for (uint32_t v : raw) alpha = alpha || (v >> 24) != 0;
        }
    }
    const bool keyed = transparentIndex && s.bpp <= 8;
    // Alpha decides first and then depth. 16 bpp, like any depth not listed, is reported as
    // 24bppRGB.
    const PixelFormat format = alpha   ? PixelFormat32bppARGB
                               : s.bpp == 32 ? PixelFormat32bppRGB
                               : s.bpp == 1  ? PixelFormat1bppIndexed
                               : s.bpp == 4  ? PixelFormat4bppIndexed
                               : s.bpp == 8  ? PixelFormat8bppIndexed
                                             : PixelFormat24bppRGB;
    auto image = makeOwnedImage(s.width, s.height, format);
    if (!image) return nullptr;
    // Each band reads its own rows of the bitmap and writes the same rows of the copy.
    sys::forEachRowBand(s.height, sys::minimumBandRows(s.width), [&](int64_t first, int64_t count) {
        // Each band has its own buffers, so bands share only the source and the copy.
        std::vector<uint32_t> raw(size_t(s.width)), bgra(size_t(s.width));
        for (int y = int(first); y < int(first + count); ++y) {
            gdi::detail::readRaw(s, y, 0, s.width, raw.data());
            gdi::detail::rawRowToBgra(s, raw.data(), s.width, bgra.data());
            uint8_t* d = image->scan0 + ptrdiff_t(y) * image->stride;
            // Every copy pixel is written as four BGRA bytes, whatever format is reported.
            for (int x = 0; x < s.width; ++x, d += 4) {
                const uint32_t v = bgra[size_t(x)];
                if (keyed && int(raw[size_t(x)]) == *transparentIndex) continue;  // stays 0
                if (!alpha) {
                    const uint32_t opaque = v | 0xFF000000u;  // colour over alpha 255 is as it is
                    std::memcpy(d, &opaque, 4);
                    continue;
                }
                const unsigned a = v >> 24;
                d[0] = premultiply(v & 0xFF, a);
                d[1] = premultiply((v >> 8) & 0xFF, a);
                d[2] = premultiply((v >> 16) & 0xFF, a);
                d[3] = uint8_t(a);
            }
        }
    });
    return image;
}

std::unique_ptr<GpImage> imageFromIcon(uint32_t iconHandle) {
    const auto* icon = gdi::detail::registry().get<gdi::detail::Icon>(iconHandle);
    if (!icon || !icon->andForm || !icon->xorForm) return nullptr;
    auto image = makeOwnedImage(icon->width, icon->height, PixelFormat32bppARGB);
    if (!image) return nullptr;
    const gdi::detail::Surface& andForm = icon->andForm->surface;
    const gdi::detail::Surface& xorForm = icon->xorForm->surface;
    for (int y = 0; y < icon->height; ++y) {
        const uint8_t* m = andForm.row(y);
        const uint8_t* c = xorForm.row(y);
        uint8_t* d = image->scan0 + ptrdiff_t(y) * image->stride;
        for (int x = 0; x < icon->width; ++x, m += 4, c += 4, d += 4) {
            if (icon->alpha) {
                d[0] = c[0], d[1] = c[1], d[2] = c[2], d[3] = c[3];  // already premultiplied
            } else if (m[0] == 0) {
                d[0] = c[0], d[1] = c[1], d[2] = c[2], d[3] = 255;
            }
            // Under a set mask bit the screen shows through (or is inverted, which a
            // bitmap cannot hold): transparent.
        }
    }
    return image;
}

}  // namespace detail

extern "C" Status GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                            BYTE* scan0, GpBitmap** bitmap) {
    if (const Status s = requireSession(); s != Ok) return s;
    if (!bitmap) return InvalidParameter;
    *bitmap = nullptr;
    if (width <= 0 || height <= 0) return InvalidParameter;
    if (!isViewFormat(format)) return NotImplemented;
    if (!scan0) {
        // Without caller memory the bitmap owns its pixels, with the memory format set to the
        // requested one.
        auto image = makeOwnedImage(width, height, format);
        if (image) image->memoryFormat = format;
        return finish(std::move(image), bitmap);
    }
    const int64_t rowBytes = int64_t{width} * 4;
    const int64_t magnitude = stride < 0 ? -int64_t{stride} : stride;
    // A negative stride means bottom-up rows, but its magnitude must cover a row and be 4-aligned.
    // Example: width 10 needs 40 bytes, so -40 passes and 42 fails.
    if (magnitude < rowBytes || stride % 4 != 0) return InvalidParameter;
    auto image = std::make_unique<GpImage>();
    image->memoryWidth = image->width = width;
    image->memoryHeight = image->height = height;
    // The caller's memory is used in place, so it must outlive the bitmap.
    image->scan0 = scan0;
    image->stride = stride;
    image->memoryFormat = image->format = format;
    return finish(std::move(image), bitmap);
}

extern "C" Status GdipCreateBitmapFromHBITMAP(gdi::HBITMAP hbm, gdi::HPALETTE, GpBitmap** bitmap) {
    if (const Status s = requireSession(); s != Ok) return s;
    if (!bitmap) return InvalidParameter;
    *bitmap = nullptr;
    if (!gdi::detail::registry().get<gdi::detail::Bitmap>(hbm)) return InvalidParameter;
    // The palette is ignored. With straightAlpha false, a 32-bpp bitmap's alpha is never scanned,
    // so it comes out as PixelFormat32bppRGB.
    return finish(imageFromBitmap(hbm, std::nullopt, false), bitmap);
}

extern "C" Status GdipCreateBitmapFromHICON(gdi::HICON icon, GpBitmap** bitmap) {
    if (const Status s = requireSession(); s != Ok) return s;
    if (!bitmap) return InvalidParameter;
    *bitmap = nullptr;
    if (!gdi::detail::registry().get<gdi::detail::Icon>(icon)) return InvalidParameter;
    return finish(imageFromIcon(icon), bitmap);
}

extern "C" Status GdipDisposeImage(GpImage* image) {
    if (const Status s = requireSession(); s != Ok) return s;
    return releaseImage(image) ? Ok : InvalidParameter;
}

extern "C" Status GdipGetImageBounds(GpImage* image, GpRectF* rect, Unit* unit) {
    if (const Status s = requireSession(); s != Ok) return s;
    // Bounds are in pixels from the origin and follow the turned size.
    if (!isLiveImage(image) || !rect || !unit) return InvalidParameter;
    *rect = {0, 0, REAL(image->width), REAL(image->height)};
    *unit = UnitPixel;
    return Ok;
}

extern "C" Status GdipGetImageWidth(GpImage* image, UINT* width) {
    if (const Status s = requireSession(); s != Ok) return s;
    if (!isLiveImage(image) || !width) return InvalidParameter;
    *width = UINT(image->width);
    return Ok;
}

extern "C" Status GdipGetImageHeight(GpImage* image, UINT* height) {
    if (const Status s = requireSession(); s != Ok) return s;
    if (!isLiveImage(image) || !height) return InvalidParameter;
    *height = UINT(image->height);
    return Ok;
}

extern "C" Status GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
    if (const Status s = requireSession(); s != Ok) return s;
    if (!isLiveImage(image) || !format) return InvalidParameter;
    *format = image->format;
    return Ok;
}

extern "C" Status GdipImageRotateFlip(GpImage* image, RotateFlipType type) {
    if (const Status s = requireSession(); s != Ok) return s;
    // Bits 0 and 1 count quarter turns and bit 2 adds a horizontal flip. Only the orientation
    // changes; no pixels move.
    if (!isLiveImage(image) || type < 0 || type > 7) return InvalidParameter;
    rotateFlip(*image, type);
    return Ok;
}

extern "C" Status GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color) {
    if (const Status s = requireSession(); s != Ok) return s;
    if (!isLiveImage(bitmap) || !color) return InvalidParameter;
    if (x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) return InvalidParameter;
    const Orientation& o = bitmap->orientation;
    // x and y are in the turned image, and the orientation finds the pixel's place in memory.
    const int64_t mx = o.a * x + o.b * y + o.c, my = o.d * x + o.e * y + o.f;
    const uint8_t* p = bitmap->scan0 + my * bitmap->stride + mx * 4;
    ARGB a = p[3], r = p[2], g = p[1], b = p[0];
    // 32bppRGB ignores the stored alpha, PARGB is unpremultiplied, and ARGB is returned as stored.
    if (bitmap->memoryFormat == PixelFormat32bppRGB) a = 255;
    else if (bitmap->memoryFormat == PixelFormat32bppPARGB)
        r = unpremultiply(r, a), g = unpremultiply(g, a), b = unpremultiply(b, a);
    *color = a << 24 | r << 16 | g << 8 | b;
    return Ok;
}

}  // namespace gdiplus
