/*
 * Meters the work of one metafile playback. The constructor sets an allowance from the target's
 * pixel count; take() spends units and refuses any request larger than what is left, and
 * recordPlayed adds units for each record. The other methods are const estimators: from a drawing
 * call's geometry and the charges constants they work out a cost, which the caller passes to
 * take() before drawing. area() clips every rectangle to the target, so drawing beyond the target
 * costs only its per-call and per-vertex charges. left_ and taken_ are the only state that
 * changes.
 */
#include "platform/picture/metafile/playback_budget.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/segment_clip.h"

namespace picture::detail {

using namespace gdi;
using namespace charges;

PlaybackBudget::PlaybackBudget(const RECT& target) : target_(target) {
    // The width and height are multiplied in 64 bits. An inverted target gives a negative count,
    // and the floor in the next line then applies.
    const int64_t pixels = int64_t{target.right - target.left} * (target.bottom - target.top);
    // A target smaller than kLeastTargetPixels, including an empty one, still gets the allowance
    // of that floor.
    left_ = kPerTargetPixel * std::max(pixels, kLeastTargetPixels);
}

bool PlaybackBudget::take(double units) {
    // Units equal to what is left succeed and leave zero.
    if (!(units <= double(left_))) return false;  // NaN too
    // Fractions are truncated: a request of 2.9 takes 2.
    left_ -= int64_t(units);
    taken_ += int64_t(units);
    return true;
}

// The overlap of the rectangle with the target, or 0 when they are disjoint. For a target of
// 0..100, a rectangle spanning -10..50 counts a width of 50.
double PlaybackBudget::area(double l, double t, double r, double b) const {
    const double w = std::min<double>(r, target_.right) - std::max<double>(l, target_.left);
    const double h = std::min<double>(b, target_.bottom) - std::max<double>(t, target_.top);
    return w > 0 && h > 0 ? w * h : 0;
}

double PlaybackBudget::figures(const std::vector<Figure>& figures, bool closed, bool filled, int penWidth,
                               bool plainFill) const {
    const double tw = target_.right - target_.left, th = target_.bottom - target_.top;
    const double w = penWidth;
    double units = kPerCall, x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Figure& f : figures) {
        units += vertices(f.size());
        const size_t n = f.size();
        // A filled or closed figure also has its closing edge. A closed triangle has 3 segments,
        // an open one 2, and a single point 0.
        const size_t segments = n < 2 ? 0 : (closed || filled) ? n : n - 1;
        double fx0 = INFINITY, fy0 = INFINITY, fx1 = -INFINITY, fy1 = -INFINITY;
        for (size_t i = 0; i < n; ++i) {
            fx0 = std::min(fx0, f[i].x), fx1 = std::max(fx1, f[i].x);
            fy0 = std::min(fy0, f[i].y), fy1 = std::max(fy1, f[i].y);
        }
        x0 = std::min(x0, fx0), x1 = std::max(x1, fx1), y0 = std::min(y0, fy0), y1 = std::max(y1, fy1);
        double swept = 0;
        for (size_t i = 0; i < segments; ++i) {
            // For the closing edge, the modulo wraps i + 1 back to the first vertex.
            const PointD a = f[i], b = f[(i + 1) % n];
            if (filled) {
                // Rows the edge crosses within the target.
                const double top = std::max<double>(std::min(a.y, b.y), target_.top);
                const double bottom = std::min<double>(std::max(a.y, b.y), target_.bottom);
                // Only the rows inside the target are charged: an edge from y = -50 to y = 30 on a
                // target 0..100 charges 30 rows.
                units += kPerEdgeRow * std::max(0.0, bottom - top);
            }
            if (penWidth <= 0) continue;
            // The pixels the pen walks: the segment within the target grown by the width.
            const auto [t0, t1] = gdi::detail::segmentWithin(a, b, {target_.left - w, target_.top - w, target_.right + w, target_.bottom + w});
            if (!(t0 <= t1)) continue;
            // The extents are scaled by t1 - t0, the share of a→b that lies inside the grown
            // target.
            const double dx = std::fabs(b.x - a.x) * (t1 - t0), dy = std::fabs(b.y - a.y) * (t1 - t0);
            // This is the number of pixels stepped along the longer axis. For (0,0)-(10,3), fully
            // inside, along is 11.
            const double along = std::max(dx, dy) + 1;
            if (penWidth == 1) {
                units += kPerPenPixel * along;
                continue;
            }
            // Each step of a wide pen paints its width across the segment, capped by the target's
            // height for a mostly level segment or its width otherwise. The pen also touches the
            // segment's height plus its width in rows.
            units += (kPerBrushAlong + kPerBrushPixel * std::min(w, dx >= dy ? th : tw)) * along +
                     kPerBrushRow * std::min(dy + w, th);
            // swept adds up the band areas for the cap applied below.
            swept += along * w;
        }
        if (penWidth > 1 && n > 0) {
            // Each call paints the union of its segments once: their bands, and the round
            // ends and joins at every vertex, never more than the figure's box grown by the
            // pen's reach.
            const double reach = w / 2 + 1;
            // One pen square for each segment end. For a closed square path with w = 10 this is 5
            // × 100 = 500.
            const double ends = double(std::max<size_t>(segments + 1, 1)) * w * w;
            units += kPerPaintedPixel * std::min(swept + ends, area(fx0 - reach, fy0 - reach, fx1 + reach, fy1 + reach));
        }
    }
    if (filled)
        units += kPerFill + area(x0, y0, x1 + 1, y1 + 1) * (plainFill ? kPlainFillPixel : kPaintedFillPixel);
    return units;
}

