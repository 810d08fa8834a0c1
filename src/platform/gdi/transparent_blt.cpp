// TransparentBlt: a stretched copy that skips the source pixels of one colour.

#include "platform/gdi/blit.h"
#include "platform/gdi/objects.h"

namespace gdi {

using namespace detail;

BOOL TransparentBlt(HDC dest, int xDest, int yDest, int destWidth, int destHeight, HDC src, int xSrc,
                    int ySrc, int srcWidth, int srcHeight, UINT transparent) {
    Dc* d = registry().get<Dc>(dest);
    Dc* s = registry().get<Dc>(src);
    if (!d || !s || destWidth < 0 || destHeight < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
    Surface* dst = dcSurface(*d);
    const Surface* source = dcSurface(*s);
    if (!dst || !source) return TRUE;
    BlitRequest r = dcRequest(*d, dst, s, source);
    r.xDst = xDest, r.yDst = yDest, r.wDst = destWidth, r.hDst = destHeight;
    r.xSrc = xSrc, r.ySrc = ySrc, r.wSrc = srcWidth, r.hSrc = srcHeight;
    r.rop = SRCCOPY;
    // Each destination pixel has one source pixel whose colour decides, whatever the DC's
    // stretch mode.
    r.stretchMode = COLORONCOLOR;
    r.transparentColour = colorrefToBgra(transparent & 0x00FFFFFF);
    return blitStretched(r) ? TRUE : FALSE;
}

}  // namespace gdi
