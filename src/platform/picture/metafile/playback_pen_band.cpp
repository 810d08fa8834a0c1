// A filled shape under a pen wider than a pixel: the fill stops where the pen's pixels
// begin, so that a draw mode that reads the destination combines the pen with what lay
// under the shape, not with the shape's own fill. The format documents are silent; the
// reference draws every filled shape and EMR_STROKEANDFILLPATH so, and draws a one-pixel
// pen over the fill.

#include <algorithm>
#include <cmath>

#include "platform/gdi/dib_surface.h"
#include "platform/picture/metafile/playback_state.h"

namespace picture::detail {

using namespace gdi;
using gdi::detail::Bands;

bool Playback::penBandHidesFill() {
    const int mode = std::clamp(state_.rop2, int(R2_BLACK), int(R2_WHITE));
    // In these modes the pen's pixels do not depend on what lies under them.
    if (mode == R2_BLACK || mode == R2_NOTCOPYPEN || mode == R2_NOP || mode == R2_COPYPEN || mode == R2_WHITE)
        return false;
    if (state_.pen.kind != LogicalObject::Kind::Pen || (state_.pen.pen.lopnStyle & PS_STYLE_MASK) == PS_NULL)
        return false;
    return !strokesOnePixel();
}

Bands Playback::penBand(const std::vector<Figure>& figures, bool closed) {
    const std::optional<GeometricPen> g = extendedPen();
    const double reach = (g ? GeometricPenReach(*g) : penWidth() / 2.0) + 2;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Figure& f : figures)
        for (const PointD& p : f) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    if (!(x0 <= x1 && y0 <= y1)) return {};
    // Within the target on every side: figures far beyond it stay off the int range.
    const auto within = [](double v, LONG lo, LONG hi) { return LONG(std::clamp(v, double(lo), double(hi))); };
    const RECT box{within(std::floor(x0 - reach), visible_.left, visible_.right),
                   within(std::floor(y0 - reach), visible_.top, visible_.bottom),
                   within(std::ceil(x1 + reach) + 1, visible_.left, visible_.right),
                   within(std::ceil(y1 + reach) + 1, visible_.top, visible_.bottom)};
    if (box.left >= box.right || box.top >= box.bottom) return {};
    // The stroke drawn again, in white on black, to see which pixels it takes.
    spendOnFigures(figures, closed, false, true);
    spend(budget_.blit(box));
    DibSurface scratch(box.right - box.left, box.bottom - box.top, 8);
    if (!scratch.valid()) return {};
    std::vector<Figure> moved = figures;
    for (Figure& f : moved)
        for (PointD& p : f) p = {p.x - box.left, p.y - box.top};
    constexpr COLORREF kMark = RGB(255, 255, 255);
    if (g) {
        GeometricPen marking = *g;
        marking.color = kMark;
        StrokeFiguresGeometric(scratch.dc(), moved, closed, marking);
    } else {
        UINT style = state_.pen.pen.lopnStyle & 0xF;
        if (style > PS_INSIDEFRAME) style = PS_SOLID;
        const HPEN pen = CreatePen(int(style), penWidth(), kMark);
        const HGDIOBJ old = SelectObject(scratch.dc(), pen);
        SetBkMode(scratch.dc(), state_.bkMode == OPAQUE ? OPAQUE : TRANSPARENT);
        SetBkColor(scratch.dc(), kMark);  // dash gaps the background fills are the pen's too
        StrokeFigures(scratch.dc(), moved, closed);
        SelectObject(scratch.dc(), old);
        DeleteObject(pen);
    }
    return markedPixels(scratch, box.left, box.top);
}

Bands Playback::markedPixels(const DibSurface& scratch, LONG left, LONG top) {
    const Bands marked = Bands::fromRows(0, scratch.height(), [&](LONG y, std::vector<Bands::Span>& out) {
        const uint8_t* row = scratch.row(int(y));
        for (int x = 0; x < scratch.width();) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < scratch.width() && row[x]) ++x;
            out.push_back({start, x});
        }
    });
    return marked.offset(left, top).value_or(Bands{});
}

void Playback::fillOutsidePenBand(const std::vector<Figure>& area, int fillMode, const std::vector<Figure>& figures,
                                  bool closed) {
    const Bands band = penBand(figures, closed);
    drawWithin(Bands::combine(Bands(visible_), band, Bands::Op::Diff), [&] {
        apply();
        FillFigures(dc_, area, fillMode);
    });
    apply();
}

}  // namespace picture::detail
