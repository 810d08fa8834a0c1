// Brushes, the brush origin and FillRect.

#include <algorithm>

#include "platform/gdi/blit.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"

namespace gdi {

using namespace detail;

namespace {

// The registry takes ownership of the brush and returns its handle. Solid, hatched and null
// brushes keep a null pattern.
HBRUSH addBrush(const LOGBRUSH& log, std::shared_ptr<const PatternImage> pattern = nullptr) {
    auto brush = std::make_unique<Brush>();
    brush->log = log;
    brush->pattern = std::move(pattern);
    return registry().add(std::move(brush), OBJ_BRUSH);
}

}  // namespace

// Only the low three bytes of the colour are kept, so 0x020000FF is stored as 0x000000FF.
HBRUSH CreateSolidBrush(COLORREF color) { return addBrush({BS_SOLID, color & 0x00FFFFFF, 0}); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    // A hatch style outside the range gives handle 0 and no brush.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
    return addBrush({BS_HATCHED, color & 0x00FFFFFF, uintptr_t(hatch)});
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    const Bitmap* b = registry().get<Bitmap>(bitmap);
    if (!b) return 0;
    // A bitmap that cannot serve as a pattern gives 0. The brush's lbHatch keeps the bitmap
    // handle.
    auto pattern = PatternImage::fromSurface(b->surface);
    if (!pattern) return 0;
    return addBrush({BS_PATTERN, 0, bitmap}, std::move(pattern));
}

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
    auto pattern = PatternImage::fromPackedDib(packedDib, usage);
    if (!pattern) return 0;
    // lbHatch points at the pattern's own packed DIB, not the caller's, and lbColor holds the
    // usage.
    const uintptr_t dib = reinterpret_cast<uintptr_t>(pattern->packedDib());
    return addBrush({BS_DIBPATTERNPT, usage, dib}, std::move(pattern));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return 0;
    // Each style goes to its own creator, so their checks apply. DIB usage is the low 16 bits of
    // lbColor, and any unknown style gives 0.
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: return addBrush({BS_NULL, 0, 0});
    case BS_HATCHED: return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(HBITMAP(brush->lbHatch));
    case BS_DIBPATTERNPT:
        return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(brush->lbHatch), brush->lbColor & 0xFFFF);
    default: return 0;
    }
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
    Dc* d = registry().get<Dc>(dc);
    if (!d) return FALSE;
    // The old origin is copied out before the new one is set.
    if (previous) *previous = d->brushOrigin;
    d->brushOrigin = {x, y};
    return TRUE;
}

BOOL GetBrushOrgEx(HDC dc, POINT* origin) {
    const Dc* d = registry().get<Dc>(dc);
    if (!d || !origin) return FALSE;
    *origin = d->brushOrigin;
    return TRUE;
}

// PATCOPY with the given brush whatever the DC's draw mode: its colour (nearest palette
// entry on indexed surfaces) with alpha 0, hatch gaps as the DC's background mode says,
// within the DC's clip.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Dc* d = registry().get<Dc>(dc);
    const Brush* b = registry().get<Brush>(brush);
    if (!d || !rect || !b) return 0;
    Surface* s = dcSurface(*d);
    if (!s) return 1;
    BlitRequest r = dcRequest(*d, s, nullptr, nullptr);
    r.brush = b;
    r.xDst = rect->left, r.yDst = rect->top;
    // The extents are found in 64 bits so that right - left cannot overflow. An empty or inverted
    // rectangle draws nothing.
    r.wDst = int64_t{rect->right} - rect->left, r.hDst = int64_t{rect->bottom} - rect->top;
    r.rop = PATCOPY;
    // blitSameSize's result is ignored: any valid DC, rectangle and brush give 1, even where
    // nothing is drawn.
    blitSameSize(r);
    return 1;
}

}  // namespace gdi
