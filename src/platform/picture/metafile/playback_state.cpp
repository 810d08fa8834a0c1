/*
 * Holds the state of one metafile playback and turns its records into device drawing. Logical
 * points pass through the world transform, then the mapping mode's page-to-device transform, then
 * outer_; the product is cached in transform_ until transformValid_ is cleared. Each shape becomes
 * device figures, which draw() either appends to the path while inPath_ is set, or charges to the
 * budget, draws between apply() (which creates and selects the device pen, brush and font) and
 * release() (which deletes them). Objects live in slots and are copied into state_ when selected.
 * save() and restore() stack copies of state_ within count and byte limits, and a spend the budget
 * refuses ends playback.
 */
#include "platform/picture/metafile/playback_state.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/stroke.h"
#include "platform/picture/metafile/metafile_player.h"
#include "platform/picture/metafile/playback_units.h"

namespace picture::detail {

using namespace gdi;
using gdi::detail::Bands;

namespace {

// Logical units per millimetre of the metric mapping modes.
double unitsPerMillimetre(int mode) {
    // A return of 0 marks a mode that is not metric, which setMode tests for. MM_HIENGLISH gives
    // about 39.37 units per millimetre.
    switch (mode) {
    case MM_LOMETRIC: return 10;
    case MM_HIMETRIC: return 100;
    case MM_LOENGLISH: return 100 / 25.4;
    case MM_HIENGLISH: return 1000 / 25.4;
    case MM_TWIPS: return 1440 / 25.4;
    default: return 0;
    }
}

RECT visibleRect(HDC dc, const RECT& bounds) {
    const RECT surface = SurfaceBounds(dc);
    const RECT r{std::max(bounds.left, surface.left), std::max(bounds.top, surface.top),
                 std::min(bounds.right, surface.right), std::min(bounds.bottom, surface.bottom)};
    // Bounds that miss the surface give an empty RECT.
    return r.left < r.right && r.top < r.bottom ? r : RECT{};
}

LogicalObject stockObject(uint32_t which) {
    // The DC brush and DC pen keep the colours a DC starts with: no record sets them.
    constexpr uint32_t kDcBrush = 18, kDcPen = 19;
    if (which == kDcBrush) which = WHITE_BRUSH;
    if (which == kDcPen) which = BLACK_PEN;
    LogicalObject o;
    const HGDIOBJ h = GetStockObject(int(which));
    switch (GetObjectType(h)) {
    case OBJ_PEN:
        o.kind = LogicalObject::Kind::Pen;
        GetObject(h, sizeof(o.pen), &o.pen);
        // Stock pens are marked cosmetic, so penWidth treats them as 1 pixel wide.
        o.cosmeticPen = true;
        break;
    case OBJ_BRUSH:
        o.kind = LogicalObject::Kind::Brush;
        GetObject(h, sizeof(o.brush), &o.brush);
        break;
    case OBJ_FONT:
        o.kind = LogicalObject::Kind::Font;
        GetObject(h, sizeof(o.font), &o.font);
        break;
    default: o.kind = LogicalObject::Kind::Other; break;
    }
    return o;
}

}  // namespace

Affine Affine::then(const Affine& n) const {
    // The result applies this transform first, then n, with x' = a·x + c·y + e. A scale of 2
    // followed by a shift of 5 in x maps x = 1 to 7.
    return {n.a * a + n.c * b, n.b * a + n.d * b, n.a * c + n.c * d,
            n.b * c + n.d * d, n.a * e + n.c * f + n.e, n.b * e + n.d * f + n.f};
}

std::optional<Affine> Affine::inverse() const {
    const double det = a * d - b * c;
    // A singular or overflowing matrix has no inverse, and neither does one whose inverse
    // overflows.
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    const Affine i{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
    if (!i.finite()) return std::nullopt;
    return i;
}

bool Affine::finite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
           std::isfinite(e) && std::isfinite(f);
}

void Mapping::setMode(int newMode) {
    if (newMode < MM_TEXT || newMode > MM_ANISOTROPIC) return;
    mode = newMode;
    if (mode == MM_TEXT) {
        windowExtX = windowExtY = viewportExtX = viewportExtY = 1;
    } else if (const double u = unitsPerMillimetre(mode); u > 0) {
        // With MM_LOMETRIC on a device 320 mm and 1280 pixels wide, the window extent is 3200 for
        // 1280 pixels: 0.4 pixels per unit.
        windowExtX = deviceMillimetresX * u, windowExtY = deviceMillimetresY * u;
        viewportExtX = devicePixelsX, viewportExtY = -devicePixelsY;
    }
}

void Mapping::setExtent(bool window, double x, double y) {
    // Extents change only in the two modes that let a file set them; scaleExtent passes through
    // this same rule.
    if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) return;
    (window ? windowExtX : viewportExtX) = x;
    (window ? windowExtY : viewportExtY) = y;
}

