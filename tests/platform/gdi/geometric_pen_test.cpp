// Geometric and extended pens: caps, joins, miter limit, dash styles (built-in and user),
// one-pixel user-style and alternate pens, the draw mode applied once per pixel, the clip
// and alpha rules, degenerate figures and the cost of a stroke. Expected pixels come from
// the ideal geometry (pixel centres at whole coordinates; a centre on a left or top edge
// is in, one on a right or bottom edge out), and the dash lengths from the reference
// renderer's measurements.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/device_drawing.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/geometric_pen.h"
#include "canvas.h"

namespace gdi::test {
namespace {

constexpr uint32_t kPaper = 0xFF123456;
constexpr COLORREF kInk = RGB(255, 0, 0);

bool inked(const Canvas& c, int x, int y) { return (c.at(x, y) & 0xFFFFFF) == 0xFF0000; }

GeometricPen pen(double width, UINT cap, UINT join = PS_JOIN_ROUND, UINT style = PS_SOLID,
                 std::vector<double> user = {}) {
    GeometricPen p;
    p.width = width;
    p.endCap = cap;
    p.join = join;
    p.style = style;
    p.userStyle = std::move(user);
    p.color = kInk;
    return p;
}

// The pixels where the canvas disagrees with `inside`, as "x,y" strings.
template <class Inside>
std::vector<std::string> mismatches(const Canvas& c, Inside inside) {
    std::vector<std::string> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (inked(c, x, y) != inside(double(x), double(y))) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
}

// Lengths of the runs of inked and clear pixels along row y from x0, starting with the
// first inked one.
std::vector<int> runs(const Canvas& c, int y, int x0, int x1) {
    std::vector<int> out;
    int x = x0;
    while (x < x1 && !inked(c, x, y)) ++x;
    while (x < x1) {
        const bool on = inked(c, x, y);
        int n = 0;
        while (x < x1 && inked(c, x, y) == on) ++x, ++n;
        out.push_back(n);
    }
    return out;
}

std::vector<int> firstRuns(std::vector<int> all, size_t n) {
    all.resize(std::min(all.size(), n));
    return all;
}

bool within(double v, double lo, double hi) { return v >= lo && v < hi; }

// ---- caps -------------------------------------------------------------------------------

struct CapCase {
    const char* name;
    UINT cap;
    double width;
    PointD from, to;
    double left, top, right, bottom;  // the stroke's exact rectangle
};

TEST(GeometricPenCaps, FlatEndsAtTheEndPointSquareEndsHalfAWidthBeyond) {
    const CapCase cases[] = {
        {"flat, even width", PS_ENDCAP_FLAT, 6, {10, 10}, {30, 10}, 10, 7, 30, 13},
        {"flat, odd width", PS_ENDCAP_FLAT, 7, {10, 10}, {30, 10}, 10, 6.5, 30, 13.5},
        {"flat, drawn backwards", PS_ENDCAP_FLAT, 6, {30, 10}, {10, 10}, 10, 7, 30, 13},
        {"flat, upright", PS_ENDCAP_FLAT, 6, {20, 4}, {20, 20}, 17, 4, 23, 20},
        {"square", PS_ENDCAP_SQUARE, 6, {10, 10}, {30, 10}, 7, 7, 33, 13},
        {"square, odd width", PS_ENDCAP_SQUARE, 5, {10, 10}, {30, 10}, 7.5, 7.5, 32.5, 12.5},
        {"square, off the grid", PS_ENDCAP_SQUARE, 3, {10.25, 10.5}, {30.75, 10.5}, 8.75, 9, 32.25, 12},
    };
    for (const CapCase& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(48, 24, 32);
        c.fill(kPaper);
        ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {{k.from, k.to}}, false, pen(k.width, k.cap)));
        EXPECT_EQ(mismatches(c, [&](double x, double y) { return within(x, k.left, k.right) && within(y, k.top, k.bottom); }),
                  std::vector<std::string>{});
    }
}

