// PlgBlt: a rectangle of the source mapped onto a parallelogram. Each destination pixel
// whose centre the inverse map takes into the rectangle copies the source pixel it lands
// in; the arithmetic is exact, in half pixels, so that an unturned parallelogram of the
// rectangle's own size copies it pixel for pixel.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/division.h"
#include "platform/gdi/objects.h"

namespace gdi {

using namespace detail;

namespace {

// The integers x with lo <= c0 + c1 x < hi: [first, last), empty when first >= last.
struct Run {
    __int128 first, last;
};

Run solve(__int128 c0, __int128 c1, __int128 lo, __int128 hi) {
    if (c1 == 0) return lo <= c0 && c0 < hi ? Run{INT64_MIN, INT64_MAX} : Run{0, 0};
    if (c1 > 0) return {ceilDiv(lo - c0, c1), ceilDiv(hi - c0, c1)};
    return {floorDiv(hi - c0, c1) + 1, floorDiv(lo - c0, c1) + 1};
}

}  // namespace

BOOL PlgBlt(HDC dest, const POINT points[3], HDC src, int xSrc, int ySrc, int width, int height, HBITMAP mask,
            int xMask, int yMask) {
    Dc* d = registry().get<Dc>(dest);
    Dc* s = registry().get<Dc>(src);
    if (!d || !s || !points || width <= 0 || height <= 0) return FALSE;
    const Bitmap* m = mask ? registry().get<Bitmap>(mask) : nullptr;
    if (mask && (!m || m->surface.bpp != 1)) return FALSE;
    Surface* dst = dcSurface(*d);
    const Surface* source = dcSurface(*s);
    if (!dst || !source) return TRUE;

    // The rectangle's rows run along e1 = p1 - p0, its columns along e2 = p2 - p0.
    const int64_t p0x = points[0].x, p0y = points[0].y;
    const int64_t e1x = int64_t{points[1].x} - p0x, e1y = int64_t{points[1].y} - p0y;
    const int64_t e2x = int64_t{points[2].x} - p0x, e2y = int64_t{points[2].y} - p0y;
    __int128 area = __int128(e1x) * e2y - __int128(e1y) * e2x;
    if (area == 0) return TRUE;  // a flat parallelogram covers no pixel centre
    // A pixel centre q, in half pixels from p0, lies at a = (q x e2) / 2 area across the
    // rectangle and b = (e1 x q) / 2 area down it; the sign makes the area positive.
    const int sign = area < 0 ? -1 : 1;
    area *= sign;
    const __int128 twiceArea = 2 * area;

    const int64_t xs[4] = {p0x, p0x + e1x, p0x + e2x, p0x + e1x + e2x};
    const int64_t ys[4] = {p0y, p0y + e1y, p0y + e2y, p0y + e1y + e2y};
    const int64_t top = std::max<int64_t>(*std::min_element(ys, ys + 4) - 1, 0);
    const int64_t bottom = std::min<int64_t>(*std::max_element(ys, ys + 4) + 1, dst->height);
    const int64_t left = std::max<int64_t>(*std::min_element(xs, xs + 4) - 1, 0);
    const int64_t right = std::min<int64_t>(*std::max_element(xs, xs + 4) + 1, dst->width);
    if (top >= bottom || left >= right) return TRUE;

    // Within one bitmap the source is read from a copy, so no pixel is read after it changed.
    std::vector<uint8_t> copyMemory;
    Surface copy;
    if (source->base == dst->base) {
        copy = copySurface(*source, copyMemory);
        source = &copy;
    }
    BlitRequest r = dcRequest(*d, dst, s, source);
    Converter convert(*source, *dst, r.rules);
    const uint32_t resultBits = resultMask(*dst, source->bpp == 32 && dst->bpp == 32);
    RowWriter writer(*dst, r.clip);
    const Surface* maskSurface = m ? &m->surface : nullptr;

    std::vector<uint32_t> row, old;
    std::vector<uint8_t> copied;
    for (int64_t y = top; y < bottom; ++y) {
        const int64_t qy = 2 * y + 1 - 2 * p0y, qx0 = 1 - 2 * p0x;  // q = (qx0 + 2x, qy)
        const __int128 a0 = sign * (__int128(qx0) * e2y - __int128(qy) * e2x), a1 = sign * __int128(2) * e2y;
        const __int128 b0 = sign * (__int128(e1x) * qy - __int128(e1y) * qx0), b1 = -sign * __int128(2) * e1y;
        const Run across = solve(a0, a1, 0, twiceArea), down = solve(b0, b1, 0, twiceArea);
        const int64_t x0 = int64_t(std::max({across.first, down.first, __int128(left)}));
        const int64_t x1 = int64_t(std::min({across.last, down.last, __int128(right)}));
        if (x0 >= x1) continue;
        const int n = int(x1 - x0);
        row.resize(size_t(n)), old.resize(size_t(n)), copied.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            const int64_t x = x0 + i;
            const int64_t u = int64_t(floorDiv((a0 + a1 * x) * width, twiceArea));
            const int64_t v = int64_t(floorDiv((b0 + b1 * x) * height, twiceArea));
            const int64_t sx = int64_t{xSrc} + u, sy = int64_t{ySrc} + v;
            if (!source->contains(sx, sy)) continue;
            uint32_t maskBit = 1;
            if (maskSurface) readRepeated(*maskSurface, int64_t{yMask} + v, int64_t{xMask} + u, 1, &maskBit);
            if (!(maskBit & 1)) continue;
            row[size_t(i)] = readPixel(*source, int(sx), int(sy));
            copied[size_t(i)] = 1;
        }
        convert.run(row.data(), n, row.data());
        readRaw(*dst, int(y), int(x0), n, old.data());
        for (int i = 0; i < n; ++i) row[size_t(i)] = copied[size_t(i)] ? row[size_t(i)] & resultBits : old[size_t(i)];
        writer.write(int(y), int(x0), n, row.data());
    }
    return TRUE;
}

}  // namespace gdi
