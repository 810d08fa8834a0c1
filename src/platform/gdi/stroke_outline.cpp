// The outline of a geometric pen's stroke: the figure cut into dashes, each dash made of
// convex pieces (segment rectangles, caps, joins) that all turn the same way, so that the
// WINDING rule fills their union once.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdi/dash_pattern.h"
#include "platform/gdi/geometric_pen.h"
#include "platform/gdi/segment_clip.h"

namespace gdi {

using detail::DashPattern;

namespace {

// Past this many vertices of dashes in one figure, the rest of it is drawn solid: a window
// keeps real drawings far below it, and it bounds the memory of a hostile figure.
constexpr size_t kMaxDashVertices = size_t{1} << 22;
// Points closer than this count as one: a dash that ends a hair from a vertex would
// otherwise make a segment with no direction to speak of.
constexpr double kSamePoint = 1e-9;

PointD plus(PointD a, PointD b) { return {a.x + b.x, a.y + b.y}; }
PointD minus(PointD a, PointD b) { return {a.x - b.x, a.y - b.y}; }
PointD times(PointD a, double k) { return {a.x * k, a.y * k}; }
double dot(PointD a, PointD b) { return a.x * b.x + a.y * b.y; }
double cross(PointD a, PointD b) { return a.x * b.y - a.y * b.x; }
// The normal on the left of a direction (y growing downwards: clockwise on the screen).
PointD normal(PointD d) { return {-d.y, d.x}; }
bool near(PointD a, PointD b) { return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint; }
double distance(PointD a, PointD b) { return std::hypot(b.x - a.x, b.y - a.y); }

PointD direction(PointD a, PointD b) {
    const PointD v = minus(b, a);
    const double length = std::hypot(v.x, v.y);
    return length > 0 ? times(v, 1 / length) : PointD{1, 0};
}

// A dash: its points (one for a dash of length 0), the direction of the figure where it
// lies (for the square of a zero-length dash), and whether it runs round the whole of a
// closed figure (joins everywhere, no caps).
struct Dash {
    std::vector<PointD> points;
    PointD along{1, 0};
    bool loop = false;
};

void append(std::vector<PointD>& points, PointD p) {
    if (points.empty() || !near(points.back(), p)) points.push_back(p);
}

// Cuts the figure (closing segment included) into dashes; parts outside `visible` make
// none, but move the pattern on.
class Dasher {
public:
    Dasher(const DashPattern& pattern, const CurveWindow& visible, size_t maxDashes)
        : pattern_(pattern), visible_(visible), maxDashes_(maxDashes) {}

    std::vector<Dash> run(const std::vector<PointD>& points, bool closed) {
        place_ = pattern_.at(0);
        const bool startsOn = DashPattern::dash(place_.run) && place_.left > 0;
        const size_t segments = closed ? points.size() : points.size() - 1;
        for (size_t i = 0; i < segments; ++i) segment(points[i], points[(i + 1) % points.size()]);
        // A dash the pattern starts just as an open figure ends has no length to show.
        if (!closed && open_ && current_.points.size() == 1 && place_.left > 0) open_ = false;
        const bool endsOn = open_;
        finish();
        if (closed && !cut_ && endsOn && startsOn) {
            if (dashes_.size() == 1) {
                // One dash all the way round.
                Dash& whole = dashes_.front();
                if (whole.points.size() > 1 && near(whole.points.front(), whole.points.back())) whole.points.pop_back();
                whole.loop = true;
            } else {
                // The last dash runs on into the first through the starting vertex.
                Dash& last = dashes_.back();
                for (const PointD& p : dashes_.front().points) append(last.points, p);
                dashes_.erase(dashes_.begin());
            }
        }
        return std::move(dashes_);
    }

private:
    void segment(PointD a, PointD b) {
        along_ = direction(a, b);
        const auto part = detail::clippedSegment(a, b, visible_);
        if (!part) return skip(distance(a, b));
        const PointD from = part->first, to = part->second;
        if (from.x != a.x || from.y != a.y) skip(distance(a, from));
        // Measured from where the part begins, so that steps stay exact far from the start.
        const double length = distance(from, to);
        walk([&](double u) { return u <= 0 ? from : u >= length ? to : plus(from, times(along_, u)); }, 0, length);
        if (to.x != b.x || to.y != b.y) skip(distance(to, b));
    }