TEST(GeometricPenCaps, RoundEndsAreHalfDiscsAboutTheEndPoints) {
    Canvas c(48, 24, 32);
    c.fill(kPaper);
    ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {{{10, 10}, {30, 10}}}, false, pen(8, PS_ENDCAP_ROUND)));
    // Pixels clearly inside or outside the rectangle and the two discs of radius 4; those
    // within half a pixel of the circles are left to the discs' polygons.
    const auto distance = [](double x, double y, double cx) { return std::hypot(x - cx, y - 10); };
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) {
            const double d = std::min(distance(x, y, 10), distance(x, y, 30));
            const bool band = within(x, 10, 30) && within(y, 6, 14);
            if (!band && std::fabs(d - 4) < 0.5) continue;
            EXPECT_EQ(inked(c, x, y), band || d < 4) << x << "," << y;
        }
    EXPECT_TRUE(inked(c, 33, 10));   // 3 beyond the end
    EXPECT_FALSE(inked(c, 34, 10));  // the disc's edge
    EXPECT_FALSE(inked(c, 33, 7));   // the corner a square end would fill
}

// ---- joins and the miter limit -----------------------------------------------------------

// Right-angle turn at (40.5, 10.25) with width 6: the horizontal arm covers y 7.25 .. 13.25,
// the vertical one x 37.5 .. 43.5; no pixel centre lies on an edge.
struct JoinCase {
    const char* name;
    UINT join;
};

TEST(GeometricPenJoins, MiterFillsTheCornerBevelCutsItRoundRoundsIt) {
    const JoinCase cases[] = {{"miter", PS_JOIN_MITER}, {"bevel", PS_JOIN_BEVEL}, {"round", PS_JOIN_ROUND}};
    const Figure figure{{10.5, 10.25}, {40.5, 10.25}, {40.5, 40.25}};
    for (const JoinCase& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(56, 48, 32);
        c.fill(kPaper);
        ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {figure}, false, pen(6, PS_ENDCAP_FLAT, k.join)));
        const auto arms = [](double x, double y) {
            return (within(x, 10.5, 40.5) && within(y, 7.25, 13.25)) || (within(x, 37.5, 43.5) && within(y, 10.25, 40.25));
        };
        const auto corner = [&](double x, double y) {
            if (!within(x, 40.5, 43.5) || !within(y, 7.25, 10.25)) return false;
            if (k.join == PS_JOIN_MITER) return true;
            if (k.join == PS_JOIN_BEVEL) return x - y < 33.25;
            return std::hypot(x - 40.5, y - 10.25) < 3;
        };
        const auto near = [&](double x, double y) { return std::fabs(std::hypot(x - 40.5, y - 10.25) - 3) < 0.15; };
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 56; ++x) {
                if (k.join == PS_JOIN_ROUND && near(x, y)) continue;  // the disc's chords
                EXPECT_EQ(inked(c, x, y), arms(x, y) || corner(x, y)) << x << "," << y;
            }
    }
}

TEST(GeometricPenJoins, MiterFallsBackToBevelPastTheLimit) {
    // Back at a slant: the miter is 1 / sin(half the angle) = 5.29 widths long, its tip at
    // about (80.8, 34); the bevel reaches no further right than x = 61.5.
    const Figure figure{{10, 30}, {60, 30}, {10, 10}};
    struct Case {
        double limit;
        bool miter;
    } cases[] = {{10, true}, {5.3, true}, {5.2, false}, {1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.limit);
        Canvas c(100, 48, 32);
        c.fill(kPaper);
        GeometricPen p = pen(8, PS_ENDCAP_FLAT, PS_JOIN_MITER);
        p.miterLimit = k.limit;
        ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {figure}, false, p));
        EXPECT_EQ(inked(c, 78, 33), k.miter);
        EXPECT_EQ(inked(c, 70, 32), k.miter);
        EXPECT_FALSE(inked(c, 82, 34));
        EXPECT_TRUE(inked(c, 59, 33));
    }
}

TEST(GeometricPenJoins, TheDefaultLimitIsTen) {
    EXPECT_EQ(GeometricPen{}.miterLimit, 10);
    // A turn whose miter is 9.6 widths long keeps it; one of 11.5 widths does not.
    const auto tipInked = [](double degrees) {
        Canvas c(200, 60, 32);
        c.fill(kPaper);
        const double a = degrees * std::numbers::pi / 180;
        const Figure f{{10, 30}, {100, 30}, {100 - 80 * std::cos(a), 30 - 80 * std::sin(a)}};
        StrokeFiguresGeometric(c.dc(), {f}, false, pen(4, PS_ENDCAP_FLAT, PS_JOIN_MITER));
        // The tip lies 1 / sin(a / 2) half widths out along the bisector, right and a little
        // down; 8 pixels back from it the miter is wider than a pixel.
        const double reach = 2 / std::sin(a / 2) - 8;
        return inked(c, int(std::lround(100 + reach * std::cos(a / 2))), int(std::lround(30 + reach * std::sin(a / 2))));
    };
    EXPECT_TRUE(tipInked(12));
    EXPECT_FALSE(tipInked(10));
}

