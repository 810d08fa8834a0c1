#include "platform/gdi/stroke.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/gdi/raster.h"

namespace gdi::detail {

void plot(Surface& s, int64_t x, int64_t y, uint32_t raw, const Ink& ink) {
    if (ink.mode == R2_NOP || !s.contains(x, y) || (ink.clip && !ink.clip->contains(x, y))) return;
    if (s.bpp == 32) {
        // The common surface, read and written in place: lines plot millions of pixels.
        uint8_t* at = s.row(int(y)) + x * 4;
        uint32_t d;
        std::memcpy(&d, at, 4);
        const uint32_t v = ((rop2(ink.mode, raw, d) & ink.colorBits) | (d & ~ink.colorBits)) & ~ink.clearBits;
        std::memcpy(at, &v, 4);
        return;
    }
    const uint32_t d = readPixel(s, int(x), int(y));
    const uint32_t v = (rop2(ink.mode, raw, d) & ink.colorBits) | (d & ~ink.colorBits);
    writePixel(s, int(x), int(y), v & ~ink.clearBits);
}

void plotRun(Surface& s, int64_t y, int64_t x0, int64_t x1, uint32_t raw, const Ink& ink) {
    if (ink.mode == R2_NOP || y < 0 || y >= s.height) return;
    x0 = std::max<int64_t>(x0, 0), x1 = std::min<int64_t>(x1, int64_t{s.width} - 1);
    if (x0 > x1) return;
    if (ink.clip) {
        for (int64_t x = x0; x <= x1; ++x) plot(s, x, y, raw, ink);
        return;
    }
    const auto ink1 = [&](uint32_t d) { return ((rop2(ink.mode, raw, d) & ink.colorBits) | (d & ~ink.colorBits)) & ~ink.clearBits; };
    if (s.bpp == 32) {
        uint8_t* at = s.row(int(y)) + x0 * 4;
        for (int64_t x = x0; x <= x1; ++x, at += 4) {
            uint32_t d;
            std::memcpy(&d, at, 4);
            d = ink1(d);
            std::memcpy(at, &d, 4);
        }
        return;
    }
    // Other depths: the run read, inked and written back whole.
    thread_local std::vector<uint32_t> pixels;
    const int n = int(x1 - x0 + 1);
    pixels.resize(size_t(n));
    readRaw(s, int(y), int(x0), n, pixels.data());
    for (uint32_t& d : pixels) d = ink1(d);
    writeRaw(s, int(y), int(x0), n, pixels.data());
}

int64_t thinLine(Surface& s, POINT a, POINT b, const DashPattern& pattern, int64_t phase, const Ink& ink) {
    if (pattern.solid() && s.bpp == 32 && ink.mode == R2_COPYPEN && !ink.clip) {
        // The common pen: copy its colour, keep or clear the alpha byte, nothing else.
        const uint32_t keep = ~ink.colorBits & ~ink.clearBits, colour = ink.pen & ink.colorBits;
        walkLine(a, b, s.width, s.height, 0, [&](int64_t x, int64_t y, int64_t) {
            if (!s.contains(x, y)) return;
            uint8_t* at = s.row(int(y)) + x * 4;
            uint32_t d;
            std::memcpy(&d, at, 4);
            d = (d & keep) | colour;
            std::memcpy(at, &d, 4);
        });
        return phase;
    }
    // The pattern's place at each pixel, stepped along as the walker goes; a dash or gap
    // shorter than half a pixel takes none.
    DashPattern::Place place;
    int64_t expected = -1;
    const auto settle = [&](DashPattern::Place p) {
        for (size_t i = 0; i < pattern.runCount() && p.left < 0.5; ++i) p = pattern.next(p);
        return p;
    };
    const int64_t n = walkLine(a, b, s.width, s.height, 0, [&](int64_t x, int64_t y, int64_t k) {
        if (pattern.solid()) return plot(s, x, y, ink.pen, ink);
        if (k != expected) place = settle(pattern.at(double(phase + k)));
        if (DashPattern::dash(place.run)) plot(s, x, y, ink.pen, ink);
        else if (ink.paintGaps) plot(s, x, y, ink.gap, ink);
        place.left -= 1;
        if (place.left < 0.5) place = settle(pattern.next(place));
        expected = k + 1;
    });
    if (pattern.solid()) return phase;
    const int64_t period = int64_t(pattern.period());
    return period > 0 ? (phase % period + n % period) % period : 0;
}

std::vector<POINT> pixelPolyline(const Figure& f, bool closed) {
    // Furthest a rounded vertex may lie from the surface; the line walker clips the rest.
    constexpr double kCoordinateLimit = 1 << 28;
    std::vector<POINT> out;
    out.reserve(f.size() + 1);
    for (const PointD& p : f) {
        const POINT q{LONG(std::llround(std::clamp(p.x, -kCoordinateLimit, kCoordinateLimit))),
                      LONG(std::llround(std::clamp(p.y, -kCoordinateLimit, kCoordinateLimit)))};
        if (!out.empty() && out.back().x == q.x && out.back().y == q.y) continue;
        out.push_back(q);
    }
    if (closed && out.size() > 1) out.push_back(out.front());
    return out;
}

void thinPolyline(Surface& s, const std::vector<POINT>& points, const DashPattern& pattern, const Ink& ink) {
    int64_t phase = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) phase = thinLine(s, points[i], points[i + 1], pattern, phase, ink);
}

