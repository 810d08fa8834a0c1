#pragma once
// Extended pens as the metafile player makes them (EMR_EXTCREATEPEN, EMR_SETMITERLIMIT,
// EMR_WIDENPATH), in device coordinates (pixel centres, as device_drawing.h).
//
// A geometric pen's stroke is an area: each segment's rectangle, the caps at the open ends
// of each dash and the joins between consecutive segments within a dash. StrokeOutline
// gives that area as convex polygons, all turning the same way, to be filled with the
// WINDING rule so that overlaps paint once; StrokeFiguresGeometric fills them on a DC.
// Caps: flat ends exactly at the end point, square ends half a width beyond it, round
// ends a half disc. Joins: round, bevel (the triangle between the outer corners), miter
// (the outer edges met at a point) falling back to bevel where the miter length (from the
// inner to the outer meeting of the edges) exceeds the limit times the width. Round caps
// and joins are polygons of at most kMaxRoundVertices vertices, so the outline is linear
// in the input.
//
// A cosmetic pen (PS_COSMETIC) is one pixel wide whatever its width: it is drawn by the
// one-pixel line walker with its dash pattern in pixels, the pattern running on across a
// figure's segments (PS_ALTERNATE: every other pixel). The system counts the entries of a
// cosmetic PS_USERSTYLE in style units of kCosmeticStyleUnit pixels; the caller scales
// them, as it scales a geometric pen's entries into device units.
//
// Differences from the reference renderer that are choices here: a zero-length open
// figure with square caps draws its square (the reference draws nothing), the dots of a
// capped PS_DOT pen are all drawn (the reference draws the first only), and the gaps of
// dashes are never painted with the background colour (as the reference), while the gaps
// of a one-pixel pen are, in the OPAQUE background mode (as every styled pen of CreatePen).

#include <cstddef>
#include <span>
#include <vector>

#include "platform/gdi/device_drawing.h"
#include "platform/gdi/gdi.h"

namespace gdi {

constexpr double kDefaultMiterLimit = 10;
constexpr int kCosmeticStyleUnit = 3;
constexpr size_t kMaxRoundVertices = 64;

struct GeometricPen {
    bool cosmetic = false;            // one pixel wide, drawn by the line walker
    double width = 1;                 // device pixels; 0 or less draws as a cosmetic pen
    UINT endCap = PS_ENDCAP_ROUND;    // PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT
    UINT join = PS_JOIN_ROUND;        // PS_JOIN_ROUND, PS_JOIN_BEVEL, PS_JOIN_MITER
    double miterLimit = kDefaultMiterLimit;
    UINT style = PS_SOLID;            // PS_SOLID .. PS_DASHDOTDOT, PS_USERSTYLE, PS_ALTERNATE
    std::vector<double> userStyle;    // PS_USERSTYLE: dash, gap, dash, ... in device pixels
    COLORREF color = 0;
};

// The pen of an ExtCreatePen style (type, style, end cap and join ORed), its width in
// device pixels and its user style already in device pixels. Unknown cap or join values
// read as round.
GeometricPen GeometricPenFromStyle(UINT penStyle, double width, COLORREF color,
                                   std::span<const double> userStyle = {});

// How far from its figure a pen's outline can reach: half the width, times the miter limit
// for miter joins and at least sqrt(2) for square caps; 1 for a cosmetic pen. A window
// grown by it holds every pixel a stroke through the window can paint.
double GeometricPenReach(const GeometricPen& pen);

// The outline polygons of the stroke of one figure (a polyline, closed back to its first
// point when `closed`) with a geometric pen: fill them with the WINDING rule. A closed
// figure has joins all round and no caps (unless its dashes break it). Dashes are cut
// where the figure leaves `window` (grown by the pen's reach), so that a figure far
// larger than what can show makes no more dashes than the window holds.
//
// Degenerate input: points that are not finite give no outline; repeated points count
// once; a width of 0 or less (or a cosmetic pen) gives none; a figure of one point, or
// whose points are all the same, gives its cap when open (a disc for round caps, a square
// along the axes for square ones, nothing for flat) and a disc when closed with round
// joins.
std::vector<Figure> StrokeOutline(const Figure& points, bool closed, const GeometricPen& pen,
                                  const CurveWindow& window = {-1e300, -1e300, 1e300, 1e300});

// Strokes the figures with the pen: a geometric pen fills the outlines of all figures
// together with its colour, so each pixel changes once even where strokes overlap (XOR-like
// draw modes do not cancel); a cosmetic pen draws one-pixel lines. Either way in the DC's
// draw mode, within its clip, with the alpha rule of strokes on this DC
// (SetStrokesClearAlpha). FALSE for a bad DC or a point that is not finite.
BOOL StrokeFiguresGeometric(HDC dc, const std::vector<Figure>& figures, bool closed, const GeometricPen& pen);

// What a stroke costs, for a work budget: the number of pixels its outline can touch
// within `target`. It is the sum over segments of (length + width) x width, plus a
// width x width square for each join and each end of a figure or of a dash (the count of
// dashes from the pattern's period), each term counted only where it can reach the target
// and each clipped to the target's area; segments count their part within the target
// grown by the pen's reach. A cosmetic pen counts as width 1. So thousands of one-pixel
// segments under a 1000-pixel pen are charged a million pixels each, and a long line
// crossing the target only for what crosses.
double GeometricStrokePixels(const std::vector<Figure>& figures, bool closed, const GeometricPen& pen,
                             const RECT& target);

}  // namespace gdi