void Mapping::scaleExtent(bool window, double xNum, double xDenom, double yNum, double yDenom) {
    // A zero denominator leaves the extents as they are.
    if (xDenom == 0 || yDenom == 0) return;
    setExtent(window, (window ? windowExtX : viewportExtX) * xNum / xDenom,
              (window ? windowExtY : viewportExtY) * yNum / yDenom);
}

Affine Mapping::pageToDevice() const {
    // A zero window extent maps with a scale of 1 rather than dividing by zero.
    double sx = windowExtX != 0 ? viewportExtX / windowExtX : 1;
    double sy = windowExtY != 0 ? viewportExtY / windowExtY : 1;
    if (mode == MM_ISOTROPIC) {
        // One scale for both axes, the smaller, each keeping its direction.
        const double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx), sy = std::copysign(m, sy);
    }
    // device = viewportOrg + (logical - windowOrg) × scale.
    return {sx, 0, 0, sy, viewportOrgX - windowOrgX * sx, viewportOrgY - windowOrgY * sy};
}

Playback::Playback(HDC dc, const Affine& outer, const RECT& bounds, size_t objectSlots)
    : dc_(dc), outer_(outer), bounds_(bounds), visible_(visibleRect(dc, bounds)), budget_(visible_),
      objects_(objectSlots) {
    state_.pen = stockObject(BLACK_PEN);
    state_.brush = stockObject(WHITE_BRUSH);
    state_.font = stockObject(SYSTEM_FONT);
    state_.clip.set(std::make_shared<const Bands>(bounds));
    // The device's earlier settings are kept so that the destructor can put them back.
    strokesClearedAlpha_ = SetStrokesClearAlpha(dc, true);
    textSmoothedByFace_ = SetTextSmoothingByFace(dc, true);
}

Playback::~Playback() {
    // The device objects of any unfinished call are released before the cached pattern brush is
    // deleted and the clip is cleared.
    release();
    if (patternBrush_) DeleteObject(patternBrush_);
    SetClipBands(dc_, nullptr);
    SetStrokesClearAlpha(dc_, strokesClearedAlpha_);
    SetTextSmoothingByFace(dc_, textSmoothedByFace_);
}

const Affine& Playback::transform() {
    if (!transformValid_) {
        transform_ = state_.mapping.world.then(state_.mapping.pageToDevice()).then(outer_);
        // A transform that overflows stops playback; it is still marked valid.
        if (!transform_.finite()) stopPlayback("mapping out of range");
        transformValid_ = true;
    }
    return transform_;
}

double Playback::lengthScale() {
    const Affine& t = transform();
    // The mean length of the two mapped unit axes. Scales of 2 in x and 4 in y give 3.
    return (std::hypot(t.a, t.b) + std::hypot(t.c, t.d)) / 2;
}

int Playback::penWidth() {
    const LOGPEN& pen = state_.pen.pen;
    // A logical width of 3 under a scale of 2.5 gives 7.5, which rounds to 8. A cosmetic pen, or a
    // width of 0 or less, is 1 pixel.
    const double width = state_.pen.cosmeticPen || pen.lopnWidth.x <= 0 ? 1 : pen.lopnWidth.x * lengthScale();
    return int(std::lround(std::clamp(width, 1.0, double(gdi::detail::kMaxPenWidth))));
}

// ---- objects -----------------------------------------------------------------------

namespace {

// What an object holds beyond its fixed part: a pattern's bitmap, a region's rectangles.
double objectBytes(const LogicalObject& o) {
    // Only the variable-sized parts are counted; the fixed part is in the per-creation charge.
    return double((o.pattern ? o.pattern->dib.size() : 0) + (o.region ? o.region->size() * sizeof(RECT) : 0) +
                  o.penDashes.size() * sizeof(double) + (o.palette ? o.palette->size() * sizeof(COLORREF) : 0));
}

}  // namespace

bool Playback::addToFreeSlot(const LogicalObject& object) {
    // The creation is charged even when no slot is free.
    spend(budget_.creation(objectBytes(object)));
    return objects_.addToFreeSlot(object);
}

void Playback::put(size_t index, const LogicalObject& object) {
    spend(budget_.creation(objectBytes(object)));
    if (!objects_.put(index, object)) stopPlayback("object index out of range");
}

