#pragma once
// Dash patterns of pens: lengths of dashes and gaps in turn, starting with a dash, repeated
// along a figure. One-pixel pens count them in pixels along the line walker's steps,
// geometric pens in device units along the figure's length.
//
// The system's patterns, as measured on the reference renderer:
//   one-pixel pens, in pixels             PS_DASH 18 on 6 off, PS_DOT 3 3,
//                                         PS_DASHDOT 9 6 3 6, PS_DASHDOTDOT 9 3 3 3 3 3
//   PS_ALTERNATE                          1 on 1 off
//   geometric pens, in pen widths         PS_DASH 3 1, PS_DOT 1 1, PS_DASHDOT 3 1 1 1,
//                                         PS_DASHDOTDOT 3 1 1 1 1 1
// A geometric pen with round or square ends keeps the same look: its ends are laid inside
// the pattern, so each dash is one width shorter and each gap one width longer (a dot is a
// dash of length 0: its two ends alone). A user style is laid out as given, and the ends
// of its dashes reach beyond it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi::detail {

class DashPattern {
public:
    // Solid.
    DashPattern() = default;
    // Dash, gap, dash, ... An odd count runs through twice per period, so that its dashes
    // and gaps swap on the second pass, as the system lays out user styles. Lengths that
    // are negative or not numbers count as 0. A pattern whose period is shorter than
    // kShortestPeriod draws solid: dashes finer than a pixel cannot show, and this bounds
    // the dashes a figure makes by its length.
    explicit DashPattern(std::span<const double> runs);

    // The pattern of a one-pixel pen of this style (PS_SOLID .. PS_DASHDOTDOT, PS_USERSTYLE
    // with `user` in pixels, PS_ALTERNATE); any other style is solid.
    static const DashPattern& cosmetic(UINT style);
    static DashPattern cosmetic(UINT style, std::span<const double> user);
    // The pattern of a geometric pen of this style and width; `capped` for round and square
    // ends. PS_USERSTYLE takes `user` in device units; PS_ALTERNATE is solid.
    static DashPattern geometric(UINT style, double width, bool capped, std::span<const double> user);

    static constexpr double kShortestPeriod = 1;

    bool solid() const { return runs_.empty(); }
    double period() const { return period_; }
    size_t runCount() const { return runs_.size(); }
    double run(size_t i) const { return runs_[i]; }
    static bool dash(size_t run) { return run % 2 == 0; }

    // Where a position along the figure falls: the run and how much of it is left (> 0
    // unless the run has length 0). Solid patterns answer run 0 with an infinite rest.
    struct Place {
        size_t run = 0;
        double left = 0;
    };
    Place at(double position) const;
    // The run after `p.run`, whole.
    Place next(const Place& p) const;
    // The place `distance` further on.
    Place advance(const Place& p, double distance) const;

private:
    std::vector<double> runs_;  // even count; empty when solid
    double period_ = 0;
};

}  // namespace gdi::detail
