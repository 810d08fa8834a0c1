// MaskBlt: two raster operations chosen pixel by pixel by a monochrome mask.

#include "platform/gdi/blit.h"
#include "platform/gdi/objects.h"

namespace gdi {

using namespace detail;

BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask,
             int xMask, int yMask, DWORD rop) {
    if (!mask) return BitBlt(dest, x, y, width, height, src, xSrc, ySrc, rop & 0x00FFFFFF);
    Dc* d = registry().get<Dc>(dest);
    const Bitmap* m = registry().get<Bitmap>(mask);
    if (!d || !m || m->surface.bpp != 1 || width < 0 || height < 0) return FALSE;
    const bool usesS = ropUsesSource(ropCode(rop)) || ropUsesSource(uint8_t(rop >> 24));
    Dc* s = usesS ? registry().get<Dc>(src) : nullptr;
    if (usesS && !s) return FALSE;
    Surface* dst = dcSurface(*d);
    const Surface* source = s ? dcSurface(*s) : nullptr;
    // The virtual screen keeps no pixels: drawing on it or reading from it does nothing.
    if (!dst || (usesS && !source)) return TRUE;
    BlitRequest r = dcRequest(*d, dst, s, source);
    r.xDst = x, r.yDst = y, r.wDst = width, r.hDst = height;
    r.xSrc = xSrc, r.ySrc = ySrc, r.wSrc = width, r.hSrc = height;
    r.rop = rop;
    r.mask = &m->surface;
    r.xMask = xMask, r.yMask = yMask;
    return blitSameSize(r) ? TRUE : FALSE;
}

}  // namespace gdi
