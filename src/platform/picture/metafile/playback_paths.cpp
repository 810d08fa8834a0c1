// Paths (EMF): figures gathered between BeginPath and EndPath, then filled, stroked,
// widened or made the clip.

#include "platform/picture/metafile/playback_state.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/polygon_scan.h"
#include "platform/gdi/stroke.h"

namespace picture::detail {

using namespace gdi;
using gdi::detail::Bands;

namespace {

// Points a path may hold: 64 MB of them.
constexpr size_t kMaxPathPoints = size_t{1} << 22;

}  // namespace

void Playback::addPathPoints(size_t count) {
    spend(budget_.vertices(count));
    pathPoints_ += count;
    if (pathPoints_ > kMaxPathPoints) endPlayback("path too long");
}

void Playback::clearPath() {
    path_.clear();
    pathPoints_ = 0;
    pathWidened_ = false;
}

void Playback::beginPath() {
    clearPath();
    inPath_ = true;
}

void Playback::closeFigure() {
    if (!path_.empty()) path_.back().closed = true;
}

void Playback::abortPath() {
    clearPath();
    inPath_ = false;
}

std::vector<Figure> Playback::takePath() {
    inPath_ = false;
    std::vector<Figure> all;
    all.reserve(path_.size());
    for (PathFigure& f : path_) all.push_back(std::move(f.points));
    clearPath();
    return all;
}

void Playback::fillPath(bool fill, bool stroked) {
    inPath_ = false;
    std::vector<Figure> all;
    for (const PathFigure& f : path_) all.push_back(f.points);
    spendOnFigures(all, true, fill, stroked);
    apply();
    // Filled and stroked, every figure is stroked closed in one call.
    if (fill && stroked && penBandHidesFill()) fillOutsidePenBand(onPixels(all), pathFillMode(), all, true);
    else if (fill) FillFigures(dc_, onPixels(all), pathFillMode());
    if (stroked && pathWidened_ && strokesOnePixel()) {
        // A widened path is one outline on the system, whose pieces overlap here: stroke the
        // edge of their union, not each piece.
        strokeEdgeOf(all);
    } else if (stroked) {
        // Closed and open figures each as they are: one call for each kind, so that an
        // extended pen's outline is filled once where figures overlap.
        for (const bool closed : {true, false}) {
            std::vector<Figure> some;
            for (const PathFigure& f : path_)
                if ((f.closed || fill) == closed) some.push_back(f.points);
            if (!some.empty()) stroke(some, closed);
        }
    }
    release();
    clearPath();
}

bool Playback::strokesOnePixel() {
    if (state_.pen.kind != LogicalObject::Kind::Pen || (state_.pen.pen.lopnStyle & PS_STYLE_MASK) == PS_NULL) return false;
    if (const std::optional<GeometricPen> g = extendedPen()) return g->cosmetic || g->width < 1.5;
    return penWidth() == 1;
}

void Playback::strokeEdgeOf(const std::vector<Figure>& figures) {
    const Bands area = gdi::detail::polygonBands(onPixels(figures), true, visible_);
    Bands inner = area;
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const auto moved = area.offset(dx, dy);
        inner = moved ? Bands::combine(inner, *moved, Bands::Op::And) : Bands{};
    }
    spend(charges::kPathEdgePasses * budget_.clip(area.rectCount()));
    const Bands edge = Bands::combine(area, inner, Bands::Op::Diff);
    if (edge.empty()) return;
    const LogicalObject kept = state_.brush;
    state_.brush.kind = LogicalObject::Kind::Brush;
    state_.brush.brush = {BS_SOLID, state_.pen.pen.lopnColor, 0};
    state_.brush.pattern.reset();
    const RECT b = edge.bound();
    drawWithin(edge, [&] { blit(b, [&] { PatBlt(dc_, b.left, b.top, b.right - b.left, b.bottom - b.top, PATCOPY); }, true, true); });
    state_.brush = kept;
}

int Playback::pathFillMode() const {
    return pathWidened_ || state_.polyFillMode == WINDING ? WINDING : ALTERNATE;
}

void Playback::widenPath() {
    if (state_.pen.kind != LogicalObject::Kind::Pen || (state_.pen.pen.lopnStyle & PS_STYLE_MASK) == PS_NULL) return;
    // A pen of CreatePen widens as the round pen it draws as.
    GeometricPen g = extendedPen().value_or(GeometricPenFromStyle(PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                                                  penWidth(), deviceColor(state_.pen.pen.lopnColor)));
    if (g.cosmetic) g = GeometricPenFromStyle(PS_GEOMETRIC | (g.style & PS_STYLE_MASK), 1, g.color);
    const CurveWindow window = CurveWindowAround(visible_, GeometricPenReach(g) + 2);
    std::vector<PathFigure> widened;
    size_t points = 0;
    for (const PathFigure& f : path_) {
        for (Figure& outline : StrokeOutline(f.points, f.closed, g, window)) {
            points += outline.size();
            spend(budget_.vertices(outline.size()));
            if (points > kMaxPathPoints) endPlayback("path too long");
            widened.push_back({std::move(outline), true});
        }
    }
    path_ = std::move(widened);
    pathPoints_ = points;
    pathWidened_ = true;
}

}  // namespace picture::detail