TEST(GeometricPenJoins, AClosedFigureHasJoinsAllRoundAndNoCaps) {
    Canvas c(60, 60, 32);
    c.fill(kPaper);
    const Figure square{{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {square}, true, pen(8, PS_ENDCAP_ROUND, PS_JOIN_MITER)));
    // A frame from 6 to 54 with the hole 14 .. 46: square corners, also where it began.
    EXPECT_EQ(mismatches(c, [](double x, double y) {
                  return within(x, 6, 54) && within(y, 6, 54) && !(within(x, 14, 46) && within(y, 14, 46));
              }),
              std::vector<std::string>{});
}

// ---- dash styles -------------------------------------------------------------------------

struct DashCase {
    const char* name;
    UINT style, cap;
    std::vector<double> user;
    int firstX;              // the first inked pixel on the centre row
    std::vector<int> runs;   // inked, clear, inked, ... from there
};

TEST(GeometricPenDashes, BuiltInStylesInWidthsAndUserStylesAsGiven) {
    // Width 4 along y = 10 from x = 3: PS_DASH 3 widths on, 1 off; round and square ends are
    // laid inside the pattern, so the look stays; user dashes get their ends beyond them.
    const DashCase cases[] = {
        {"dash, flat", PS_DASH, PS_ENDCAP_FLAT, {}, 3, {12, 4, 12, 4, 12, 4}},
        {"dot, flat", PS_DOT, PS_ENDCAP_FLAT, {}, 3, {4, 4, 4, 4, 4, 4}},
        {"dash dot, flat", PS_DASHDOT, PS_ENDCAP_FLAT, {}, 3, {12, 4, 4, 4, 12, 4, 4, 4}},
        {"dash dot dot, flat", PS_DASHDOTDOT, PS_ENDCAP_FLAT, {}, 3, {12, 4, 4, 4, 4, 4, 12, 4}},
        {"dash, square", PS_DASH, PS_ENDCAP_SQUARE, {}, 1, {12, 4, 12, 4, 12, 4}},
        {"dot, square: squares of length 0", PS_DOT, PS_ENDCAP_SQUARE, {}, 1, {4, 4, 4, 4, 4, 4}},
        {"dash dot, square", PS_DASHDOT, PS_ENDCAP_SQUARE, {}, 1, {12, 4, 4, 4, 12, 4, 4, 4}},
        {"user, flat", PS_USERSTYLE, PS_ENDCAP_FLAT, {10, 6}, 3, {10, 6, 10, 6}},
        {"user, odd count swaps dashes and gaps", PS_USERSTYLE, PS_ENDCAP_FLAT, {2, 4, 6}, 3, {2, 4, 6, 2, 4, 6, 2, 4}},
        {"user, square ends beyond", PS_USERSTYLE, PS_ENDCAP_SQUARE, {10, 6}, 1, {14, 2, 14, 2}},
        {"user, dashes merging under their ends", PS_USERSTYLE, PS_ENDCAP_SQUARE, {3, 1}, 1, {115}},
        {"user, a period under a pixel is solid", PS_USERSTYLE, PS_ENDCAP_FLAT, {0.25, 0.25}, 3, {112}},
    };
    for (const DashCase& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(120, 20, 32);
        c.fill(kPaper);
        ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {{{3, 10}, {115, 10}}}, false, pen(4, k.cap, PS_JOIN_ROUND, k.style, k.user)));
        int first = 0;
        while (first < 120 && !inked(c, first, 10)) ++first;
        EXPECT_EQ(first, k.firstX);
        EXPECT_EQ(firstRuns(runs(c, 10, 0, 120), k.runs.size()), k.runs);
        // Every column of a dash is inked across the pen's width.
        for (int x = 0; x < 120; ++x) EXPECT_EQ(inked(c, x, 8), inked(c, x, 10)) << x;
    }
}