double PlaybackBudget::text(double boxWidth, double boxHeight, size_t characters, double glyphSide) const {
    const double whole = area(target_.left, target_.top, target_.right, target_.bottom);
    const auto within = [whole](double pixels) { return pixels <= whole ? pixels : whole; };
    // The box is cleared and blended once; each glyph is filled over its own square, and
    // glyphs set closer than their size fill the same pixels again.
    if (characters == 0) return kPerText;
    // Each term is capped at the whole target. For a box of 200 × 20 and 10 glyphs of side 16,
    // this is 4000 + 2560 = 6560 pixels.
    const double pixels = within(boxWidth * boxHeight) + double(characters) * within(glyphSide * glyphSide);
    return kPerText + kPerCharacter * double(characters) + kPerTextPixel * pixels;
}

double PlaybackBudget::stroke(double pixels) const { return kPerOutlinePixel * pixels; }

double PlaybackBudget::blit(const RECT& d, bool plain) const { return kPerCall + blitPixels(d, plain); }

double PlaybackBudget::blitPixels(const RECT& d, bool plain) const {
    // The corners are put in order, so a mirrored destination with right < left is charged its
    // true area.
    return (plain ? kPlainBlitPixel : kMixedBlitPixel) *
           area(std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right), std::max(d.top, d.bottom));
}

}  // namespace picture::detail

namespace picture::detail {

double PlaybackBudget::halftoned(const RECT& d) const {
    return charges::kHalftonedBlitPixel *
           area(std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right), std::max(d.top, d.bottom));
}

double PlaybackBudget::clipped(const gdi::detail::Bands& clip, const RECT& box) const {
    // The box clipped to the target; an empty overlap charges nothing.
    const RECT b{std::max(box.left, target_.left), std::max(box.top, target_.top), std::min(box.right, target_.right),
                 std::min(box.bottom, target_.bottom)};
    return b.left < b.right && b.top < b.bottom ? charges::kPerClipSpanDrawn * clip.spansWithin(b) : 0;
}

double PlaybackBudget::newFont(size_t glyphs, double glyphSide) const {
    // Larger glyphs are not made into images (gdi's text).
    constexpr double kLargestGlyphImage = 512;
    const double side = std::min(glyphSide, kLargestGlyphImage);
    // A font with 100 glyphs of side 20 charges 40,000 glyph pixels. A side of 1000 counts as 512.
    return charges::kPerNewFont + charges::kPerNewGlyphPixel * double(glyphs) * side * side;
}

}  // namespace picture::detail
