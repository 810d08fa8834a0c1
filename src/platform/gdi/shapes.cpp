// Filled shapes and curves: figures filled by our own scan conversion without
// antialiasing, outlines stroked by the pen's own line walker.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/gdi/device_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/polygon_scan.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/stroke.h"

namespace gdi {

using namespace detail;

namespace {

// Writes the brush over runs of pixels, within the DC's clip.
class SpanPainter {
public:
    // Picks one of three paths once per fill. direct_ is for 32 bpp with R2_COPYPEN and a solid
    // brush. copied_ is for 32 bpp copies with no hatch gaps, where bits_ together with clear_
    // covers every bit. Everything else reads, combines and writes back. clear_ is the alpha byte
    // on 32 bpp and 0 on other depths, and every path masks it off.
    SpanPainter(Surface& s, const Dc& d)
        : s_(s), d_(d), pattern_(dcBrush(d), s, brushContext(d)), bits_(colorBits(s)),
          clear_(s.bpp == 32 ? 0xFF000000u : 0), skipGaps_(pattern_.hasGaps()),
          direct_(s.bpp == 32 && d.rop2 == R2_COPYPEN && pattern_.solid()),
          copied_(s.bpp == 32 && d.rop2 == R2_COPYPEN && !skipGaps_ && (~bits_ & ~clear_) == 0) {
        // Takes the solid colour once, as a single pixel of the pattern's row, so paint writes it
        // without asking the pattern again.
        if (direct_) pattern_.row(0, 0, 1, &solid_);
    }