TEST(GeometricPenDashes, RoundDotsAreDiscsAtEveryTwoWidths) {
    Canvas c(120, 20, 32);
    c.fill(kPaper);
    ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {{{3, 10}, {115, 10}}}, false, pen(4, PS_ENDCAP_ROUND, PS_JOIN_ROUND, PS_DOT)));
    for (int x = 3; x < 115; x += 8) {
        EXPECT_TRUE(inked(c, x, 10)) << x;       // a dot's centre
        EXPECT_TRUE(inked(c, x, 9)) << x;
        EXPECT_FALSE(inked(c, x + 4, 10)) << x;  // half-way to the next
    }
}

TEST(GeometricPenDashes, ThePatternRunsOnAcrossSegmentsAndJoinsWithinADash) {
    // PS_DASH at width 4 is 12 on, 4 off: the first dash turns the corner 11 along, ends 1
    // down the second segment, and the next dash starts 4 later, at y = 70.
    Canvas c(40, 80, 32);
    c.fill(kPaper);
    ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {{{10, 65}, {21, 65}, {21, 75}}}, false,
                                       pen(4, PS_ENDCAP_FLAT, PS_JOIN_MITER, PS_DASH)));
    EXPECT_TRUE(inked(c, 22, 63));  // the miter corner of the first dash
    for (int y = 67; y < 70; ++y) EXPECT_FALSE(inked(c, 21, y)) << y;
    for (int y = 70; y < 75; ++y) EXPECT_TRUE(inked(c, 21, y)) << y;
    EXPECT_FALSE(inked(c, 21, 75));
}

// ---- one-pixel pens ----------------------------------------------------------------------

struct CosmeticCase {
    const char* name;
    UINT style;
    std::vector<double> user;  // pixels
    std::string pattern;       // one period from the first pixel, '1' inked
};

TEST(CosmeticPens, UserStylesAndAlternateInPixelsAcrossSegments) {
    const CosmeticCase cases[] = {
        {"alternate", PS_ALTERNATE, {}, "10"},
        {"user", PS_USERSTYLE, {3, 2}, "11100"},
        {"user, odd count", PS_USERSTYLE, {2, 5, 3}, "1100000111" "0011111000"},
        {"user, fractions round to pixels", PS_USERSTYLE, {2.4, 0.6}, "110"},
        {"built-in dash", PS_DASH, {}, std::string(18, '1') + std::string(6, '0')},
    };
    for (const CosmeticCase& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(64, 64, 32);
        c.fill(kPaper);
        GeometricPen p = pen(7, PS_ENDCAP_FLAT, PS_JOIN_MITER, k.style, k.user);
        p.cosmetic = true;  // one pixel, whatever the width
        // Along y = 5 from x = 3 to 40, then down to y = 50 (end excluded).
        ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {{{3, 5}, {40, 5}, {40, 50}}}, false, p));
        const auto expected = [&](int k2) { return k.pattern[size_t(k2) % k.pattern.size()] == '1'; };
        for (int i = 0; i < 37; ++i) EXPECT_EQ(inked(c, 3 + i, 5), expected(i)) << "x " << 3 + i;
        for (int j = 0; j < 45; ++j) EXPECT_EQ(inked(c, 40, 5 + j), expected(37 + j)) << "y " << 5 + j;
        EXPECT_FALSE(inked(c, 40, 50));
        EXPECT_FALSE(inked(c, 3, 6));  // one pixel wide
    }
}

TEST(CosmeticPens, GapsTakeTheBackgroundColourOnlyWhenOpaque) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode);
        Canvas c(32, 8, 32);
        c.fill(kPaper);
        SetBkColor(c.dc(), RGB(0, 0, 255));
        SetBkMode(c.dc(), mode);
        GeometricPen p = pen(1, PS_ENDCAP_FLAT, PS_JOIN_MITER, PS_ALTERNATE);
        p.cosmetic = true;
        ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {{{0, 2}, {20, 2}}}, false, p));
        EXPECT_TRUE(inked(c, 0, 2));
        EXPECT_EQ(c.at(1, 2) & 0xFFFFFF, mode == OPAQUE ? 0x0000FFu : (kPaper & 0xFFFFFF));
    }
}

TEST(CosmeticPens, AWidthOfZeroOrLessDrawsOnePixelLines) {
    for (double width : {0.0, -3.0}) {
        Canvas c(40, 20, 32);
        c.fill(kPaper);
        ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {{{10, 10}, {30, 10}}}, false, pen(width, PS_ENDCAP_SQUARE)));
        EXPECT_EQ(mismatches(c, [](double x, double y) { return y == 10 && within(x, 10, 30); }), std::vector<std::string>{});
    }
}

