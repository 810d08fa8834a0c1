// Stretching blits.
//
// Along an axis that shrinks, destination pixel i of a span of D pixels stands for the
// block of source pixels [round(i * S / D), round((i + 1) * S / D)), halves rounded up.
// COLORONCOLOR keeps one pixel of the block: its last across and its first down, as the
// system's stretching does (its drawings pin that choice, which the format documents
// leave open). Along an axis that grows, pixel i takes the nearest source pixel,
// floor((i + 1/2) * S / D), in integers floor((2i + 1) * S / (2D)).
//
// A negative extent runs back from its point: a width of -w at x covers x - w .. x - 1
// (the system's covers x - w + 1 .. x, a pixel further on; the program's flips rely on
// this layer's span). Destination index i counts from the destination's point in the
// direction of its extent, and the source index from the source's point in the direction
// of its own, so that a mirrored span keeps the pixels the system keeps, in its order.
//
// BLACKONWHITE / WHITEONBLACK, along an axis that shrinks, AND (keep black) or OR (keep
// white) together every source pixel of the block, as the destination's pixel values: so
// a scan's thin dark lines survive being shrunk. An axis that grows takes the nearest
// pixel. Between monochrome surfaces under a DC's colour rules the bits combine as they
// are.
//
// HALFTONE, per axis and separably: shrinking weighs each source pixel by the length of
// its overlap with the destination pixel's footprint (area averaging); enlarging
// interpolates linearly between the two source pixels around the destination pixel's
// centre (bilinear), clamped at the edges. Weights are integers summing to 2^14 per axis
// and the result is rounded once, so the output is the same on every machine.
//
// Both combining modes read each source row about once, however far a row is grown: a
// destination row reuses what the row before it took from the same source rows.
//
// Destination pixels whose nearest source pixel lies outside the source surface are not
// drawn in any mode; HALFTONE taps stay within the source surface.

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/division.h"

