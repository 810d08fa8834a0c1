/*
 * Builds the dash patterns that pens draw with, as run lengths taken in turn, and finds where a
 * distance along a line falls in them. The constructor cleans up the runs and sums their period.
 * The cosmetic and geometric builders pick a style's pattern and feed it to the constructor. The
 * queries at, next and advance return a Place, a run index and the length left in that run, and
 * each builds on the one before. A solid pattern answers at with run 0 and an infinite length
 * left, and next and advance keep that.
 */
#include "platform/gdi/dash_pattern.h"

#include <array>
#include <cmath>
#include <limits>

namespace gdi::detail {

namespace {

// The styles' patterns: a geometric pen's in pen widths, a one-pixel pen's in pixels.
std::span<const double> builtIn(UINT style, bool pixels) {
    static constexpr std::array<double, 2> dash{3, 1}, dot{1, 1}, dashPixels{18, 6}, dotPixels{3, 3};
    static constexpr std::array<double, 4> dashDot{3, 1, 1, 1}, dashDotPixels{9, 6, 3, 6};
    static constexpr std::array<double, 6> dashDotDot{3, 1, 1, 1, 1, 1}, dashDotDotPixels{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return pixels ? dashPixels : dash;
    case PS_DOT: return pixels ? dotPixels : dot;
    case PS_DASHDOT: return pixels ? std::span<const double>(dashDotPixels) : dashDot;
    case PS_DASHDOTDOT: return pixels ? std::span<const double>(dashDotDotPixels) : dashDotDot;
    default: return {};
    }
}

}  // namespace

DashPattern::DashPattern(std::span<const double> runs) {
    if (runs.empty()) return;
    // An odd number of runs is laid down twice so the period holds an even count: {3, 1, 1}
    // becomes {3, 1, 1, 3, 1, 1}.
    const size_t passes = runs.size() % 2 ? 2 : 1;
    for (size_t pass = 0; pass < passes; ++pass)
        for (double r : runs) runs_.push_back(r > 0 && std::isfinite(r) ? r : 0);
    for (double r : runs_) period_ += r;
    // The negated test also clears a NaN period, as well as one below kShortestPeriod or an
    // infinite one, leaving period 0.
    if (!(period_ >= kShortestPeriod) || !std::isfinite(period_)) runs_.clear(), period_ = 0;
}

const DashPattern& DashPattern::cosmetic(UINT style) {
    // Slots are filled only from PS_DASH to PS_DASHDOTDOT, so the PS_SOLID slot keeps a default
    // pattern. It is also the fallback for any style from 5 up.
    static const std::array<DashPattern, 5> patterns = [] {
        std::array<DashPattern, 5> out;
        for (UINT s = PS_DASH; s <= PS_DASHDOTDOT; ++s) out[s] = DashPattern(builtIn(s, true));
        return out;
    }();
    return style < patterns.size() ? patterns[style] : patterns[PS_SOLID];
}

DashPattern DashPattern::cosmetic(UINT style, std::span<const double> user) {
    if (style == PS_USERSTYLE) {
        // One-pixel lines step whole pixels.
        std::vector<double> pixels;
        // User lengths are rounded to whole pixels in the current rounding mode, and a non-finite
        // length becomes 0.
        for (double r : user) pixels.push_back(std::isfinite(r) ? std::nearbyint(r) : 0);
        return DashPattern(pixels);
    }
    if (style == PS_ALTERNATE) {
        static constexpr double alternate[] = {1, 1};
        return DashPattern(alternate);
    }
    return cosmetic(style);
}

DashPattern DashPattern::geometric(UINT style, double width, bool capped, std::span<const double> user) {
    if (style == PS_USERSTYLE) return DashPattern(user);
    const std::span<const double> units = builtIn(style, false);
    std::vector<double> runs;
    for (size_t i = 0; i < units.size(); ++i) {
        const double length = units[i] * width;
        // With caps, dashes lose one width and the other runs gain one, so the period is
        // unchanged. For PS_DASH at width 2, {6, 2} becomes {4, 4}. A dot of 1 unit becomes a run
        // of 0.
        runs.push_back(!capped ? length : dash(i) ? length - width : length + width);
    }
    return DashPattern(runs);
}

DashPattern::Place DashPattern::at(double position) const {
    if (solid()) return {0, std::numeric_limits<double>::infinity()};
    // fmod keeps the sign of position, so a negative result is moved up by one period: period 8
    // and position -3 give 5. NaN gives 0.
    double p = std::fmod(position, period_);
    if (!(p >= 0)) p = p < 0 ? p + period_ : 0;
    for (size_t i = 0; i < runs_.size(); ++i) {
        // A dash of length 0 (a dot of a capped pen) is met when the position is its start.
        if (p < runs_[i] || (runs_[i] == 0 && p == 0)) return {i, runs_[i] - p};
        p -= runs_[i];
    }
    // Rounding left a sliver past the last run: the period starts again.
    return {0, runs_[0]};
}

DashPattern::Place DashPattern::next(const Place& p) const {
    if (solid()) return p;
    const size_t i = (p.run + 1) % runs_.size();
    return {i, runs_[i]};
}

DashPattern::Place DashPattern::advance(const Place& p, double distance) const {
    if (solid() || distance < p.left) return {p.run, p.left - distance};
    // Rebuilds the position within the period: the part of the current run already used plus all
    // earlier runs. With runs {4, 4}, run 1 with 3 left and distance 5 gives offset 5, and at(10)
    // gives run 0 with 2 left.
    double offset = runs_[p.run] - p.left;
    for (size_t i = 0; i < p.run; ++i) offset += runs_[i];
    return at(offset + distance);
}

}  // namespace gdi::detail