// ---- draw mode, clip, alpha --------------------------------------------------------------

TEST(GeometricPenDrawing, EachPixelChangesOnceInXorModeWhereStrokesOverlap) {
    // A self-crossing polyline and a second figure across it, with round joins that overlap
    // the segments: XOR onto black must give exactly the pixels a copy gives.
    const std::vector<Figure> figures{{{10, 10}, {50, 50}, {50, 10}, {10, 50}, {30, 5}}, {{5, 30}, {55, 30}}};
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        Canvas copied(60, 60, 32), xored(60, 60, 32);
        copied.fill(0), xored.fill(0);
        GeometricPen p = pen(8, PS_ENDCAP_ROUND, PS_JOIN_ROUND);
        p.color = RGB(255, 255, 255);
        ASSERT_TRUE(StrokeFiguresGeometric(copied.dc(), figures, closed, p));
        SetROP2(xored.dc(), R2_XORPEN);
        ASSERT_TRUE(StrokeFiguresGeometric(xored.dc(), figures, closed, p));
        int painted = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                ASSERT_EQ(xored.at(x, y), copied.at(x, y)) << x << "," << y;
                painted += copied.at(x, y) != 0;
            }
        EXPECT_GT(painted, 1000);
        EXPECT_NE(xored.at(30, 30), 0u);  // where everything crosses
    }
}

TEST(GeometricPenDrawing, KeepsToTheClipAndFollowsTheStrokeAlphaRule) {
    for (bool clearAlpha : {false, true}) {
        SCOPED_TRACE(clearAlpha);
        Canvas c(48, 24, 32);
        c.fill(kPaper);
        IntersectClipRect(c.dc(), 0, 0, 20, 24);
        SetStrokesClearAlpha(c.dc(), clearAlpha);
        ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {{{10, 10}, {40, 10}}}, false, pen(6, PS_ENDCAP_FLAT)));
        EXPECT_EQ(c.at(15, 10), clearAlpha ? 0x00FF0000u : 0xFFFF0000u);
        EXPECT_EQ(c.at(25, 10), kPaper);  // clipped
        EXPECT_EQ(c.at(15, 14), kPaper);  // beyond the width
    }
}

TEST(GeometricPenDrawing, DrawsOnPalettedSurfacesInTheirColours) {
    Canvas c(32, 16, 8, true, {quad(0, 0, 0), quad(255, 0, 0), quad(255, 255, 255)});
    c.fill(2);
    ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {{{4, 8}, {20, 8}}}, false, pen(4, PS_ENDCAP_FLAT)));
    EXPECT_EQ(c.at(10, 8), 1u);
    EXPECT_EQ(c.at(10, 6), 1u);
    EXPECT_EQ(c.at(10, 10), 2u);
    EXPECT_EQ(c.at(20, 8), 2u);
}

// ---- degenerate input --------------------------------------------------------------------

struct DotCase {
    const char* name;
    Figure figure;
    bool closed;
    UINT cap, join;
    enum { Nothing, Square, Disc } shows;
};

TEST(GeometricPenDegenerate, AFigureOfOnePointShowsItsCapOrJoin) {
    const Figure one{{20, 20}}, repeated{{20, 20}, {20, 20}, {20, 20}};
    const DotCase cases[] = {
        {"open, round", one, false, PS_ENDCAP_ROUND, PS_JOIN_MITER, DotCase::Disc},
        {"open, square", repeated, false, PS_ENDCAP_SQUARE, PS_JOIN_ROUND, DotCase::Square},
        {"open, flat", repeated, false, PS_ENDCAP_FLAT, PS_JOIN_ROUND, DotCase::Nothing},
        {"closed, round join", repeated, true, PS_ENDCAP_FLAT, PS_JOIN_ROUND, DotCase::Disc},
        {"closed, bevel join", one, true, PS_ENDCAP_ROUND, PS_JOIN_BEVEL, DotCase::Nothing},
        {"closed, miter join", repeated, true, PS_ENDCAP_SQUARE, PS_JOIN_MITER, DotCase::Nothing},
    };
    for (const DotCase& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(40, 40, 32);
        c.fill(kPaper);
        ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {k.figure}, k.closed, pen(6, k.cap, k.join)));
        if (k.shows == DotCase::Disc) {
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    const double d = std::hypot(x - 20, y - 20);
                    if (std::fabs(d - 3) > 0.5) EXPECT_EQ(inked(c, x, y), d < 3) << x << "," << y;
                }
        } else {
            EXPECT_EQ(mismatches(c, [&](double x, double y) {
                          return k.shows == DotCase::Square && within(x, 17, 23) && within(y, 17, 23);
                      }),
                      std::vector<std::string>{});
        }
    }
}