void Playback::select(size_t index) {
    // An index past the slot count stops playback, while an empty slot below it is ignored.
    if (index >= objects_.slots()) stopPlayback("object index out of range");
    const LogicalObject* found = objects_.find(index);
    if (!found) return;  // a slot already emptied
    const LogicalObject& o = *found;
    switch (o.kind) {
    case LogicalObject::Kind::Pen: state_.pen = o; break;
    case LogicalObject::Kind::Brush: state_.brush = o; break;
    case LogicalObject::Kind::Font: state_.font = o; break;
    case LogicalObject::Kind::Region: selectClipRegion(&o); break;  // WMF selects regions so too
    default: break;  // palettes
    }
}

void Playback::selectStock(uint32_t which) {
    const LogicalObject o = stockObject(which);
    switch (o.kind) {
    case LogicalObject::Kind::Pen: state_.pen = o; break;
    case LogicalObject::Kind::Brush: state_.brush = o; break;
    case LogicalObject::Kind::Font: state_.font = o; break;
    default: break;
    }
}

std::optional<LogicalObject> Playback::brushNamed(uint32_t index) {
    constexpr uint32_t kStockFlag = 0x80000000;
    // With the high bit set, the low bits name a stock object; otherwise the index names a slot.
    // Any object that is not a brush gives none.
    const std::optional<LogicalObject> o =
        index & kStockFlag ? std::optional<LogicalObject>(stockObject(index & ~kStockFlag))
                           : (objects_.find(index) ? std::optional<LogicalObject>(*objects_.find(index)) : std::nullopt);
    if (!o || o->kind != LogicalObject::Kind::Brush) return std::nullopt;
    return o;
}

void Playback::erase(size_t index) {
    if (index >= objects_.slots()) stopPlayback("object index out of range");
    objects_.erase(index);
}

// ---- state -------------------------------------------------------------------------------

void Playback::save() {
    // A clip the state saved last holds too costs nothing more.
    const bool sharedClip = !saved_.empty() && saved_.back().state.clip.bands() == state_.clip.bands();
    // A clip shared with the last saved state adds only the entry's fixed size.
    const size_t bytes = sizeof(Saved) + (sharedClip ? 0 : state_.clip.bands()->bytes());
    // Past either limit the state is not saved, so later restores see fewer levels.
    if (saved_.size() >= kMaxSavedStates || savedBytes_ + bytes > kMaxSavedBytes) return;
    saved_.push_back({state_, bytes});
    savedBytes_ += bytes;
}

void Playback::restore(int32_t level) {
    size_t keep;
    // A negative level counts back from the top. With 3 states saved, -1 restores the third and
    // leaves 2 saved. A positive level counts from the bottom, starting at 1: level 2 restores the
    // second and leaves 1 saved.
    if (level < 0) {
        const int64_t back = -int64_t{level};
        if (back > int64_t(saved_.size())) return;
        keep = saved_.size() - size_t(back);
    } else {
        // Level 0 and levels beyond the stack are ignored.
        if (level == 0 || size_t(level) > saved_.size()) return;
        keep = size_t(level) - 1;
    }
    state_ = saved_[keep].state;
    for (size_t i = keep; i < saved_.size(); ++i) savedBytes_ -= saved_[i].bytes;
    saved_.resize(keep);
    // The mapping may have changed, so the cached transform is rebuilt on next use.
    transformValid_ = false;
    clipChanged();
}

RECT deviceRect(Playback& p, double l, double t, double r, double b) {
    const PointD q[4] = {p.toDevice(l, t), p.toDevice(r, t), p.toDevice(r, b), p.toDevice(l, b)};
    double x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (const PointD& v : q) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    // The box around the four mapped corners, rounded. A turned mapping gives the box that
    // encloses the turned rectangle.
    return {roundedCoordinate(x0), roundedCoordinate(y0), roundedCoordinate(x1), roundedCoordinate(y1)};
}

// ---- the device objects of one drawing call --------------------------------------------