namespace gdi::detail {

namespace {

struct Axis {
    bool across = true;    // the x axis; false: y
    int64_t dstStart = 0;  // first destination coordinate of the logical span
    int64_t dstLen = 0;
    int64_t srcStart = 0;
    int64_t srcLen = 0;
    bool dstMirror = false, srcMirror = false;  // negative extents
    // Logical indices [first, last) that land inside the destination surface with their
    // nearest source pixel inside the source surface.
    int64_t first = 0, last = 0;
    int64_t srcLo = 0, srcHi = 0;  // source indices inside the source surface: [srcLo, srcHi)
};

// Where the block of destination index i begins along a shrinking axis, unmirrored:
// round(i * S / D) with halves up.
int64_t blockStart(const Axis& a, int64_t i) {
    return int64_t((__int128(2 * i) * a.srcLen + a.dstLen) / (__int128(2) * a.dstLen));
}

// Destination index i (from the span's left or top) counted from the destination's point.
int64_t walked(const Axis& a, int64_t i) { return a.dstMirror ? a.dstLen - 1 - i : i; }
// A source index counted from the source's point, from the span's left or top.
int64_t reflected(const Axis& a, int64_t j) { return a.srcMirror ? a.srcLen - 1 - j : j; }

// The one source pixel destination index i takes (see the top of the file).
int64_t sourceOf(const Axis& a, int64_t i) {
    const int64_t k = walked(a, i);
    if (a.srcLen <= a.dstLen) return reflected(a, nearestSource(k, a.srcLen, a.dstLen, false));
    return reflected(a, a.across ? blockStart(a, k + 1) - 1 : blockStart(a, k));
}

bool makeAxis(bool across, int64_t dPos, int64_t dExt, int64_t sPos, int64_t sExt, int dstSize, int srcSize,
              Axis& a) {
    a.across = across;
    a.dstMirror = dExt < 0, a.srcMirror = sExt < 0;
    a.dstStart = dExt < 0 ? dPos + dExt : dPos;
    a.dstLen = dExt < 0 ? -dExt : dExt;
    a.srcStart = sExt < 0 ? sPos + sExt : sPos;
    a.srcLen = sExt < 0 ? -sExt : sExt;
    if (a.dstLen == 0 || a.srcLen == 0) return false;
    a.srcLo = std::max<int64_t>(0, -a.srcStart);
    a.srcHi = std::min<int64_t>(a.srcLen, srcSize - a.srcStart);
    if (a.srcLo >= a.srcHi) return false;
    const int64_t lo = std::max<int64_t>(0, -a.dstStart);
    const int64_t hi = std::min<int64_t>(a.dstLen, dstSize - a.dstStart);
    if (lo >= hi) return false;
    // The source index is monotonic in i, so the valid indices form one run.
    a.first = -1;
    for (int64_t i = lo; i < hi; ++i) {
        const int64_t j = sourceOf(a, i);
        const bool inside = j >= a.srcLo && j < a.srcHi;
        if (inside && a.first < 0) a.first = i;
        if (!inside && a.first >= 0) {
            a.last = i;
            return true;
        }
    }
    if (a.first < 0) return false;
    a.last = hi;
    return true;
}

// Source block of destination index i when shrinking, within the source surface.
void block(const Axis& a, int64_t i, int64_t& from, int64_t& to) {
    if (a.srcLen <= a.dstLen) {
        from = sourceOf(a, i);
        to = from + 1;
        return;
    }
    const int64_t k = walked(a, i);
    int64_t b0 = blockStart(a, k), b1 = blockStart(a, k + 1);
    if (a.srcMirror) {
        const int64_t t = a.srcLen - b1;
        b1 = a.srcLen - b0;
        b0 = t;
    }
    from = std::max(b0, a.srcLo);
    to = std::min(b1, a.srcHi);
    if (from >= to) {
        // A block cut off by the source's edge: its kept pixel, which lies inside.
        from = sourceOf(a, i);
        to = from + 1;
    }
}

struct Tap {
    int64_t index;  // source index relative to the span start
    uint32_t weight;
};
constexpr int kWeightBits = 14;
constexpr uint32_t kWeightOne = 1u << kWeightBits;

// HALFTONE taps of destination index i.
void halftoneTaps(const Axis& a, int64_t index, std::vector<Tap>& taps) {
    taps.clear();
    const int64_t S = a.srcLen, D = a.dstLen, i = walked(a, index);
    // Taps are worked out from the source's point and then reflected, which reflects the
    // footprint.
    int64_t lo = a.srcLo, hi = a.srcHi;
    if (a.srcMirror) {
        lo = S - a.srcHi;
        hi = S - a.srcLo;
    }
    if (S > D) {
        // Footprint [i*S, (i+1)*S) against pixel j = [j*D, (j+1)*D), in units of 1/D.
        const __int128 f0 = __int128(i) * S, f1 = __int128(i + 1) * S;
        const int64_t j0 = std::max<int64_t>(int64_t(f0 / D), lo);
        const int64_t j1 = std::min<int64_t>(int64_t((f1 + D - 1) / D), hi);
        std::vector<int64_t> lengths;
        int64_t total = 0;
        for (int64_t j = j0; j < j1; ++j) {
            const __int128 p0 = std::max<__int128>(__int128(j) * D, f0);
            const __int128 p1 = std::min<__int128>(__int128(j + 1) * D, f1);
            const int64_t len = int64_t(p1 - p0);
            lengths.push_back(len);
            total += len;
        }
        // Cumulative rounding makes the weights sum to exactly kWeightOne.
        int64_t cum = 0;
        uint32_t given = 0;
        for (size_t k = 0; k < lengths.size(); ++k) {
            cum += lengths[k];
            const uint32_t upTo = uint32_t((__int128(cum) * kWeightOne + total / 2) / total);
            if (upTo > given) taps.push_back({j0 + int64_t(k), upTo - given});
            given = upTo;
        }
    } else {
        // Centre of destination pixel i in source pixel units, minus 1/2 so that source
        // pixel centres sit on integers: ((2i + 1) * S - D) / (2D).
        const __int128 num = __int128(2 * i + 1) * S - D, den = __int128(2) * D;
        const int64_t j0 = int64_t(floorDiv(num, den));
        const __int128 rem = num - __int128(j0) * den;
        const uint32_t f = uint32_t((rem * (2 * kWeightOne) + den) / (2 * den));
        const int64_t a0 = std::clamp<int64_t>(j0, lo, hi - 1);
        const int64_t a1 = std::clamp<int64_t>(j0 + 1, lo, hi - 1);
        if (a0 == a1 || f == 0) {
            taps.push_back({f == kWeightOne ? a1 : a0, kWeightOne});
        } else {
            taps.push_back({a0, kWeightOne - f});
            taps.push_back({a1, f});
        }
    }
    for (Tap& t : taps) t.index = reflected(a, t.index);
}

}  // namespace

bool blitStretched(const BlitRequest& r) {
    Surface& dst = *r.dst;
    const Surface* src = r.src;
    const uint8_t code = ropCode(r.rop);
    const bool usesP = ropUsesPattern(code);

    Axis ax, ay;
    if (!makeAxis(true, r.xDst, r.wDst, r.xSrc, r.wSrc, dst.width, src->width, ax)) return true;
    if (!makeAxis(false, r.yDst, r.hDst, r.ySrc, r.hSrc, dst.height, src->height, ay)) return true;

    const bool halftone = r.stretchMode == HALFTONE && !dst.mono;
    const bool blockMode = (r.stretchMode == BLACKONWHITE || r.stretchMode == WHITEONBLACK) &&
                           (ax.srcLen > ax.dstLen || ay.srcLen > ay.dstLen);
    const bool rawBits = dst.mono && src->mono && r.rules.dcRules;

    // Source columns that any tap may read.
    const int64_t sx0 = ax.srcStart + ax.srcLo, sx1 = ax.srcStart + ax.srcHi;
    // Stretching within one bitmap reads from a private copy of it.
    std::vector<uint8_t> copyMemory;
    Surface copy;
    if (src->base == dst.base) {
        copy = copySurface(*src, copyMemory);
        src = &copy;
    }

    std::optional<Pattern> pattern;
    if (usesP) {
        pattern.emplace(requestPattern(r));
        if (pattern->empty()) return true;
    }
    const bool gaps = pattern && pattern->hasGaps();
    // Only the nearest source pixel has a colour of its own to compare.
    const bool keyed = r.transparentColour && !halftone && !blockMode;
    const bool keepsSome = gaps || keyed;
    const bool usesD = ropUsesDest(code) || keepsSome;

    const int n = int(ax.last - ax.first);
    const int spanW = int(sx1 - sx0);
    const bool keepAlpha = src->bpp == 32 && dst.bpp == 32;
    const uint32_t mask = resultMask(dst, keepAlpha);
    Converter conv(*src, dst, r.rules);
    ColorMatcher matcher(dst);

    std::vector<int64_t> mapX(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        mapX[size_t(k)] = sourceOf(ax, ax.first + k) + ax.srcStart - sx0;

    std::vector<std::pair<int64_t, int64_t>> blocksX(blockMode ? size_t(n) : 0);
    for (int k = 0; k < int(blocksX.size()); ++k) {
        auto& [from, to] = blocksX[size_t(k)];
        block(ax, ax.first + k, from, to);
        from += ax.srcStart - sx0, to += ax.srcStart - sx0;
    }

    std::vector<std::vector<Tap>> tapsX;
    if (halftone) {
        tapsX.resize(size_t(n));
        for (int k = 0; k < n; ++k) {
            halftoneTaps(ax, ax.first + k, tapsX[size_t(k)]);
            for (Tap& t : tapsX[size_t(k)]) t.index += ax.srcStart - sx0;
        }
    }

    std::vector<uint32_t> srow(static_cast<size_t>(spanW)), sbuf(static_cast<size_t>(n)), dbuf(static_cast<size_t>(n)),
        pbuf(usesP ? size_t(n) : 0), bgra(halftone ? size_t(spanW) : 0), blockRow(blockMode ? size_t(spanW) : 0);
    std::vector<uint64_t> sums(halftone ? size_t(n) * 4 : 0);
    // HALFTONE takes each source row across first, into the destination's columns: four
    // channel sums per column. The rows a destination row shares with the one before (the
    // two it grows from, or the row on a shrunk block's edge) are kept, so each source row
    // is read about once however far it is grown.
    struct AcrossRow {
        int64_t index = -1;
        std::vector<uint32_t> sums;
    };
    AcrossRow across[2];
    size_t replaced = 0;
    const auto acrossRow = [&](int64_t j) -> const std::vector<uint32_t>& {
        for (const AcrossRow& a : across)
            if (a.index == j) return a.sums;
        AcrossRow& a = across[replaced];
        replaced ^= 1;
        readRaw(*src, int(ay.srcStart + j), int(sx0), spanW, srow.data());
        sourceToBgra(*src, r.rules, srow.data(), spanW, bgra.data());
        a.index = j;
        a.sums.assign(size_t(n) * 4, 0u);
        for (int k = 0; k < n; ++k)
            for (const Tap& t : tapsX[size_t(k)]) {
                const uint32_t v = bgra[size_t(t.index)];
                for (int c = 0; c < 4; ++c) a.sums[size_t(k) * 4 + size_t(c)] += t.weight * ((v >> (8 * c)) & 0xFF);
            }
        return a.sums;
    };
    std::vector<Tap> tapsY;
    int64_t cachedRow = -1, cachedEnd = -1;
    std::vector<uint32_t> old(keepsSome ? size_t(n) : 0);
    std::vector<uint8_t> transparent(keyed ? size_t(n) : 0);
    const int x = int(ax.dstStart + ax.first);
    const Clip* partialClip =
        r.clip && !r.clip->covers(x, ay.dstStart + ay.first, x + n, ay.dstStart + ay.last) ? r.clip : nullptr;
    RowWriter writer(dst, partialClip);

    for (int64_t iy = ay.first; iy < ay.last; ++iy) {
        const int dy = int(ay.dstStart + iy);
        if (halftone) {
            halftoneTaps(ay, iy, tapsY);
            std::fill(sums.begin(), sums.end(), uint64_t{0});
            for (const Tap& t : tapsY) {
                const std::vector<uint32_t>& row = acrossRow(t.index);
                for (size_t i = 0; i < sums.size(); ++i) sums[i] += uint64_t(t.weight) * row[i];
            }
            for (int k = 0; k < n; ++k) {
                uint32_t v = 0;
                for (int c = 0; c < 4; ++c)
                    v |= uint32_t((sums[size_t(k) * 4 + size_t(c)] + (uint64_t{1} << (2 * kWeightBits - 1))) >>
                                  (2 * kWeightBits))
                         << (8 * c);
                sbuf[size_t(k)] = matcher(v);
            }
        } else if (blockMode) {
            const bool keepBlack = r.stretchMode == BLACKONWHITE;
            int64_t by0, by1;
            block(ay, iy, by0, by1);
            // Rows grown from the same source rows are combined once.
            const bool again = by0 == cachedRow && by1 == cachedEnd;
            // The block's rows are combined at the source's width first, so a picture grown
            // across costs its source rows once, not once for each destination column.
            const uint32_t none = keepBlack ? ~0u : 0u;
            if (!again) std::fill(blockRow.begin(), blockRow.end(), none);
            for (int64_t by = by0; !again && by < by1; ++by) {
                readRaw(*src, int(ay.srcStart + by), int(sx0), spanW, srow.data());
                if (!rawBits) conv.run(srow.data(), spanW, srow.data());
                for (size_t i = 0; i < blockRow.size(); ++i)
                    blockRow[i] = keepBlack ? blockRow[i] & srow[i] : blockRow[i] | srow[i];
            }
            for (int k = 0; !again && k < n; ++k) {
                uint32_t v = none;
                for (int64_t bx = blocksX[size_t(k)].first; bx < blocksX[size_t(k)].second; ++bx)
                    v = keepBlack ? v & blockRow[size_t(bx)] : v | blockRow[size_t(bx)];
                sbuf[size_t(k)] = v;
            }
            cachedRow = by0, cachedEnd = by1;
        } else {
            const int64_t sy = sourceOf(ay, iy) + ay.srcStart;
            if (sy != cachedRow) {
                readRaw(*src, int(sy), int(sx0), spanW, srow.data());
                cachedRow = sy;
            }
            for (int k = 0; k < n; ++k) sbuf[size_t(k)] = srow[size_t(mapX[size_t(k)])];
            if (keyed)
                for (int k = 0; k < n; ++k)
                    transparent[size_t(k)] = (rawToBgra(*src, sbuf[size_t(k)]) & 0x00FFFFFF) == *r.transparentColour;
            conv.run(sbuf.data(), n, sbuf.data());
        }
        if (usesD) readRaw(dst, dy, x, n, dbuf.data());
        if (usesP) pattern->row(dy, x, n, pbuf.data());
        if (keepsSome) old = dbuf;
        combineRow(code, dbuf.data(), sbuf.data(), usesP ? pbuf.data() : nullptr, n, mask);
        for (int k = 0; keepsSome && k < n; ++k)
            if ((keyed && transparent[size_t(k)]) || (gaps && !pattern->paints(x + k, dy))) dbuf[size_t(k)] = old[size_t(k)];
        writer.write(dy, x, n, dbuf.data());
    }
    return true;
}

}  // namespace gdi::detail