TEST(GeometricPenDegenerate, RepeatedPointsCountOnceAndBadInputDoesNotCrash) {
    Canvas a(40, 20, 32), b(40, 20, 32);
    a.fill(kPaper), b.fill(kPaper);
    const GeometricPen p = pen(6, PS_ENDCAP_SQUARE, PS_JOIN_MITER);
    ASSERT_TRUE(StrokeFiguresGeometric(a.dc(), {{{10, 10}, {10, 10}, {30, 10}, {30, 10}, {30, 10}}}, false, p));
    ASSERT_TRUE(StrokeFiguresGeometric(b.dc(), {{{10, 10}, {30, 10}}}, false, p));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;

    Canvas c(40, 20, 32);
    c.fill(kPaper);
    EXPECT_TRUE(StrokeFiguresGeometric(c.dc(), {}, false, p));
    EXPECT_TRUE(StrokeFiguresGeometric(c.dc(), {Figure{}}, true, p));
    EXPECT_FALSE(StrokeFiguresGeometric(c.dc(), {{{1, 1}, {NAN, 3}}}, false, p));
    EXPECT_FALSE(StrokeFiguresGeometric(c.dc(), {{{1, 1}, {INFINITY, 3}}}, false, p));
    EXPECT_FALSE(StrokeFiguresGeometric(0, {{{1, 1}, {3, 3}}}, false, p));
    for (double width : {double(NAN), double(INFINITY), 1e12, 1e-300})
        EXPECT_TRUE(StrokeFiguresGeometric(c.dc(), {{{1, 1}, {30, 15}, {2, 19}}}, true, pen(width, PS_ENDCAP_ROUND, PS_JOIN_MITER)));
    GeometricPen sharp = pen(4, PS_ENDCAP_FLAT, PS_JOIN_MITER);
    sharp.miterLimit = 1e300;
    EXPECT_TRUE(StrokeFiguresGeometric(c.dc(), {{{1, 1}, {30, 1}, {1, 1.000001}}}, false, sharp));
    EXPECT_EQ(StrokeOutline({{NAN, 1}, {2, 2}}, false, p).size(), 0u);
    EXPECT_EQ(StrokeOutline({{1, 1}, {2, 2}}, false, pen(0, PS_ENDCAP_ROUND)).size(), 0u);
}

TEST(GeometricPenDegenerate, ALineFromFarAwayCrossesTheSurfaceWhereItShould) {
    for (UINT style : {PS_SOLID, PS_DOT}) {
        SCOPED_TRACE(style);
        Canvas c(40, 20, 32);
        c.fill(kPaper);
        ASSERT_TRUE(StrokeFiguresGeometric(c.dc(), {{{-1e300, 10}, {1e300, 10}}}, false, pen(4, PS_ENDCAP_FLAT, PS_JOIN_ROUND, style)));
        int columns = 0;
        for (int x = 0; x < 40; ++x) columns += inked(c, x, 9);
        EXPECT_GT(columns, 15);
        EXPECT_FALSE(inked(c, 20, 5));
        EXPECT_FALSE(inked(c, 20, 13));
    }
}

TEST(GeometricPenDegenerate, TheOutlineStaysLinearInTheInput) {
    // Round caps and joins are bounded polygons, however wide the pen.
    for (double width : {1.0, 6.0, 1e6}) {
        const std::vector<Figure> dot = StrokeOutline({{5, 5}}, false, pen(width, PS_ENDCAP_ROUND));
        ASSERT_EQ(dot.size(), 1u);
        EXPECT_LE(dot[0].size(), kMaxRoundVertices);
    }
    Figure zigzag;
    for (int i = 0; i < 10000; ++i) zigzag.push_back({double(i), double(i % 2)});
    size_t vertices = 0;
    for (const Figure& f : StrokeOutline(zigzag, false, pen(1000, PS_ENDCAP_ROUND, PS_JOIN_ROUND))) vertices += f.size();
    EXPECT_LE(vertices, zigzag.size() * (4 + kMaxRoundVertices) + 2 * kMaxRoundVertices);
    // A dashed line a billion pixels long, with no window to cut it, stops making dashes.
    vertices = 0;
    for (const Figure& f : StrokeOutline({{0, 0}, {1e9, 0}}, false, pen(2, PS_ENDCAP_FLAT, PS_JOIN_ROUND, PS_USERSTYLE, {1, 1})))
        vertices += f.size();
    EXPECT_LE(vertices, size_t{1} << 23);
}

