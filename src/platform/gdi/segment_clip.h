#pragma once
// The part of a segment inside an axis-aligned box, for strokes that skip or charge only
// what can show.

#include <algorithm>
#include <initializer_list>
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

}  // namespace gdi::detail
