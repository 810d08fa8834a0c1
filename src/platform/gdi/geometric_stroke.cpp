// Strokes of extended pens on a DC: geometric pens fill their outline, cosmetic ones walk
// one-pixel lines.

#include <algorithm>
#include <cmath>

#include "platform/gdi/dash_pattern.h"
#include "platform/gdi/geometric_pen.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/polygon_scan.h"
#include "platform/gdi/stroke.h"

namespace gdi {

using namespace detail;

namespace {

void strokeCosmetic(Surface& s, const Ink& ink, const std::vector<Figure>& figures, bool closed, const GeometricPen& pen) {
    const DashPattern pattern = DashPattern::cosmetic(pen.style, pen.userStyle);
    for (const Figure& figure : figures) {
        const std::vector<POINT> points = pixelPolyline(figure, closed);
        if (points.size() == 1) plot(s, points[0].x, points[0].y, ink.pen, ink);
        else thinPolyline(s, points, pattern, ink);
    }
}

}  // namespace

BOOL StrokeFiguresGeometric(HDC dc, const std::vector<Figure>& figures, bool closed, const GeometricPen& pen) {
    Dc* d = registry().get<Dc>(dc);
    if (!d) return FALSE;
    for (const Figure& figure : figures)
        if (!std::all_of(figure.begin(), figure.end(), finite)) return FALSE;
    Surface* s = dcSurface(*d);
    if (!s || pen.style == PS_NULL || d->rop2 == R2_NOP) return TRUE;
    Ink ink = inkFor(*d, *s, pen.color);
    if (pen.cosmetic || !(pen.width > 0)) {
        strokeCosmetic(*s, ink, figures, closed, pen);
        return TRUE;
    }
    // Only what can reach the surface is outlined; the scan clips the rest.
    const CurveWindow window{-2, -2, s->width + 2.0, s->height + 2.0};
    std::vector<Figure> outline;
    for (const Figure& figure : figures) {
        std::vector<Figure> pieces = StrokeOutline(figure, closed, pen, window);
        std::move(pieces.begin(), pieces.end(), std::back_inserter(outline));
    }
    // Each pixel once: the scan gives disjoint runs, and the clip's spans within them.
    ink.clip = nullptr;
    std::vector<std::pair<int, int>> spans;
    scanWithin(outline, true, s->width, s->height, [&](int y, int x0, int x1) {
        d->clip.spans(y, x0, x1, spans);
        for (const auto& [from, to] : spans)
            for (int x = from; x < to; ++x) plot(*s, x, y, ink.pen, ink);
    });
    return TRUE;
}

}  // namespace gdi