    // The pattern moves on over a part that cannot show; a dash there ends where it left
    // the window, its cap out of sight.
    void skip(double distance) {
        finish();
        cut_ = true;
        place_ = pattern_.advance(place_, distance);
    }

    template <class At>
    void walk(const At& at, double pos, double end) {
        if (DashPattern::dash(place_.run) && !open_) start(at(pos));
        for (;;) {
            if (pattern_.solid() || dashes_.size() >= maxDashes_) {
                // Solid from here on.
                if (!open_) start(at(pos));
                append(current_.points, at(end));
                return;
            }
            const double remaining = end - pos;
            if (place_.left > remaining) {
                place_.left -= remaining;
                if (open_) append(current_.points, at(end));
                return;
            }
            pos += place_.left;
            if (DashPattern::dash(place_.run)) {
                append(current_.points, at(pos));
                finish();
            }
            place_ = pattern_.next(place_);
            if (DashPattern::dash(place_.run)) start(at(pos));
        }
    }

    void start(PointD p) {
        current_.points.assign(1, p);
        current_.along = along_;
        open_ = true;
    }

    void finish() {
        if (!open_) return;
        dashes_.push_back(std::move(current_));
        current_ = Dash{};
        open_ = false;
    }

    const DashPattern& pattern_;
    CurveWindow visible_;
    size_t maxDashes_;
    DashPattern::Place place_;
    PointD along_{1, 0};
    Dash current_;
    bool open_ = false;
    bool cut_ = false;
    std::vector<Dash> dashes_;
};

// Convex pieces, each kept turning one way (positive area with y downwards).
class Pieces {
public:
    Pieces(const GeometricPen& pen, std::vector<Figure>& out) : pen_(pen), half_(pen.width / 2), out_(out) {}

    void dash(const Dash& d) {
        const std::vector<PointD>& p = d.points;
        const size_t n = p.size();
        if (n == 1) return zeroLength(p[0], d.along);
        if (d.loop) {
            for (size_t i = 0; i < n; ++i) {
                const PointD a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
                rectangle(b, c, false, false);
                join(b, direction(a, b), direction(b, c));
            }
            return;
        }
        const bool square = pen_.endCap == PS_ENDCAP_SQUARE, round = pen_.endCap == PS_ENDCAP_ROUND;
        for (size_t i = 0; i + 1 < n; ++i) {
            rectangle(p[i], p[i + 1], square && i == 0, square && i + 2 == n);
            if (i > 0) join(p[i], direction(p[i - 1], p[i]), direction(p[i], p[i + 1]));
        }
        if (round) disc(p.front()), disc(p.back());
    }

    // The caps of a dash of length 0.
    void zeroLength(PointD p, PointD along) {
        if (pen_.endCap == PS_ENDCAP_ROUND) disc(p);
        else if (pen_.endCap == PS_ENDCAP_SQUARE) rectangle(minus(p, times(along, half_)), plus(p, times(along, half_)), false, false);
    }

    // Vertices of a disc of this radius: chords no more than a tenth of a pixel inside the
    // circle, up to the bound.
    static size_t discVertices(double r) {
        const double step = r > 0.1 ? 2 * std::acos(1 - 0.1 / r) : std::numbers::pi;
        // A multiple of four keeps the disc symmetric about both axes.
        const double n = std::clamp(std::ceil(2 * std::numbers::pi / step / 4) * 4, 8.0, double(kMaxRoundVertices));
        return size_t(n);
    }
    // Vertices one dash of a single segment makes at most.
    size_t dashVertices() const { return 8 + (pen_.endCap == PS_ENDCAP_ROUND ? 2 * discVertices(half_) : 0); }

    void disc(PointD c) {
        const double r = half_;
        const size_t n = discVertices(r);
        Figure f(n);
        for (size_t i = 0; i < n; ++i) {
            const double t = 2 * std::numbers::pi * double(i) / double(n);
            f[i] = {c.x + r * std::cos(t), c.y + r * std::sin(t)};
        }
        add(std::move(f));
    }

private:
    void rectangle(PointD a, PointD b, bool extendStart, bool extendEnd) {
        const PointD d = direction(a, b), n = times(normal(d), half_);
        if (extendStart) a = minus(a, times(d, half_));
        if (extendEnd) b = plus(b, times(d, half_));
        add({plus(a, n), plus(b, n), minus(b, n), minus(a, n)});
    }

