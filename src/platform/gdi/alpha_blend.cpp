// AlphaBlend, and its form for text of one colour given by its coverage: both blend source
// rows over a rectangle of the destination with the row kernels of blend_rows.cpp.

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/gdi/blend_math.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/coverage_blend.h"
#include "platform/gdi/objects.h"
#include "platform/sys/row_bands.h"

namespace gdi {

using namespace detail;

namespace {

uint64_t g_alphaBlendCalls = 0;

// Blends the source over pixels [from, from + count) of destination row y, given as BGRA
// in d; a band of rows makes one from SpanBlends and keeps its own buffers in it.
using SpanBlend = std::function<void(int64_t y, int from, int count, uint32_t* d)>;
using SpanBlends = std::function<SpanBlend()>;

// The part [x0, x1) x [y0, y1) of a destination rectangle that lies on the surface.
struct Area {
    int64_t x0, x1, y0, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Area onSurface(const Surface& dst, int64_t x, int64_t y, int64_t width, int64_t height) {
    return {std::max<int64_t>(x, 0), std::min<int64_t>(x + width, dst.width), std::max<int64_t>(y, 0),
            std::min<int64_t>(y + height, dst.height)};
}

// The source, or within one bitmap a copy of it kept in `copy`, so that no pixel is read
// after it has been blended.
const Surface* apart(const Surface* source, const Surface& dst, std::vector<uint8_t>& copy, Surface& sourceCopy) {
    if (source->base != dst.base) return source;
    sourceCopy = copySurface(*source, copy);
    return &sourceCopy;
}

// Blends over the area of dst, within the DC's clip. Every row is blended from its own source
// row alone, so bands of rows run side by side on several threads, each with its own row
// buffers; only pixels are touched there.
void blendRectangle(const Dc& dd, Surface& dst, const Area& area, int64_t minimumBandRows, const SpanBlends& spanBlends) {
    // Named apart: clang before 16 takes no structured binding into a lambda.
    const int64_t x0 = area.x0, x1 = area.x1, y0 = area.y0, y1 = area.y1;
    const Clip* clip = dd.clip.covers(x0, y0, x1, y1) ? nullptr : &dd.clip;
    const int n = int(x1 - x0);
    sys::forEachRowBand(y1 - y0, minimumBandRows, [&](int64_t first, int64_t rows) {
        const SpanBlend blendSpan = spanBlends();
        std::vector<uint32_t> dbuf(dst.bpp == 32 ? 0 : size_t(n));
        ColorMatcher match(dst);
        // The parts of each row within the DC's clip; without one, the whole row.
        std::vector<std::pair<int, int>> spans{{int(x0), int(x1)}};
        for (int64_t y = y0 + first; y < y0 + first + rows; ++y) {
            if (clip) clip->spans(int(y), int(x0), int(x1), spans);
            for (const auto& [from, to] : spans) {
                const int count = to - from;
                if (dst.bpp == 32) {
                    blendSpan(y, from, count, reinterpret_cast<uint32_t*>(dst.row(int(y))) + from);
                    continue;
                }
                readRaw(dst, int(y), from, count, dbuf.data());
                rawRowToBgra(dst, dbuf.data(), count, dbuf.data());
                blendSpan(y, from, count, dbuf.data());
                for (int k = 0; k < count; ++k) dbuf[size_t(k)] = match(dbuf[size_t(k)] & 0x00FFFFFF);
                writeRaw(dst, int(y), from, count, dbuf.data());
            }
        }
    });
}

}  // namespace

namespace testing {
uint64_t alphaBlendCalls() { return g_alphaBlendCalls; }
}  // namespace testing

BOOL AlphaBlend(HDC dest, int xDest, int yDest, int destWidth, int destHeight, HDC src, int xSrc,
                int ySrc, int srcWidth, int srcHeight, BLENDFUNCTION blend) {
    ++g_alphaBlendCalls;
    Dc* dd = registry().get<Dc>(dest);
    Dc* sd = registry().get<Dc>(src);
    // The flags byte is not looked at: office programs write 0x80 there in the icons they
    // keep for embedded objects, and the system draws those.
    if (!dd || !sd || blend.BlendOp != AC_SRC_OVER || (blend.AlphaFormat & ~AC_SRC_ALPHA) != 0) return FALSE;
    if (destWidth < 0 || destHeight < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
    const Surface* source = dcSurface(*sd);
    if (!source) return FALSE;
    if (xSrc < 0 || ySrc < 0 || int64_t{xSrc} + srcWidth > source->width ||
        int64_t{ySrc} + srcHeight > source->height)
        return FALSE;
    const bool sourceAlpha = blend.AlphaFormat & AC_SRC_ALPHA;
    if (sourceAlpha && source->bpp != 32) return FALSE;
    Surface* dst = dcSurface(*dd);
    if (!dst || destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;

    const Area area = onSurface(*dst, xDest, yDest, destWidth, destHeight);
    if (area.empty()) return TRUE;
    const int64_t x0 = area.x0;
    const int n = int(area.x1 - x0);
    std::vector<uint8_t> copy;
    Surface sourceCopy;
    source = apart(source, *dst, copy, sourceCopy);

    const bool sameWidth = srcWidth == destWidth;
    const bool direct = source->bpp == 32 && sameWidth;
    std::vector<int> mapX;
    if (!sameWidth) {
        mapX.resize(size_t(n));
        for (int k = 0; k < n; ++k)
            mapX[size_t(k)] = int(nearestSource(x0 + k - xDest, srcWidth, destWidth, false));
    }
    const auto sourceRowOf = [&](int64_t y) {
        return ySrc + int(srcHeight == destHeight ? y - yDest : nearestSource(y - yDest, srcHeight, destHeight, false));
    };
    const uint8_t sca = blend.SourceConstantAlpha;
    const SpanBlends spanBlends = [&]() -> SpanBlend {
        if (direct)
            return [&](int64_t y, int from, int count, uint32_t* d) {
                const uint32_t* s = reinterpret_cast<const uint32_t*>(source->row(sourceRowOf(y))) + xSrc + (from - xDest);
                blendRow(d, s, count, sca, sourceAlpha);
            };
        // The source row is made once for all the spans of a row.
        return [&, srow = std::vector<uint32_t>(size_t(srcWidth)), sbuf = std::vector<uint32_t>(size_t(n)),
                made = int64_t{-1}](int64_t y, int from, int count, uint32_t* d) mutable {
            if (y != made) {
                readRaw(*source, sourceRowOf(y), xSrc, srcWidth, srow.data());
                rawRowToBgra(*source, srow.data(), srcWidth, srow.data());
                for (int k = 0; k < n; ++k) sbuf[size_t(k)] = srow[size_t(sameWidth ? x0 - xDest + k : mapX[size_t(k)])];
                made = y;
            }
            blendRow(d, sbuf.data() + (from - x0), count, sca, sourceAlpha);
        };
    };
    blendRectangle(*dd, *dst, area, sys::minimumBandRows(n), spanBlends);
    return TRUE;
}

BOOL AlphaBlendCoverage(HDC dest, int xDest, int yDest, HBITMAP coverage, COLORREF color) {
    Dc* dd = registry().get<Dc>(dest);
    const Bitmap* bitmap = registry().get<Bitmap>(coverage);
    if (!dd || !bitmap || bitmap->surface.bpp != 8) return FALSE;
    const Surface* source = &bitmap->surface;
    Surface* dst = dcSurface(*dd);
    if (!dst) return TRUE;
    const Area area = onSurface(*dst, xDest, yDest, source->width, source->height);
    if (area.empty()) return TRUE;
    std::vector<uint8_t> copy;
    Surface sourceCopy;
    source = apart(source, *dst, copy, sourceCopy);
    const SpanBlends spanBlends = [&]() -> SpanBlend {
        return [&](int64_t y, int from, int count, uint32_t* d) {
            blendCoverageRow(d, source->row(int(y - yDest)) + (from - xDest), count, color);
        };
    };
    // Bands as AlphaBlend's: measured on 8 cores at a load of 3, a coverage blend of 1 or 2
    // million pixels (130-260 us) took as long with helpers as without, and from 4 million on
    // 0.8x the wall time of one thread for about 1.1x its processor time. Text of a few lines
    // stays on the calling thread.
    blendRectangle(*dd, *dst, area, sys::minimumBandRows(area.x1 - area.x0), spanBlends);
    return TRUE;
}

}  // namespace gdi