void Playback::apply(std::optional<FontScale> fontScale) {
    // Objects left over from an earlier call are released first.
    release();
    const Affine& t = transform();
    if (state_.pen.kind == LogicalObject::Kind::Pen) {
        const LOGPEN& pen = state_.pen.pen;
        UINT style = pen.lopnStyle & 0xF;
        // Styles beyond PS_INSIDEFRAME are drawn solid.
        if (style > PS_INSIDEFRAME) style = PS_SOLID;
        pen_ = CreatePen(int(style), penWidth(), deviceColor(pen.lopnColor));
    }
    if (state_.brush.kind == LogicalObject::Kind::Brush) {
        if (const auto& pattern = state_.brush.pattern) {
            // The pattern brush is rebuilt only when the pattern object changes. It outlives
            // release() and is deleted in the destructor.
            if (pattern != patternMade_) {
                if (patternBrush_) DeleteObject(patternBrush_);
                patternBrush_ = CreateDIBPatternBrushPt(pattern->dib.data(),
                                                        pattern->monochrome ? DIB_PAL_COLORS : DIB_RGB_COLORS);
                patternMade_ = pattern;
            }
        } else {
            LOGBRUSH brush = state_.brush.brush;
            brush.lbColor = deviceColor(brush.lbColor);
            brush_ = CreateBrushIndirect(&brush);
        }
    }
    const bool pattern = state_.brush.kind == LogicalObject::Kind::Brush && state_.brush.pattern && patternBrush_;
    // When no brush could be made, a white solid brush is used, so a brush is always selected.
    if (!brush_ && !pattern) brush_ = CreateSolidBrush(RGB(255, 255, 255));
    LOGFONTW font = state_.font.font;
    // By default the font scales by the mapped lengths of the x and y axes.
    const FontScale scale = fontScale.value_or(FontScale{std::hypot(t.a, t.b), std::hypot(t.c, t.d)});
    const auto scaled = [down = fontHeightsDown_](LONG v, double s) {
        if (v == 0) return LONG(0);
        // A sixty-fourth of a pixel's slack, so that a scale's own rounding (a height of
        // 12.9999 for 13) does not lose a whole pixel.
        const double px = fontPixels(v, s);
        // When rounding down, 12.99 pixels gives 13 (within the slack) and 12.5 gives 12;
        // otherwise 12.5 rounds to 13. copysign keeps a negative height negative.
        const LONG n = LONG(down ? std::copysign(std::floor(std::fabs(px) + 1.0 / 64), px) : std::round(px));
        // A nonzero size never becomes 0: a tiny height becomes ±1 with its sign kept.
        return n != 0 ? n : (v < 0 ? LONG(-1) : LONG(1));
    };
    font.lfHeight = scaled(font.lfHeight, scale.y);
    font.lfWidth = scaled(font.lfWidth, scale.x);
    font_ = CreateFontIndirectW(&font);
    if (pen_) oldPen_ = SelectObject(dc_, pen_);
    oldBrush_ = SelectObject(dc_, pattern ? patternBrush_ : brush_);
    SetBrushOrgEx(dc_, brushOrigin().x, brushOrigin().y, nullptr);
    oldFont_ = SelectObject(dc_, font_);
    SetTextColor(dc_, deviceColor(state_.textColor));
    SetBkColor(dc_, deviceColor(state_.bkColor));
    SetBkMode(dc_, state_.bkMode == OPAQUE ? OPAQUE : TRANSPARENT);
    // An out-of-range raster-operation or stretch mode from the file is clamped into the valid
    // range.
    SetROP2(dc_, std::clamp(state_.rop2, int(R2_BLACK), int(R2_WHITE)));
    SetPolyFillMode(dc_, state_.polyFillMode == WINDING ? WINDING : ALTERNATE);
    SetStretchBltMode(dc_, std::clamp(state_.stretchMode, int(BLACKONWHITE), int(HALFTONE)));
    // TA_UPDATECP is removed, so the device never moves its own current position.
    SetTextAlign(dc_, state_.textAlign & ~TA_UPDATECP);
    // The clip is sent to the device only when clipApplied_ is false.
    if (!clipApplied_) {
        SetClipBands(dc_, drawnClip());
        clipApplied_ = true;
    }
}

void Playback::release() {
    if (pen_) {
        SelectObject(dc_, oldPen_);
        DeleteObject(pen_);
    }
    // The earlier brush is selected back whether a plain brush or the cached pattern brush was in
    // use; only a plain brush is deleted.
    if (oldBrush_) SelectObject(dc_, oldBrush_);
    if (brush_) DeleteObject(brush_);
    if (font_) {
        SelectObject(dc_, oldFont_);
        DeleteObject(font_);
    }
    // All handles are cleared, so a second release does nothing.
    pen_ = brush_ = font_ = oldPen_ = oldBrush_ = oldFont_ = 0;
}

// ---- drawing ---------------------------------------------------------------------------

void Playback::spend(double units) {
    if (!budget_.take(units)) endPlayback(kWorkBudgetSpent);
}

