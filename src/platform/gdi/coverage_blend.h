#pragma once
// Text of one colour given by its glyph coverage, for the image class, whose text images hold
// that colour premultiplied by the coverage: the pixels of such an image, and what AlphaBlend
// makes of it without the image being made.

#include <cstdint>

#include "platform/gdi/gdi.h"

namespace gdi {

// For each of n coverage bytes c, the premultiplied pixel of `color` (0x00BBGGRR) as
// 0xAARRGGBB: blue B x c \ 255, green G x c \ 255, red R x c \ 255 (remainders dropped),
// alpha c. Coverage 0 gives 0, 255 the colour itself.
void CoverageToPremultiplied(const uint8_t* coverage, int n, COLORREF color, uint32_t* out);

// Blends onto the DC, its top-left pixel at (xDest, yDest), within the DC's clip, the pixels
// that CoverageToPremultiplied makes of `coverage`, an 8-bpp bitmap whose indices are taken
// as coverage: the bytes AlphaBlend gives for an image of them at its own size, with
// AC_SRC_ALPHA and constant alpha 255. FALSE for a DC or bitmap that is not one, or a
// bitmap of another depth.
BOOL AlphaBlendCoverage(HDC dest, int xDest, int yDest, HBITMAP coverage, COLORREF color);

}  // namespace gdi