    // Row y, pixels [x0, x1), already within the surface.
    void paint(int y, int x0, int x1) {
        // Cuts the run into the pieces the DC's clip leaves. clipSpans_ is a member, so its
        // storage carries over from row to row.
        d_.clip.spans(y, x0, x1, clipSpans_);
        for (const auto& [start, end] : clipSpans_) {
            const int n = end - start;
            // A clip piece may come back empty, and then it is skipped.
            if (n <= 0) continue;
            if (direct_) {
                // The common case, a solid brush copied onto 32 bpp.
                std::fill_n(reinterpret_cast<uint32_t*>(s_.row(y)) + start, n, solid_ & ~clear_);
                continue;
            }
            if (copied_) {
                // A pattern copied onto 32 bpp: its rows land in place, the alpha byte cleared.
                uint32_t* at = reinterpret_cast<uint32_t*>(s_.row(y)) + start;
                pattern_.row(y, start, n, at);
                for (int i = 0; i < n; ++i) at[i] = at[i] & bits_ & ~clear_;
                continue;
            }
            // General path: the brush row and the current pixels are read side by side. They are
            // combined pixel by pixel and written back as one run. p_ and dst_ are only ever
            // resized up to the widest run seen.
            p_.resize(size_t(n)), dst_.resize(size_t(n));
            pattern_.row(y, start, n, p_.data());
            readRaw(s_, y, start, n, dst_.data());
            // A hatch's gaps repeat every 8 pixels along a row.
            bool paints[8];
            // start + i and start + (i & 7) fall on the same place in the 8-pixel hatch cycle, so
            // eight lookups serve the whole run. Without gaps every entry is true.
            for (int i = 0; i < 8; ++i) paints[i] = !skipGaps_ || pattern_.paints(start + i, y);
            const int mode = d_.rop2;
            for (int i = 0; i < n; ++i) {
                if (!paints[i & 7]) continue;
                const uint32_t old = dst_[size_t(i)];
                // R2_COPYPEN takes the brush value as it is. Every other mode combines brush and
                // old pixel through rop2.
                const uint32_t v = mode == R2_COPYPEN ? p_[size_t(i)] : rop2(mode, p_[size_t(i)], old);
                // Bits outside bits_ keep the old pixel's value. The alpha byte is then cleared,
                // which changes nothing on depths where clear_ is 0.
                dst_[size_t(i)] = ((v & bits_) | (old & ~bits_)) & ~clear_;
            }
            writeRaw(s_, y, start, n, dst_.data());
        }
    }

private:
    Surface& s_;
    const Dc& d_;
    Pattern pattern_;
    uint32_t bits_, clear_;
    bool skipGaps_, direct_, copied_;
    uint32_t solid_ = 0;
    std::vector<uint32_t> p_, dst_;
    std::vector<std::pair<int, int>> clipSpans_;
};

Figure figureOf(const POINT* points, size_t count) {
    Figure f(count);
    // Widens integer points to doubles, one for one. The caller must supply count readable points.
    for (size_t i = 0; i < count; ++i) f[i] = {double(points[i].x), double(points[i].y)};
    return f;
}

// Only the x of lopnWidth counts. A width of 0 or less draws 1 pixel wide, and anything over
// kMaxPenWidth draws at that width.
int penWidth(const LOGPEN& pen) { return std::clamp<int>(pen.lopnWidth.x, 1, kMaxPenWidth); }

}  // namespace

// Returns FALSE for an unknown DC or any non-finite coordinate. The check runs over every figure
// before painting, so a bad figure leaves the surface untouched. It returns TRUE without drawing
// when there is no surface, a null brush or R2_NOP. A fillMode other than WINDING scans as
// alternate.
BOOL FillFigures(HDC dc, const std::vector<Figure>& figures, int fillMode) {
    Dc* d = registry().get<Dc>(dc);
    if (!d) return FALSE;
    Surface* s = dcSurface(*d);
    if (!s || dcBrush(*d).log.lbStyle == BS_NULL || d->rop2 == R2_NOP) return TRUE;
    for (const Figure& figure : figures)
        if (!std::all_of(figure.begin(), figure.end(), finite)) return FALSE;
    SpanPainter painter(*s, *d);
    scanWithin(figures, fillMode == WINDING, s->width, s->height, [&](int y, int x0, int x1) { painter.paint(y, x0, x1); });
    return TRUE;
}

// Finiteness is checked figure by figure here, so figures before a bad one are already stroked
// when it returns FALSE. The ink is worked out once for all of them.
BOOL StrokeFigures(HDC dc, const std::vector<Figure>& figures, bool closed) {
    Dc* d = registry().get<Dc>(dc);
    if (!d) return FALSE;
    Surface* s = dcSurface(*d);
    const LOGPEN& pen = dcPen(*d);
    if (!s || pen.lopnStyle == PS_NULL) return TRUE;
    const Ink ink = inkFor(*d, *s, pen.lopnColor);
    const int width = penWidth(pen);
    for (const Figure& figure : figures) {
        if (!std::all_of(figure.begin(), figure.end(), finite)) return FALSE;
        const std::vector<POINT> points = pixelPolyline(figure, closed);
        if (points.size() == 1) {
            // A thin line leaves out its last pixel, so one that begins and ends on the same
            // pixel draws none; a wide pen's ends still make a dot.
            if (width > 1) wideStroke(*s, {points[0], POINT{points[0].x + 1, points[0].y}}, width, ink);
            continue;
        }
        if (width > 1) {
            wideStroke(*s, points, width, ink);
            continue;
        }
        // A pen style with no dashes of its own still goes through DashPattern::cosmetic.
        thinPolyline(*s, points, DashPattern::cosmetic(pen.lopnStyle), ink);
    }
    return TRUE;
}

namespace {

// Sets one of the DC's playback switches; what it was (false for no DC).
bool exchangeSwitch(HDC dc, bool Dc::*which, bool value) {
    // which selects the bool member to swap, so both switches share this lookup.
    Dc* d = registry().get<Dc>(dc);
    if (!d) return false;
    return std::exchange(d->*which, value);
}

}  // namespace

bool SetStrokesClearAlpha(HDC dc, bool clear) { return exchangeSwitch(dc, &Dc::strokesClearAlpha, clear); }

bool SetTextSmoothingByFace(HDC dc, bool byFace) { return exchangeSwitch(dc, &Dc::smoothingByFace, byFace); }

int SetPolyFillMode(HDC dc, int mode) {
    Dc* d = registry().get<Dc>(dc);
    // An unknown DC or a mode other than ALTERNATE or WINDING returns 0 and leaves the mode as it
    // was.
    if (!d || (mode != ALTERNATE && mode != WINDING)) return 0;
    const int previous = d->polyFillMode;
    d->polyFillMode = mode;
    return previous;
}

int GetPolyFillMode(HDC dc) {
    const Dc* d = registry().get<Dc>(dc);
    return d ? d->polyFillMode : 0;
}

namespace {

// Fills then outlines one closed figure, as every filled shape does.
BOOL filledShape(HDC dc, const Figure& figure) {
    const Dc* d = registry().get<Dc>(dc);
    if (!d) return FALSE;
    // && short-circuits, so a fill that fails skips the outline. Both calls use the DC's current
    // fill mode.
    return FillFigures(dc, {figure}, d->polyFillMode) && StrokeFigures(dc, {figure}, true);
}

struct Box {
    double l, t, r, b;
};

// The pixels a bounding box covers run from left/top to right - 1 / bottom - 1.
Box pixelBox(int left, int top, int right, int bottom) {
    // Reversed corners are put in order first. For example, left 10 and right 4 give l = 4 and r =
    // 9.
    return {double(std::min(left, right)), double(std::min(top, bottom)),
            double(std::max(left, right)) - 1, double(std::max(top, bottom)) - 1};
}

BOOL arcShape(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye,
              ArcKind kind) {
    const Box b = pixelBox(left, top, right, bottom);
    const Figure f = ArcFigure(b.l, b.t, b.r, b.b, {double(xs), double(ys)}, {double(xe), double(ye)}, kind);
    // An open arc is stroked without closing. Chord and Pie are filled and outlined as closed
    // figures.
    if (kind == ArcKind::Open) return StrokeFigures(dc, {f}, false);
    return filledShape(dc, f);
}

}  // namespace

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    const Box b = pixelBox(left, top, right, bottom);
    return filledShape(dc, EllipseFigure(b.l, b.t, b.r, b.b));
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    const Box b = pixelBox(left, top, right, bottom);
    return filledShape(dc, RoundRectFigure(b.l, b.t, b.r, b.b, width, height));
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return arcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Open);
}

BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return arcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return arcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    // One point, or a negative count, is rejected before any figure is built.
    if (!points || count < 2) return FALSE;
    return filledShape(dc, figureOf(points, size_t(count)));
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    if (!points || count < 2) return FALSE;
    return StrokeFigures(dc, {figureOf(points, size_t(count))}, false);
}

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
    const Dc* d = registry().get<Dc>(dc);
    if (!d || !points || !counts || polygons <= 0) return FALSE;
    std::vector<Figure> figures;
    size_t at = 0;
    for (int i = 0; i < polygons; ++i) {
        // A count below 2 rejects the whole call before anything is drawn. at walks the shared
        // point array one polygon at a time.
        if (counts[i] < 2) return FALSE;
        figures.push_back(figureOf(points + at, size_t(counts[i])));
        at += size_t(counts[i]);
    }
    return FillFigures(dc, figures, d->polyFillMode) && StrokeFigures(dc, figures, true);
}

BOOL PolyBezier(HDC dc, const POINT* points, DWORD count) {
    const Dc* d = registry().get<Dc>(dc);
    // A valid count is one start point plus three per curve segment. So 4, 7 and 10 pass, while 5
    // fails.
    if (!d || !points || count < 4 || (count - 1) % 3 != 0) return FALSE;
    std::vector<PointD> p(count);
    for (DWORD i = 0; i < count; ++i) p[i] = {double(points[i].x), double(points[i].y)};
    // The curve is sampled within the surface bounds widened by half the pen width plus 2. For a
    // width-5 pen that margin is 4.5.
    const CurveWindow window = CurveWindowAround(surfaceBounds(*d), penWidth(dcPen(*d)) / 2.0 + 2);
    return StrokeFigures(dc, {BezierFigure(p.data(), p.size(), window)}, false);
}

BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type) {
    Dc* d = registry().get<Dc>(dc);
    if (!d || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)) return FALSE;
    Surface* s = dcSurface(*d);
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height || !d->clip.contains(x, y)) return FALSE;
    // Which pixels the fill may spread over, read once: the border's colour stops it, or
    // anything but the surface's colour does.
    const uint32_t key = colorrefToBgra(color) & 0xFFFFFF;
    const size_t w = size_t(s->width);
    std::vector<uint8_t> open(w * size_t(s->height));
    std::vector<uint32_t> row(w);
    for (int yy = 0; yy < s->height; ++yy) {
        readRaw(*s, yy, 0, s->width, row.data());
        for (size_t xx = 0; xx < w; ++xx) {
            const bool same = (rawToBgra(*s, row[xx]) & 0xFFFFFF) == key;
            // With FLOODFILLSURFACE, pixels of the given colour are open. With FLOODFILLBORDER,
            // every pixel but the border colour is.
            open[size_t(yy) * w + xx] = type == FLOODFILLSURFACE ? same : !same;
        }
    }
    // A seed pixel that is not open paints nothing and returns FALSE.
    if (!open[size_t(y) * w + size_t(x)]) return FALSE;
    // Runs from seeds: each run is taken whole and closed, and seeds the open runs above and
    // below it, so each pixel is visited a bounded number of times.
    struct Run {
        int y, x0, x1;
    };
    std::vector<Run> runs;
    std::vector<std::pair<int, int>> seeds{{x, y}};
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        uint8_t* line = &open[size_t(sy) * w];
        // A seed may have been swallowed by a run taken after it was pushed.
        if (!line[sx]) continue;
        int x0 = sx, x1 = sx + 1;
        while (x0 > 0 && line[x0 - 1]) --x0;
        while (x1 < s->width && line[x1]) ++x1;
        // Closing the run before seeding its neighbours keeps any later seed from finding it
        // again.
        std::fill(line + x0, line + x1, 0);
        runs.push_back({sy, x0, x1});
        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= s->height) continue;
            const uint8_t* next = &open[size_t(ny) * w];
            for (int nx = x0; nx < x1; ++nx)
                if (next[nx] && (nx == x0 || !next[nx - 1])) seeds.push_back({nx, ny});
        }
    }
    // Painting waits until the search ends. The open map was read once, so painting cannot change
    // where the fill spreads. It still goes through the clip and the DC's rop2.
    SpanPainter painter(*s, *d);
    for (const Run& r : runs) painter.paint(r.y, r.x0, r.x1);
    return TRUE;
}

}  // namespace gdi
