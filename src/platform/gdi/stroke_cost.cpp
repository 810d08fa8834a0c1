// The work of a stroke for a caller's budget, in pixels its outline can touch.

#include <algorithm>
#include <cmath>

#include "platform/gdi/dash_pattern.h"
#include "platform/gdi/geometric_pen.h"
#include "platform/gdi/segment_clip.h"

namespace gdi {

double GeometricStrokePixels(const std::vector<Figure>& figures, bool closed, const GeometricPen& pen, const RECT& target) {
    const double targetWidth = std::max(0.0, double(target.right) - target.left);
    const double targetHeight = std::max(0.0, double(target.bottom) - target.top);
    const double area = targetWidth * targetHeight;
    if (area == 0) return 0;
    const bool cosmetic = pen.cosmetic || !(pen.width > 0);
    const double w = cosmetic ? 1 : pen.width;
    const double square = std::min(w * w, area);
    const double reach = GeometricPenReach(pen) + 1;
    const CurveWindow grown{target.left - reach, target.top - reach, target.right + reach, target.bottom + reach};
    const auto reaches = [&](PointD p) {
        return p.x >= grown.left && p.x <= grown.right && p.y >= grown.top && p.y <= grown.bottom;
    };
    const detail::DashPattern pattern = cosmetic ? detail::DashPattern()
        : detail::DashPattern::geometric(pen.style, w, pen.endCap != PS_ENDCAP_FLAT, pen.userStyle);

    double pixels = 0;
    for (const Figure& f : figures) {
        const size_t n = f.size();
        if (n == 0) continue;
        // The ends of an open figure and the dot of a figure of one point.
        if (!closed || n == 1) pixels += (reaches(f.front()) ? square : 0) + (n > 1 && reaches(f.back()) ? square : 0);
        const size_t segments = n < 2 ? 0 : closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const PointD a = f[i], b = f[(i + 1) % n];
            // The join at the segment's end, when another segment follows.
            if ((closed || i + 1 < segments) && reaches(b)) pixels += square;
            const auto part = detail::clippedSegment(a, b, grown);
            if (!part) continue;
            const double length = std::hypot(part->second.x - part->first.x, part->second.y - part->first.y);
            if (!std::isfinite(length)) continue;
            pixels += std::min((length + w) * w, area);
            // Each dash within has two ends.
            if (!pattern.solid()) pixels += 2 * (std::floor(length / pattern.period()) + 1) * square;
        }
    }
    return pixels;
}

}  // namespace gdi
