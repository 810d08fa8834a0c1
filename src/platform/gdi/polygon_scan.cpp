#include "platform/gdi/polygon_scan.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/division.h"

namespace gdi::detail {

namespace {

// Half a pixel less 1/64: the sample point of a pixel, in 64ths, lies 32 past its
// corner after this shift.
constexpr double kCentreShift = 0.5 - 1.0 / 64;

int64_t fixed(double v) { return std::llround((v + kCentreShift) * 64); }

// Sutherland-Hodgman against one edge of the window; keeps the winding of every point
// inside the window, so both fill modes see the same coverage there.
template <class Inside, class Cross>
Figure clipEdge(const Figure& in, Inside inside, Cross cross) {
    Figure out;
    if (in.empty()) return out;
    PointD prev = in.back();
    bool prevIn = inside(prev);
    for (const PointD& p : in) {
        const bool pIn = inside(p);
        if (pIn != prevIn) out.push_back(cross(prev, p));
        if (pIn) out.push_back(p);
        prev = p, prevIn = pIn;
    }
    return out;
}

Figure clipToWindow(Figure f, double x0, double y0, double x1, double y1) {
    auto atX = [](double x) {
        return [x](PointD a, PointD b) { return PointD{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](double y) {
        return [y](PointD a, PointD b) { return PointD{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    f = clipEdge(f, [x0](PointD p) { return p.x >= x0; }, atX(x0));
    f = clipEdge(f, [x1](PointD p) { return p.x <= x1; }, atX(x1));
    f = clipEdge(f, [y0](PointD p) { return p.y >= y0; }, atY(y0));
    f = clipEdge(f, [y1](PointD p) { return p.y <= y1; }, atY(y1));
    return f;
}

}  // namespace

void scanWithin(const std::vector<Figure>& figures, bool winding, int width, int height,
                const std::function<void(int y, int x0, int x1)>& span) {
    // The window reaches a little past the surface so that clipped edges stay outside it.
    const double wx0 = -2, wy0 = -2, wx1 = width + 1.0, wy1 = height + 1.0;
    std::vector<Figure> clipped;
    clipped.reserve(figures.size());
    std::vector<const Figure*> scanned;
    scanned.reserve(figures.size());
    double minY = wy1, maxY = wy0;
    for (const Figure& figure : figures) {
        if (figure.size() < 3) continue;
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const PointD& p : figure) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        if (x0 >= wx0 && x1 <= wx1 && y0 >= wy0 && y1 <= wy1) {
            // Within the window already: clipping would keep every vertex as it is.
            scanned.push_back(&figure);
            minY = std::min(minY, y0), maxY = std::max(maxY, y1);
            continue;
        }
        Figure f = clipToWindow(figure, wx0, wy0, wx1, wy1);
        // Vertices near the limits of doubles can make clipped points overflow.
        if (f.size() < 3 || !std::all_of(f.begin(), f.end(), finite)) continue;
        for (const PointD& p : f) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        clipped.push_back(std::move(f));
        scanned.push_back(&clipped.back());
    }
    const int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(height, int(std::ceil(maxY)) + 1);
    if (y0 >= y1) return;
    PolygonScan scan(scanned, winding, y0, y1);
    scan.run([&](int y, int64_t x0, int64_t x1) {
        x0 = std::max<int64_t>(x0, 0), x1 = std::min<int64_t>(x1, width);
        if (x0 < x1) span(y, int(x0), int(x1));
    });
}

PolygonScan::PolygonScan(const std::vector<Figure>& figures, bool winding, int top, int bottom)
    : winding_(winding), top_(top), bottom_(bottom) {
    for (const Figure& f : figures) addEdges(f);
    sortEdges();
}

PolygonScan::PolygonScan(const std::vector<const Figure*>& figures, bool winding, int top, int bottom)
    : winding_(winding), top_(top), bottom_(bottom) {
    for (const Figure* f : figures) addEdges(*f);
    sortEdges();
}

void PolygonScan::addEdges(const Figure& f) {
    if (f.size() < 3) return;
    for (size_t i = 0; i < f.size(); ++i) {
        int64_t xa = fixed(f[i].x), ya = fixed(f[i].y);
        const PointD& next = f[i + 1 < f.size() ? i + 1 : 0];
        int64_t xb = fixed(next.x), yb = fixed(next.y);
        if (ya == yb) continue;
        int direction = 1;
        if (ya > yb) std::swap(xa, xb), std::swap(ya, yb), direction = -1;
        // Rows whose sample 64 y + 32, nudged up, lies in [ya, yb): ya < 64 y + 32 <= yb.
        const int64_t first = int64_t(floorDiv(ya - 32, 64)) + 1, last = int64_t(floorDiv(yb - 32, 64)) + 1;
        const int rowTop = int(std::max<int64_t>(first, top_)), rowBottom = int(std::min<int64_t>(last, bottom_));
        if (rowTop >= rowBottom) continue;
        // The crossing on row y lies at n / d with d = yb - ya and
        // n = xa d + (64 y + 32 - ya)(xb - xa); the first pixel right of it, nudged left,
        // is floor((n - 32 d) / 64 d) + 1. Each row adds 64 (xb - xa) to n.
        const int64_t d = yb - ya, dx = xb - xa;
        const __int128 n = __int128(xa) * d + __int128(64 * int64_t{rowTop} + 32 - ya) * dx - 32 * __int128(d);
        const __int128 big = 64 * __int128(d);
        const __int128 q = floorDiv(n, big), step = 64 * __int128(dx);
        const __int128 stepQ = floorDiv(step, big);
        Edge e;
        e.top = rowTop, e.bottom = rowBottom, e.direction = direction;
        e.denominator = int64_t(big);
        e.x = int64_t(q) + 1, e.rest = int64_t(n - q * big);
        e.stepX = int64_t(stepQ), e.stepRest = int64_t(step - stepQ * big);
        edges_.push_back(e);
    }
}

void PolygonScan::sortEdges() {
    std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
}

void PolygonScan::crossings(int y) {
    // Edges that ended leave; those that begin on this row join.
    active_.erase(std::remove_if(active_.begin(), active_.end(), [y](const Edge* e) { return e->bottom <= y; }),
                  active_.end());
    while (next_ < edges_.size() && edges_[next_].top <= y) active_.push_back(&edges_[next_++]);
    // Edges that do not cross keep their order from row to row: sorting is then a check.
    const auto left = [](const Edge* a, const Edge* b) { return a->x < b->x; };
    if (!std::is_sorted(active_.begin(), active_.end(), left)) std::sort(active_.begin(), active_.end(), left);
    row_.clear();
    for (Edge* e : active_) {
        row_.push_back({e->x, e->direction});
        e->x += e->stepX;
        e->rest += e->stepRest;
        if (e->rest >= e->denominator) e->rest -= e->denominator, ++e->x;
    }
}

Bands polygonBands(const std::vector<Figure>& figures, bool winding, const RECT& within) {
    if (within.left >= within.right || within.top >= within.bottom) return Bands{};
    // Rows are gathered whole first: the scan yields a row's spans in one go.
    std::vector<std::vector<Bands::Span>> rows(size_t(within.bottom - within.top));
    PolygonScan(figures, winding, within.top, within.bottom).run([&](int y, int64_t x0, int64_t x1) {
        const int64_t l = std::max<int64_t>(x0, within.left), r = std::min<int64_t>(x1, within.right);
        if (l < r) rows[size_t(y - within.top)].push_back({LONG(l), LONG(r)});
    });
    return Bands::fromRows(within.top, within.bottom, [&](LONG y, std::vector<Bands::Span>& out) {
        std::vector<Bands::Span>& row = rows[size_t(y - within.top)];
        out.swap(row);
    });
}

}  // namespace gdi::detail
