#pragma once
// The part of a segment inside an axis-aligned box, for strokes that skip or charge only
// what can show.

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/gdi/device_drawing.h"

namespace gdi::detail {

// The parameters [t0, t1] along a -> b of its part inside the box (edges included); t0 > t1
// when it misses. A segment of length 0 is inside or misses as its point does.
inline std::pair<double, double> segmentWithin(PointD a, PointD b, const CurveWindow& box) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    for (const auto& [p, q] : {std::pair{-dx, a.x - box.left}, std::pair{dx, box.right - a.x},
                               std::pair{-dy, a.y - box.top}, std::pair{dy, box.bottom - a.y}}) {
        if (p == 0) {
            if (q < 0) return {1, 0};
        } else if (p < 0) {
            t0 = std::max(t0, q / p);
        } else {
            t1 = std::min(t1, q / p);
        }
    }
    return {t0, t1};
}

// The part of a -> b inside the box as its two end points, nullopt when it misses. A point
// where the segment crosses an edge is worked out on that edge, so that an axis-aligned
// segment keeps its other coordinate exactly however far away its ends lie.
inline std::optional<std::pair<PointD, PointD>> clippedSegment(PointD a, PointD b, const CurveWindow& box) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double edges[4] = {box.left, box.right, box.top, box.bottom};
    const std::pair<double, double> limits[4] = {{-dx, a.x - box.left}, {dx, box.right - a.x}, {-dy, a.y - box.top}, {dy, box.bottom - a.y}};
    double t0 = 0, t1 = 1;
    int edge0 = -1, edge1 = -1;  // the edges the segment enters and leaves by; -1: its own ends
    for (int i = 0; i < 4; ++i) {
        const auto [p, q] = limits[i];
        if (p == 0) {
            if (q < 0) return std::nullopt;
        } else if (p < 0) {
            if (q / p > t0) t0 = q / p, edge0 = i;
        } else if (q / p < t1) {
            t1 = q / p, edge1 = i;
        }
    }
    if (!(t0 <= t1)) return std::nullopt;
    const auto crossing = [&](int edge, PointD end) -> PointD {
        if (edge < 0) return end;
        const double v = edges[edge];
        if (edge < 2) return {v, a.y + dy * ((v - a.x) / dx)};
        return {a.x + dx * ((v - a.y) / dy), v};
    };
    return std::pair{crossing(edge0, a), crossing(edge1, b)};
}

}  // namespace gdi::detail
