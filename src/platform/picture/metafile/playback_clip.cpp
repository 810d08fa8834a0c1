// Clipping and regions: the clip by rectangles, region data, paths and the meta region,
// and the region records that fill, frame, paint or invert.

#include "platform/picture/metafile/playback_state.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/polygon_scan.h"
#include "platform/gdi/regions.h"
#include "platform/picture/metafile/playback_units.h"

namespace picture::detail {

using namespace gdi;
using gdi::detail::Bands;

void Playback::intersectClip(double l, double t, double r, double b) {
    // deviceRect takes the box around the four mapped corners, so under a turned mapping the clip
    // is that enclosing box.
    combineClip(Bands(deviceRect(*this, l, t, r, b)), Bands::Op::And);
}

void Playback::excludeClip(double l, double t, double r, double b) {
    combineClip(Bands(deviceRect(*this, l, t, r, b)), Bands::Op::Diff);
}

void Playback::combineClip(const Bands& operand, Bands::Op op) {
    // The count is taken before the combine changes the clip, so the charge covers both inputs and
    // the result.
    const size_t before = state_.clip.bands()->rectCount();
    state_.clip.combine(operand, op, bounds_);
    clipChanged();
    // Charged once done: one change is bounded by the destination's pixels, a file's many
    // changes by the budget.
    spend(budget_.clip(before + operand.rectCount() + state_.clip.bands()->rectCount()));
}

const std::shared_ptr<const Bands>& Playback::drawnClip() {
    // The clip that drawing uses is computed only when marked invalid. It is charged only when
    // computed, not on each call.
    if (!drawnClipValid_) {
        drawnClip_ = state_.clip.bands();
        if (state_.meta) {
            spend(budget_.clip(state_.meta->rectCount() + drawnClip_->rectCount()));
            // The intersection with the meta region is a new object, so the clip held in state_ is
            // left as it was.
            drawnClip_ = std::make_shared<const Bands>(Bands::combine(*drawnClip_, *state_.meta, Bands::Op::And));
        }
        drawnClipValid_ = true;
    }
    return drawnClip_;
}

namespace {

// Device rectangles of the metafile's device space within the destination's bounds.
std::vector<RECT> destinationRects(const std::vector<RECT>& rects, const std::function<RECT(const RECT&)>& map,
                                   const RECT& bounds) {
    std::vector<RECT> out;
    out.reserve(rects.size());
    for (const RECT& r : rects) {
        const RECT m = map(r);
        const RECT d{std::max(bounds.left, m.left), std::max(bounds.top, m.top), std::min(bounds.right, m.right),
                     std::min(bounds.bottom, m.bottom)};
        // Rectangles that miss the bounds are dropped, so an empty list gives no bands.
        if (d.left < d.right && d.top < d.bottom) out.push_back(d);
    }
    return out;
}

}  // namespace

Bands Playback::regionBands(const RegionRects& region) {
    // The charge is by the region's rectangle count, before any of them are dropped.
    spend(budget_.region(region.rects->size()));
    // Only the part within the destination counts, which also keeps the region's bands
    // as few as the destination's rows.
    const auto map = [&](const RECT& r) {
        if (region.logical) return deviceRect(*this, r.left, r.top, r.right, r.bottom);
        // A device-space region passes through outer_ alone. Its corners are reordered afterwards,
        // so a flipping outer_ still gives left < right.
        const PointD a = outer_.map({double(r.left), double(r.top)});
        const PointD b = outer_.map({double(r.right), double(r.bottom)});
        return RECT{roundedCoordinate(std::min(a.x, b.x)), roundedCoordinate(std::min(a.y, b.y)),
                    roundedCoordinate(std::max(a.x, b.x)), roundedCoordinate(std::max(a.y, b.y))};
    };
    return Bands::fromRects(destinationRects(*region.rects, map, bounds_));
}

void Playback::selectClip(const std::vector<RECT>* rects, int mode) {
    // A mode outside RGN_AND..RGN_COPY leaves the clip untouched.
    if (mode < RGN_AND || mode > RGN_COPY) return;
    clipChanged();
    if (!rects) {
        // Without rectangles, RGN_COPY resets the clip to the whole bounds; the other modes keep
        // it.
        if (mode == RGN_COPY) state_.clip.set(std::make_shared<const Bands>(bounds_));
        return;
    }
    Bands bands = regionBands({rects, false});
    if (mode == RGN_COPY) {
        // RGN_COPY replaces the clip, so only the new rectangles are charged.
        spend(budget_.clip(bands.rectCount()));
        state_.clip.set(std::make_shared<const Bands>(std::move(bands)));
        return;
    }
    combineClip(bands, gdi::detail::regionOp(mode));
}

void Playback::selectClipRegion(const LogicalObject* region) {
    // A missing region object, or one without rectangles, resets the clip to the bounds. Otherwise
    // the region always replaces the clip.
    if (!region || !region->region) {
        selectClip(nullptr, RGN_COPY);
        return;
    }
    Bands bands = regionBands({region->region.get(), true});
    spend(budget_.clip(bands.rectCount()));
    state_.clip.set(std::make_shared<const Bands>(std::move(bands)));
    clipChanged();
}

void Playback::offsetClip(double dx, double dy) {
    // The distance is the difference of two mapped points, so the translation cancels. Under a
    // scale of 2, dx = 3 moves the clip 6 pixels.
    const PointD o = toDevice(0, 0), p = toDevice(dx, dy);
    const auto moved = state_.clip.bands()->offset(std::llround(p.x - o.x), std::llround(p.y - o.y));
    // The charge comes before the early return, so an offset that yields nothing still costs.
    spend(charges::kOffsetClipPasses * budget_.clip(state_.clip.bands()->rectCount()));
    if (!moved) return;
    // What moves in from beyond the destination lies outside any picture: it stays out.
    state_.clip.set(std::make_shared<const Bands>(Bands::combine(*moved, Bands(bounds_), Bands::Op::And)));
    clipChanged();
}

void Playback::setMetaRegion() {
    // The meta region becomes the current clip already intersected with any earlier meta region.
    // The clip then starts over as the whole bounds.
    state_.meta = drawnClip();
    state_.clip.set(std::make_shared<const Bands>(bounds_));
    clipChanged();
}

void Playback::selectClipPath(int mode) {
    // The fill mode is read before takePath, because clearing the path resets pathWidened_, which
    // pathFillMode reads.
    const bool winding = pathFillMode() == WINDING;
    std::vector<Figure> figures = takePath();
    // The path is consumed even when the mode is rejected.
    if (mode < RGN_AND || mode > RGN_COPY) return;
    spend(budget_.figures(figures, true, true, 0));
    Bands area = gdi::detail::polygonBands(figures, winding, visible_);
    if (mode == RGN_COPY) {
        spend(budget_.clip(area.rectCount()));
        state_.clip.set(std::make_shared<const Bands>(std::move(area)));
        clipChanged();
        return;
    }
    combineClip(area, gdi::detail::regionOp(mode));
}

void Playback::drawWithin(const Bands& area, const std::function<void()>& drawIn) {
    // The caller's clip is held here and put back after drawIn, whatever drawIn changes.
    const gdi::detail::Clip kept = state_.clip;
    spend(budget_.clip(area.rectCount() + kept.bands()->rectCount()));
    state_.clip.combine(area, Bands::Op::And, bounds_);
    clipChanged();
    drawIn();
    state_.clip = kept;
    clipChanged();
}

void Playback::paintRegion(const RegionRects& region, RegionPaint how, const LogicalObject* brush, SIZE frame) {
    Bands area = regionBands(region);
    if (area.empty()) return;
    if (how == RegionPaint::Frame) {
        // The frame is the part of the region that lies within the frame's width or height
        // of its outside.
        const PointD o = toDevice(0, 0), f = toDevice(frame.cx, frame.cy);
        // The frame's size is mapped to whole device pixels, at least 1 on each axis.
        const int64_t w = std::max<int64_t>(1, std::llround(std::fabs(f.x - o.x)));
        const int64_t h = std::max<int64_t>(1, std::llround(std::fabs(f.y - o.y)));
        Bands inner = area;
        // A pixel stays inner only if the pixels w to each side and h above and below are also in
        // the region. A 10 × 10 square with w = h = 1 keeps an 8 × 8 inner part, leaving a frame
        // of 36 pixels.
        for (const auto& [dx, dy] : {std::pair{w, int64_t{0}}, {-w, 0}, {0, h}, {0, -h}}) {
            const auto moved = area.offset(dx, dy);
            // When a shift yields nothing, inner becomes empty and the whole region is framed.
            inner = moved ? Bands::combine(inner, *moved, Bands::Op::And) : Bands{};
        }
        spend(charges::kFramePasses * budget_.clip(area.rectCount()));
        area = Bands::combine(area, inner, Bands::Op::Diff);
    }
    const RECT b = area.bound();
    const LogicalObject kept = state_.brush;
    // The record's brush is used only for this paint; the held brush is restored afterwards.
    if (brush) state_.brush = *brush;
    drawWithin(area, [&] {
        blit(b, [&] { PatBlt(dc_, b.left, b.top, b.right - b.left, b.bottom - b.top, how == RegionPaint::Invert ? DSTINVERT : PATCOPY); },
             false, how == RegionPaint::Invert || solidBrush());
    });
    state_.brush = kept;
}

}  // namespace picture::detail