namespace {

int64_t isqrt(int64_t v) {
    int64_t r = int64_t(std::sqrt(double(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

struct RowRun {
    int y, x0, x1;  // pixels [x0, x1] of row y
};

// Sorts the runs of rows [0, rows) and merges those of a row that overlap or touch, so
// that each pixel is in at most one; returns how many are left. Rows are put in order by
// counting (each segment adds at most one run a row), then the runs within each row.
size_t mergeRuns(std::vector<RowRun>& runs, size_t rows) {
    if (runs.empty()) return 0;
    std::vector<uint32_t> first(rows + 1, 0);
    for (const RowRun& r : runs) ++first[size_t(r.y) + 1];
    for (size_t y = 0; y < rows; ++y) first[y + 1] += first[y];
    std::vector<RowRun> sorted(runs.size());
    std::vector<uint32_t> next(first.begin(), first.end() - 1);
    for (const RowRun& r : runs) sorted[next[size_t(r.y)]++] = r;
    size_t out = 0;
    for (size_t y = 0; y < rows; ++y) {
        RowRun* row = sorted.data() + first[y];
        const size_t n = first[y + 1] - first[y];
        if (n > 16) {
            std::sort(row, row + n, [](const RowRun& a, const RowRun& b) { return a.x0 < b.x0; });
        } else {
            for (size_t i = 1; i < n; ++i)
                for (size_t k = i; k > 0 && row[k].x0 < row[k - 1].x0; --k) std::swap(row[k], row[k - 1]);
        }
        for (size_t i = 0; i < n; ++i) {
            if (out > 0 && runs[out - 1].y == row[i].y && int64_t{row[i].x0} <= int64_t{runs[out - 1].x1} + 1)
                runs[out - 1].x1 = std::max(runs[out - 1].x1, row[i].x1);
            else
                runs[out++] = row[i];
        }
    }
    runs.resize(out);
    return out;
}

}  // namespace

void wideStroke(Surface& s, const std::vector<POINT>& points, int width, const Ink& ink) {
    const int w = std::clamp(width, 1, kMaxPenWidth);
    const int lo = brushLo(w), hi = brushHi(w), c = lo + hi;
    // Pixel (i, j) of the brush is inside when its centre lies within w/2 of the brush
    // centre ((lo + hi) / 2, (lo + hi) / 2); in doubled units: (2i-c)^2 + (2j-c)^2 <= w^2.
    std::vector<int> iMin(static_cast<size_t>(w)), iMax(static_cast<size_t>(w));
    for (int j = lo; j <= hi; ++j) {
        const int64_t q = int64_t{w} * w - int64_t(2 * j - c) * (2 * j - c);
        const int64_t root = isqrt(q);
        iMin[size_t(j - lo)] = int(ceilDiv(c - root, 2));
        iMax[size_t(j - lo)] = int(floorDiv(c + root, 2));
    }

    // Only the rows the brush can reach are tracked: [top, top + rowMin.size()).
    int64_t yMin = INT64_MAX, yMax = INT64_MIN;
    for (const POINT& p : points) yMin = std::min<int64_t>(yMin, p.y), yMax = std::max<int64_t>(yMax, p.y);
    const int64_t top = std::max<int64_t>(0, yMin + lo);
    const int64_t bottom = std::min<int64_t>(s.height, yMax + hi + 1);
    if (top >= bottom) return;
    const size_t count = size_t(bottom - top);
    // Each segment's brush covers one run per row; the runs of all segments are kept in one
    // list, merged when it grows (a long wide polyline crosses the same rows many times).
    std::vector<RowRun> runs;
    std::vector<int> rowMin(count, INT_MAX), rowMax(count, INT_MIN);
    size_t mergeAt = size_t{1} << 20;
    for (size_t p = 0; p + 1 < points.size(); ++p) {
        // The rows this segment's brush can reach.
        const int64_t y0 = std::max<int64_t>(top, std::min<int64_t>(points[p].y, points[p + 1].y) + lo);
        const int64_t y1 = std::min<int64_t>(bottom - 1, std::max<int64_t>(points[p].y, points[p + 1].y) + hi);
        if (y0 > y1) continue;
        walkLine(points[p], points[p + 1], s.width, s.height, w,
                 [&](int64_t px, int64_t py, int64_t) {
                     const int64_t j0 = std::max<int64_t>(lo, top - py);
                     const int64_t j1 = std::min<int64_t>(hi, bottom - 1 - py);
                     for (int64_t j = j0; j <= j1; ++j) {
                         const int64_t x0 = std::max<int64_t>(0, px + iMin[size_t(j - lo)]);
                         const int64_t x1 = std::min<int64_t>(s.width - 1, px + iMax[size_t(j - lo)]);
                         if (x0 > x1) continue;
                         const size_t y = size_t(py + j - top);
                         rowMin[y] = std::min(rowMin[y], int(x0));
                         rowMax[y] = std::max(rowMax[y], int(x1));
                     }
                 });
        for (size_t y = size_t(y0 - top); y <= size_t(y1 - top); ++y) {
            if (rowMin[y] > rowMax[y]) continue;
            runs.push_back({int(y), rowMin[y], rowMax[y]});
            rowMin[y] = INT_MAX, rowMax[y] = INT_MIN;
        }
        if (runs.size() >= mergeAt) mergeAt = std::max(mergeAt, 2 * mergeRuns(runs, count));
    }
    mergeRuns(runs, count);
    for (const RowRun& r : runs) plotRun(s, top + r.y, r.x0, r.x1, ink.pen, ink);
}

}  // namespace gdi::detail