void Playback::spendOnFigures(const std::vector<Figure>& figures, bool closed, bool filled, bool stroked) {
    // The pen counts only when the call strokes and the pen is a pen whose style is not null.
    const bool pen = stroked && state_.pen.kind == LogicalObject::Kind::Pen && (state_.pen.pen.lopnStyle & 0xF) != PS_NULL;
    const std::optional<GeometricPen> g = pen && state_.pen.extendedPen ? extendedPen() : std::nullopt;
    // The box the call can paint, for the clip's work over it.
    const double reach = g ? GeometricPenReach(*g) + 1 : pen ? penWidth() / 2.0 + 1 : 1;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Figure& f : figures)
        for (const PointD& p : f) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    const auto within = [](double v, LONG lo, LONG hi) { return LONG(std::clamp(v, double(lo), double(hi))); };
    // No points, or neither a fill nor a pen, means no clip work.
    const double clipped =
        x0 <= x1 && y0 <= y1 && (filled || pen)
            ? clippedWork({within(std::floor(x0 - reach), visible_.left, visible_.right), within(std::floor(y0 - reach), visible_.top, visible_.bottom),
                           within(std::ceil(x1 + reach) + 1, visible_.left, visible_.right), within(std::ceil(y1 + reach) + 1, visible_.top, visible_.bottom)})
            : 0;
    // An extended pen's stroke is charged by the pixels it can touch, not by figures(). An
    // extended pen that yields no stroke is charged only for the fill.
    if (pen && state_.pen.extendedPen) {
        spend(budget_.figures(figures, closed, filled, 0, plainFill()) + clipped +
              (g ? budget_.stroke(GeometricStrokePixels(figures, closed, *g, visible_)) : 0));
        return;
    }
    spend(budget_.figures(figures, closed, filled, pen ? penWidth() : 0, plainFill()) + clipped);
}

double Playback::clippedWork(const RECT& box) { return budget_.clipped(*drawnClip(), box); }

std::optional<GeometricPen> Playback::extendedPen() {
    const LogicalObject& p = state_.pen;
    if (p.kind != LogicalObject::Kind::Pen || !p.extendedPen || (p.pen.lopnStyle & PS_STYLE_MASK) == PS_NULL)
        return std::nullopt;
    // A cosmetic pen's style counts in units of a few pixels, a geometric pen's in logical
    // units.
    const double scale = p.cosmeticPen ? double(kCosmeticStyleUnit) : lengthScale();
    std::vector<double> dashes;
    // Each dash length is scaled to device units and capped at 1e7.
    for (double d : p.penDashes) dashes.push_back(std::min(d * scale, 1e7));
    const double width =
        p.cosmeticPen ? 1 : std::clamp(p.pen.lopnWidth.x * lengthScale(), 1.0, double(gdi::detail::kMaxPenWidth));
    GeometricPen g = GeometricPenFromStyle(p.pen.lopnStyle, width, deviceColor(p.pen.lopnColor), dashes);
    g.miterLimit = state_.miterLimit;
    return g;
}

void Playback::stroke(const std::vector<Figure>& figures, bool closed) {
    if (const std::optional<GeometricPen> g = extendedPen()) {
        StrokeFiguresGeometric(dc_, figures, closed, *g);
        return;
    }
    // Here the pen is extended yet gave no stroke, so nothing is stroked.
    if (state_.pen.extendedPen) return;  // a null pen
    StrokeFigures(dc_, figures, closed);
}

void Playback::draw(std::vector<Figure> figures, bool closed, bool filled) {
    if (inPath_) {
        // Inside a path, figures are kept in device units and charged per vertex. The filled flag
        // is dropped; closed is kept.
        for (Figure& f : figures) {
            addPathPoints(f.size());
            path_.push_back({std::move(f), closed});
        }
        return;
    }
    spendOnFigures(figures, closed, filled, true);
    apply();
    const int fillMode = state_.polyFillMode == WINDING ? WINDING : ALTERNATE;
    // When penBandHidesFill is true, the fill stops where the pen's pixels begin.
    if (filled && penBandHidesFill()) fillOutsidePenBand(onPixels(figures), fillMode, figures, closed);
    else if (filled) FillFigures(dc_, onPixels(figures), fillMode);
    stroke(figures, closed);
    release();
}

std::vector<Figure> Playback::onPixels(std::vector<Figure> figures) {
    // The system's device coordinates are whole pixels: a figure's vertices land on the
    // nearest before it is filled, so a sliver thinner than a pixel still fills the row
    // its edges round to.
    for (Figure& f : figures)
        for (PointD& p : f) p = {std::floor(p.x + 0.5), std::floor(p.y + 0.5)};
    return figures;
}

void Playback::moveTo(double x, double y) {
    state_.position = {x, y};
    // Inside a path, a move starts a new open figure of one point.
    if (inPath_) path_.push_back({{toDevice(x, y)}, false});
}