// ---- the pen from its style bits, and the cost of a stroke -----------------------------------

TEST(GeometricPenStyle, StyleBitsSplitIntoTypeStyleCapAndJoin) {
    struct Case {
        UINT bits;
        bool cosmetic;
        UINT style, cap, join;
    } cases[] = {
        {PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, false, PS_DASH, PS_ENDCAP_FLAT, PS_JOIN_MITER},
        {PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, false, PS_USERSTYLE, PS_ENDCAP_SQUARE, PS_JOIN_BEVEL},
        {PS_COSMETIC | PS_ALTERNATE, true, PS_ALTERNATE, PS_ENDCAP_ROUND, PS_JOIN_ROUND},
        {PS_GEOMETRIC | 0x700 | 0x7000, false, PS_SOLID, PS_ENDCAP_ROUND, PS_JOIN_ROUND},  // unknown: round
    };
    for (const Case& k : cases) {
        const GeometricPen p = GeometricPenFromStyle(k.bits, 5, 0xFF00FF00, std::vector<double>{1, 2});
        EXPECT_EQ(p.cosmetic, k.cosmetic) << std::hex << k.bits;
        EXPECT_EQ(p.style, k.style) << std::hex << k.bits;
        EXPECT_EQ(p.endCap, k.cap) << std::hex << k.bits;
        EXPECT_EQ(p.join, k.join) << std::hex << k.bits;
        EXPECT_EQ(p.color, 0x0000FF00u);
        EXPECT_EQ(p.width, 5);
        EXPECT_EQ(p.userStyle, (std::vector<double>{1, 2}));
    }
}

TEST(GeometricStrokeCost, ChargesTheSquaresAWidePenPaints) {
    const RECT target{0, 0, 1000, 1000};
    // Thousands of one-pixel segments under a 1000-pixel pen: a join's square each.
    Figure crumbs;
    for (int i = 0; i < 3000; ++i) crumbs.push_back({500.0 + i % 2, 500.0 + (i / 2) % 2});
    EXPECT_GE(GeometricStrokePixels({crumbs}, false, pen(1000, PS_ENDCAP_ROUND), target), 3000 * 1e6);
    // One long line across the target with a thin pen: what lies within, not its length.
    const double across = GeometricStrokePixels({{{-1e9, 500}, {1e9, 500}}}, false, pen(2, PS_ENDCAP_FLAT), target);
    EXPECT_GT(across, 2 * 1000);
    EXPECT_LT(across, 2 * 1100);
    // Far away from the target: nothing.
    EXPECT_EQ(GeometricStrokePixels({{{5000, 5000}, {6000, 5000}}}, false, pen(10, PS_ENDCAP_ROUND), target), 0);
    // Each term no more than the target's area.
    EXPECT_LE(GeometricStrokePixels({{{0, 500}, {1000, 500}}}, false, pen(1e9, PS_ENDCAP_FLAT), target), 3 * 1e6);
    // Dashes pay for their ends.
    const double solid = GeometricStrokePixels({{{0, 500}, {1000, 500}}}, false, pen(10, PS_ENDCAP_FLAT), target);
    const double dashed = GeometricStrokePixels({{{0, 500}, {1000, 500}}}, false,
                                                pen(10, PS_ENDCAP_FLAT, PS_JOIN_ROUND, PS_USERSTYLE, {1, 1}), target);
    EXPECT_GE(dashed, solid + 2 * 500 * 100);
    // A cosmetic pen counts one pixel across.
    GeometricPen thin = pen(50, PS_ENDCAP_ROUND);
    thin.cosmetic = true;
    EXPECT_LT(GeometricStrokePixels({{{0, 500}, {1000, 500}}}, false, thin, target), 1100);
    EXPECT_EQ(GeometricStrokePixels({{{0, 500}, {1000, 500}}}, false, thin, RECT{0, 0, 0, 0}), 0);
}

}  // namespace
}  // namespace gdi::test
