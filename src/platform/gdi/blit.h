#pragma once
// The one blit engine behind BitBlt, StretchBlt, PatBlt, MaskBlt, TransparentBlt and the
// DIB transfers.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdi/clip.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/surface.h"

namespace gdi::detail {

struct BlitRequest {
    Surface* dst = nullptr;
    const Surface* src = nullptr;  // may be null when the operation ignores the source
    int64_t xDst = 0, yDst = 0, wDst = 0, hDst = 0;  // negative extents mirror (stretching)
    int64_t xSrc = 0, ySrc = 0, wSrc = 0, hSrc = 0;
    DWORD rop = SRCCOPY;
    int stretchMode = COLORONCOLOR;
    const Brush* brush = nullptr;  // nullptr: black
    BrushContext brushContext;
    ColorRules rules;
    const Clip* clip = nullptr;  // the destination DC's clip; nullptr: the whole surface
    // MaskBlt (same size only): where the mask's bit is 0 the background code, bits 24..31
    // of rop, applies instead of the foreground code. The mask pixel of destination pixel
    // (xDst + i, yDst + j) is (xMask + i, yMask + j), the mask repeated in both directions.
    // The mask is 1 bpp, its bits meaning foreground (1) or background (0) as they are.
    const Surface* mask = nullptr;
    int64_t xMask = 0, yMask = 0;
    // TransparentBlt (stretched, nearest source pixel): destination pixels whose source
    // pixel has this colour (0x00RRGGBB) are left alone.
    std::optional<uint32_t> transparentColour;
};

// A blit request onto a DC: its brush, brush context, colour rules, stretch mode and clip.
BlitRequest dcRequest(const Dc& dest, Surface* dst, const Dc* source, const Surface* src);

// Clips to both surfaces and draws; false only for a request it cannot serve.
bool blit(const BlitRequest& request);

// Same-size transfer with non-negative extents.
bool blitSameSize(const BlitRequest& request);
// Differing extents or mirroring.
bool blitStretched(const BlitRequest& request);

// The same-size blit between DCs of BitBlt and MaskBlt (mask: as BlitRequest's, or
// nullptr): FALSE for a bad DC or negative extents, TRUE without drawing where a DC
// keeps no pixels.
BOOL blitBetweenDcs(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop,
                    const Surface* mask, int xMask, int yMask);

// The request's brush as rows.
Pattern requestPattern(const BlitRequest& request);

// Writes finished rows of a blit where the clip lets them through.
class RowWriter {
public:
    RowWriter(Surface& dst, const Clip* clip) : dst_(dst), clip_(clip) {}
    // Pixels [x, x + n) of row y.
    void write(int y, int x, int n, const uint32_t* row);

private:
    Surface& dst_;
    const Clip* clip_;
    std::vector<std::pair<int, int>> spans_;
};

// Nearest-neighbour source index for destination index i of a span of `dst` pixels
// drawn from `src` pixels: floor((i + 1/2) * src / dst), reflected when mirrored.
int64_t nearestSource(int64_t i, int64_t src, int64_t dst, bool mirror);

}  // namespace gdi::detail