void Playback::lineTo(double x, double y) {
    const PointD from = toDevice(state_.position.x, state_.position.y), to = toDevice(x, y);
    state_.position = {x, y};
    if (inPath_) {
        // When no open figure exists, a new one starts at the old position.
        if (path_.empty() || path_.back().closed) path_.push_back({{from}, false});
        path_.back().points.push_back(to);
        return;
    }
    draw({{from, to}}, false, false);
}

namespace {

Figure mapped(Playback& p, const Figure& logical) {
    Figure f;
    f.reserve(logical.size());
    for (const PointD& q : logical) f.push_back(p.toDevice(q.x, q.y));
    return f;
}

}  // namespace

void Playback::drawFromPosition(Figure device) {
    if (inPath_ && !path_.empty() && !path_.back().closed) {
        addPathPoints(device.size());
        // The first point, the current position, is skipped when the figure is continued.
        path_.back().points.insert(path_.back().points.end(), device.begin() + 1, device.end());
        return;
    }
    draw({std::move(device)}, false, false);
}

void Playback::polyline(const Figure& points, bool continueFromPosition) {
    // An empty list neither draws nor moves the position.
    if (points.empty()) return;
    if (!continueFromPosition) {
        draw({mapped(*this, points)}, false, false);
        return;
    }
    Figure f{state_.position};
    state_.position = points.back();
    f.insert(f.end(), points.begin(), points.end());
    drawFromPosition(mapped(*this, f));
}

void Playback::polyBezier(const Figure& points, bool continueFromPosition) {
    Figure control;
    if (continueFromPosition) control.push_back(state_.position);
    control.insert(control.end(), points.begin(), points.end());
    // Fewer than four control points draw nothing and leave the position unchanged.
    if (control.size() < 4) return;
    if (continueFromPosition) state_.position = points.back();
    const Figure device = mapped(*this, control);
    // A path may be stroked later with a wider pen: its curves keep the widest pen's reach.
    Figure curve = BezierFigure(device.data(), device.size(), curveWindow());
    if (continueFromPosition) drawFromPosition(std::move(curve));
    else draw({std::move(curve)}, false, false);
}

void Playback::polygons(const std::vector<Figure>& figures) {
    std::vector<Figure> device;
    for (const Figure& f : figures) device.push_back(mapped(*this, f));
    draw(std::move(device), true, true);
}

void Playback::polylines(const std::vector<Figure>& figures) {
    std::vector<Figure> device;
    for (const Figure& f : figures) device.push_back(mapped(*this, f));
    draw(std::move(device), false, false);
}

// The device box of a logical box when the mapping keeps axes apart, rounded to pixels
// and ordered; shapes drawn from it follow the platform's rule that the right and bottom
// edges lie outside, unless the box holds them. An inclusive box's edges are whole device
// pixels: a scaled mapping does not widen them to a logical unit. None when the mapping
// turns or shears.
std::optional<std::array<double, 4>> Playback::axisAlignedBox(double l, double t, double r, double b, BoxEdges edges) {
    const Affine& m = transform();
    // A turning or shearing mapping has no axis-aligned box.
    if (m.b != 0 || m.c != 0) return std::nullopt;
    const PointD p = toDevice(l, t), q = toDevice(r, b);
    const double x0 = std::round(std::min(p.x, q.x)), x1 = std::round(std::max(p.x, q.x));
    const double y0 = std::round(std::min(p.y, q.y)), y1 = std::round(std::max(p.y, q.y));
    // An exclusive box loses its right and bottom pixel: logical 0,0,10,10 under identity gives
    // 0,0,9,9.
    const double outside = edges == BoxEdges::Inclusive ? 0 : 1;
    return std::array<double, 4>{x0, y0, x1 - outside, y1 - outside};
}