    // The join at p from direction d1 into direction d2.
    void join(PointD p, PointD d1, PointD d2) {
        const double turn = cross(d1, d2), along = dot(d1, d2);
        if (pen_.join != PS_JOIN_BEVEL && pen_.join != PS_JOIN_MITER) return disc(p);
        if (std::fabs(turn) <= 1e-12) return;  // straight on, or back: the rectangles meet flush
        // The outer side of the turn, where the rectangles' corners part.
        const double side = turn > 0 ? -half_ : half_;
        const PointD n1 = normal(d1), n2 = normal(d2);
        const PointD a = plus(p, times(n1, side)), b = plus(p, times(n2, side));
        // Miter length over width is 1 / cos(half the turn), cos^2 = (1 + d1.d2) / 2.
        const double cosHalf = std::sqrt(std::max(0.0, (1 + along) / 2));
        if (pen_.join == PS_JOIN_MITER && cosHalf > 0 && 1 / cosHalf <= pen_.miterLimit) {
            const PointD tip = plus(p, times(plus(n1, n2), side / (1 + along)));
            return add({p, a, tip, b});
        }
        add({p, a, b});
    }

    void add(Figure f) {
        double area = 0;
        for (size_t i = 0; i < f.size(); ++i) area += cross(f[i], f[(i + 1) % f.size()]);
        if (!(area != 0) || !std::all_of(f.begin(), f.end(), finite)) return;  // nothing, or overflowed
        if (area < 0) std::reverse(f.begin(), f.end());
        out_.push_back(std::move(f));
    }

    const GeometricPen& pen_;
    double half_;
    std::vector<Figure>& out_;
};

}  // namespace

GeometricPen GeometricPenFromStyle(UINT penStyle, double width, COLORREF color, std::span<const double> userStyle) {
    GeometricPen pen;
    pen.cosmetic = (penStyle & PS_TYPE_MASK) != PS_GEOMETRIC;
    pen.width = width;
    const UINT cap = penStyle & PS_ENDCAP_MASK, join = penStyle & PS_JOIN_MASK;
    pen.endCap = cap == PS_ENDCAP_SQUARE || cap == PS_ENDCAP_FLAT ? cap : PS_ENDCAP_ROUND;
    pen.join = join == PS_JOIN_BEVEL || join == PS_JOIN_MITER ? join : PS_JOIN_ROUND;
    pen.style = penStyle & PS_STYLE_MASK;
    pen.userStyle.assign(userStyle.begin(), userStyle.end());
    pen.color = color & 0x00FFFFFF;
    return pen;
}

double GeometricPenReach(const GeometricPen& pen) {
    if (pen.cosmetic || !(pen.width > 0)) return 1;
    const double miter = pen.join == PS_JOIN_MITER && pen.miterLimit > 1 ? pen.miterLimit : 1;
    return pen.width / 2 * std::max(std::numbers::sqrt2, miter);
}

std::vector<Figure> StrokeOutline(const Figure& figure, bool closed, const GeometricPen& pen, const CurveWindow& window) {
    std::vector<Figure> out;
    if (pen.cosmetic || !(pen.width > 0) || !std::isfinite(pen.width) || !std::all_of(figure.begin(), figure.end(), finite))
        return out;
    std::vector<PointD> points;
    for (const PointD& p : figure) append(points, p);
    while (closed && points.size() > 1 && near(points.back(), points.front())) points.pop_back();
    if (points.empty()) return out;

    Pieces pieces(pen, out);
    if (points.size() == 1) {
        // No direction: an open figure shows its caps along the axes, a closed one its join.
        if (!closed) pieces.zeroLength(points[0], {1, 0});
        else if (pen.join == PS_JOIN_ROUND) pieces.disc(points[0]);
        return out;
    }
    const DashPattern pattern = DashPattern::geometric(pen.style, pen.width, pen.endCap != PS_ENDCAP_FLAT, pen.userStyle);
    // A stroke outside the window grown by the pen's reach (and a pixel) cannot reach it.
    const double reach = GeometricPenReach(pen) + 1;
    const CurveWindow visible{window.left - reach, window.top - reach, window.right + reach, window.bottom + reach};
    for (const Dash& d : Dasher(pattern, visible, kMaxDashVertices / pieces.dashVertices()).run(points, closed)) pieces.dash(d);
    return out;
}

}  // namespace gdi
