// MaskBlt: two raster operations chosen pixel by pixel by a monochrome mask.

#include "platform/gdi/blit.h"
#include "platform/gdi/objects.h"

namespace gdi {

using namespace detail;

BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask,
             int xMask, int yMask, DWORD rop) {
    if (!mask) return BitBlt(dest, x, y, width, height, src, xSrc, ySrc, rop & 0x00FFFFFF);
    const Bitmap* m = registry().get<Bitmap>(mask);
    if (!m || m->surface.bpp != 1) return FALSE;
    return blitBetweenDcs(dest, x, y, width, height, src, xSrc, ySrc, rop, &m->surface, xMask, yMask);
}

}  // namespace gdi