void Playback::rectangle(double l, double t, double r, double b, BoxEdges edges) {
    if (const auto box = axisAlignedBox(l, t, r, b, edges)) {
        const auto [x0, y0, x1, y1] = *box;
        draw({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, true, true);
        return;
    }
    // Under a turning mapping, the four logical corners are mapped as they are.
    draw({mapped(*this, {{l, t}, {r, t}, {r, b}, {l, b}})}, true, true);
}

void Playback::roundRect(double l, double t, double r, double b, double w, double h) {
    if (const auto box = axisAlignedBox(l, t, r, b)) {
        const Affine& m = transform();
        const auto [x0, y0, x1, y1] = *box;
        const CurveWindow window = curveWindow();
        // The corner sizes scale by the size of each axis's scale.
        draw({RoundRectFigure(x0, y0, x1, y1, w * std::fabs(m.a), h * std::fabs(m.d), &window)}, true, true);
        return;
    }
    // A mapping with no inverse gives no window, and the curve is built without one.
    const auto window = logicalCurveWindow();
    draw({mapped(*this, RoundRectFigure(l, t, r, b, w, h, window ? &*window : nullptr))}, true, true);
}

void Playback::ellipse(double l, double t, double r, double b) {
    if (const auto box = axisAlignedBox(l, t, r, b)) {
        const auto [x0, y0, x1, y1] = *box;
        const CurveWindow window = curveWindow();
        draw({EllipseFigure(x0, y0, x1, y1, &window)}, true, true);
        return;
    }
    const auto window = logicalCurveWindow();
    draw({mapped(*this, EllipseFigure(l, t, r, b, window ? &*window : nullptr))}, true, true);
}

Figure Playback::arcFigure(double l, double t, double r, double b, PointD start, PointD end, ArcKind kind) {
    const Affine& m = transform();
    // Arcs run counter-clockwise on the device, or clockwise when the file asks. A curve
    // figured in logical space turns the other way on the device when the mapping flips
    // one axis; the other direction is the same curve from the end to the start.
    const bool flips = m.a * m.d - m.b * m.c < 0;
    // Reversed when clockwise is asked or the mapping flips, but not both.
    const bool reversed = (state_.arcDirection == kClockwise) != flips;
    if (reversed) std::swap(start, end);
    // The device box is used only when the mapping does not flip.
    const auto box = !flips ? axisAlignedBox(l, t, r, b) : std::nullopt;
    const std::optional<CurveWindow> window = box ? curveWindow() : logicalCurveWindow();
    const CurveWindow* within = window ? &*window : nullptr;
    Figure f = box ? ArcFigure((*box)[0], (*box)[1], (*box)[2], (*box)[3], toDevice(start.x, start.y),
                               toDevice(end.x, end.y), kind, within)
                   : mapped(*this, ArcFigure(l, t, r, b, start, end, kind, within));
    // An open arc built from swapped ends is turned back to run from the file's start; chords and
    // pies keep their order.
    if (reversed && kind == ArcKind::Open) std::reverse(f.begin(), f.end());
    return f;
}

CurveWindow Playback::curveWindow() {
    const std::optional<GeometricPen> g = inPath_ ? std::nullopt : extendedPen();
    // Inside a path the later pen is not yet known, so the window allows for the widest pen.
    const double reach = inPath_ ? gdi::detail::kMaxPenWidth / 2.0 : g ? GeometricPenReach(*g) : penWidth() / 2.0;
    return CurveWindowAround(visible_, reach + 2);
}

std::optional<CurveWindow> Playback::logicalCurveWindow() {
    const std::optional<Affine> back = transform().inverse();
    if (!back) return std::nullopt;
    const CurveWindow w = curveWindow();
    // The logical window is the box around the device window's four corners mapped back.
    CurveWindow out{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const PointD corner : {PointD{w.left, w.top}, PointD{w.right, w.top}, PointD{w.left, w.bottom}, PointD{w.right, w.bottom}}) {
        const PointD p = back->map(corner);
        out = {std::min(out.left, p.x), std::min(out.top, p.y), std::max(out.right, p.x), std::max(out.bottom, p.y)};
    }
    return out;
}

void Playback::arc(double l, double t, double r, double b, PointD start, PointD end, ArcKind kind) {
    Figure f = arcFigure(l, t, r, b, start, end, kind);
    if (kind == ArcKind::Open) draw({std::move(f)}, false, false);
    else draw({std::move(f)}, true, true);
}

void Playback::arcTo(double l, double t, double r, double b, PointD start, PointD end) {
    const Figure arc = arcFigure(l, t, r, b, start, end, ArcKind::Open);
    Figure f{toDevice(state_.position.x, state_.position.y)};
    f.insert(f.end(), arc.begin(), arc.end());
    // The position is logical: the drawn arc's last point, taken back through the mapping.
    if (const auto back = transform().inverse()) state_.position = back->map(arc.back());
    drawFromPosition(std::move(f));
}

void Playback::angleArc(double x, double y, double radius, double start, double sweep) {
    if (!std::isfinite(start) || !std::isfinite(sweep)) stopPlayback("arc angle out of range");
    start = std::fmod(start, 360.0);
    // The circle is logical; enough segments that no chord strays a tenth of a pixel.
    const double deviceRadius = std::fabs(radius) * lengthScale();
    const double sweepRadians = std::clamp(sweep, -360.0, 360.0) * M_PI / 180;
    // A chord's gap over an angle θ is about r·θ²/8; keeping it at 0.1 pixel gives θ = √(0.8/r). A
    // radius of 80 pixels gives steps of 0.1, so a full circle takes 63 segments. Radii under 0.8
    // count as 0.8.
    const double step = std::sqrt(0.8 / std::max(deviceRadius, 0.8));
    const size_t segments = size_t(std::clamp(std::ceil(std::fabs(sweepRadians) / step), 1.0, 4096.0));
    // The figure starts at the current position, so a line joins it to the arc's start.
    Figure logical{state_.position};
    const double a0 = start * M_PI / 180;
    for (size_t k = 0; k <= segments; ++k) {
        const double a = a0 + sweepRadians * double(k) / double(segments);
        // y is subtracted, so a positive angle moves toward smaller logical y.
        logical.push_back({x + radius * std::cos(a), y - radius * std::sin(a)});
    }
    state_.position = logical.back();
    drawFromPosition(mapped(*this, logical));
}

void Playback::polyDraw(const Figure& points, std::span<const uint8_t> kinds) {
    constexpr uint8_t kClose = 1, kLine = 2, kBezier = 4, kMove = 6;
    struct Piece {
        Figure logical;
        bool closed = false;
        bool fromPosition = false;
    };
    // The first piece starts at the current position and may continue an open path figure.
    std::vector<Piece> pieces{{{state_.position}, false, true}};
    for (size_t i = 0; i < points.size() && i < kinds.size(); ++i) {
        // The close bit is removed before the kind is tested; it is read again after the point.
        const uint8_t kind = kinds[i] & ~kClose;
        Figure& f = pieces.back().logical;
        if (kind == kMove) {
            pieces.push_back({{points[i]}, false, false});
        } else if (kind == kLine) {
            f.push_back(points[i]);
        } else if (kind == kBezier && i + 2 < points.size()) {
            // A curve from the last point through two control points; flattened on the
            // device, where its detail shows.
            const Figure control = mapped(*this, {f.back(), points[i], points[i + 1], points[i + 2]});
            const Figure curve = BezierFigure(control.data(), control.size(), curveWindow());
            // The flattened points are mapped back to logical units, skipping the first, which the
            // piece already ends with. Without an inverse the curve adds nothing.
            if (const auto back = transform().inverse())
                for (size_t k = 1; k < curve.size(); ++k) f.push_back(back->map(curve[k]));
            // The index skips the two control points, so the close bit is read from the curve's
            // last point.
            i += 2;
        } else {
            stopPlayback("point of unknown kind");
        }
        if (kinds[i] & kClose) {
            pieces.back().closed = true;
            // After a close, drawing goes on from the closed piece's first point.
            pieces.push_back({{pieces.back().logical.front()}, false, false});
        }
        state_.position = pieces.back().logical.back();
    }
    for (Piece& piece : pieces) {
        // A piece of fewer than two points draws nothing.
        if (piece.logical.size() < 2) continue;
        Figure device = mapped(*this, piece.logical);
        if (inPath_) {
            if (piece.fromPosition && !path_.empty() && !path_.back().closed) {
                addPathPoints(device.size());
                path_.back().points.insert(path_.back().points.end(), device.begin() + 1, device.end());
                // The continued path figure takes the piece's closed flag.
                path_.back().closed = piece.closed;
                continue;
            }
            addPathPoints(device.size());
            path_.push_back({std::move(device), piece.closed});
            continue;
        }
        draw({std::move(device)}, piece.closed, false);
    }
}

void Playback::floodFill(double x, double y, COLORREF color, UINT mode) {
    const PointD p = toDevice(x, y);
    const LONG px = roundedCoordinate(p.x), py = roundedCoordinate(p.y);
    // A seed outside the clip that drawing uses fills nothing and costs nothing.
    if (!drawnClip()->contains(px, py)) return;
    // The fill reads the whole target and may cover it.
    spend(charges::kFloodFillBlits * budget_.blit(visible_));
    apply();
    ExtFloodFill(dc_, px, py, deviceColor(color), mode);
    release();
}

void Playback::setPixel(double x, double y, COLORREF color) {
    const PointD p = toDevice(x, y);
    const LONG px = roundedCoordinate(p.x), py = roundedCoordinate(p.y);
    if (!drawnClip()->contains(px, py)) return;
    // One pixel is charged as one vertex.
    spend(budget_.vertices(1));
    SetPixelV(dc_, px, py, deviceColor(color));
}

}  // namespace picture::detail
