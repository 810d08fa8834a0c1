/*
 * Gives a name to each EMF record type and each WMF function that the players switch on. The EMF
 * values are 32-bit and the WMF values 16-bit, matching the widths of those fields in a record.
 * The two sets sit in separate namespaces because the same names carry different numbers in each:
 * kEof, for one, is 14 in emf and 0 in wmf. The WMF player pulls in wmf with a using-directive, so
 * its unqualified names resolve to the WMF values. Both enums are unscoped, so a record's raw type
 * compares against them and serves as a switch value without a cast.
 */
#pragma once
// The numbers that name metafile records: an EMF record's type and a WMF record's
// function, as the formats' published layouts give them. Each format in a namespace of
// its own, since the two share many names.

#include <cstdint>

namespace picture::detail {

namespace emf {

// Every value is written out, so the order of the list carries no meaning, and the entries from
// kSetBrushOrgEx on fill numbers skipped in the first run. All values are distinct, as case labels
// in one switch must be. A type absent here, such as 16 or 23, can still arrive in a file and
// matches no name.
enum Type : uint32_t {
    kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6,
    kPolyPolyline = 7, kPolyPolygon = 8, kSetWindowExtEx = 9, kSetWindowOrgEx = 10,
    kSetViewportExtEx = 11, kSetViewportOrgEx = 12, kEof = 14, kSetPixelV = 15, kSetMapMode = 17,
    kSetBkMode = 18, kSetPolyFillMode = 19, kSetRop2 = 20, kSetStretchBltMode = 21,
    kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25, kMoveToEx = 27,
    kExcludeClipRect = 29, kIntersectClipRect = 30, kScaleViewportExtEx = 31,
    kScaleWindowExtEx = 32, kSaveDc = 33, kRestoreDc = 34, kSetWorldTransform = 35,
    kModifyWorldTransform = 36, kSelectObject = 37, kCreatePen = 38, kCreateBrushIndirect = 39,
    kDeleteObject = 40, kEllipse = 42, kRectangle = 43, kRoundRect = 44, kArc = 45, kChord = 46,
    kPie = 47, kSelectPalette = 48, kCreatePalette = 49, kSetPaletteEntries = 50, kResizePalette = 51,
    kRealizePalette = 52, kLineTo = 54, kArcTo = 55, kBeginPath = 59, kEndPath = 60,
    kCloseFigure = 61, kFillPath = 62, kStrokeAndFillPath = 63, kStrokePath = 64, kAbortPath = 68,
    kExtSelectClipRgn = 75, kBitBlt = 76, kStretchBlt = 77, kSetDiBitsToDevice = 80,
    kStretchDiBits = 81, kExtCreateFontIndirectW = 82, kExtTextOutW = 84, kPolyBezier16 = 85,
    kPolygon16 = 86, kPolyline16 = 87, kPolyBezierTo16 = 88, kPolylineTo16 = 89,
    kPolyPolyline16 = 90, kPolyPolygon16 = 91, kCreateMonoBrush = 93, kCreateDibPatternBrushPt = 94,
    kExtCreatePen = 95, kSetBrushOrgEx = 13, kOffsetClipRgn = 26, kSetMetaRgn = 28, kAngleArc = 41,
    kPolyDraw = 56, kSetArcDirection = 57, kSetMiterLimit = 58, kFlattenPath = 65, kWidenPath = 66,
    kSelectClipPath = 67, kFillRgn = 71, kFrameRgn = 72, kInvertRgn = 73, kPaintRgn = 74,
    kMaskBlt = 78, kPlgBlt = 79, kExtTextOutA = 83, kPolyDraw16 = 92, kPolyTextOutA = 96,
    kPolyTextOutW = 97, kSmallTextOut = 108, kAlphaBlend = 114, kTransparentBlt = 116,
    kGradientFill = 118, kSetTextJustification = 120, kExtFloodFill = 53,
};

}  // namespace emf

namespace wmf {

// playWmf reads these as bytes 4 and 5 of each record, little-endian. kEof is 0, and the WMF
// player's loop ends when play returns false on it. A function not listed falls to that switch's
// default and is skipped by the record's size. All values are distinct, as they must be to stand
// as case labels in that one switch.
enum Function : uint16_t {
    kEof = 0x0000, kSaveDc = 0x001E, kRealizePalette = 0x0035, kSetBkColor = 0x0201,
    kSetBkMode = 0x0102, kSetMapMode = 0x0103, kSetRop2 = 0x0104, kSetPolyFillMode = 0x0106,
    kSetStretchBltMode = 0x0107, kSetTextColor = 0x0209, kSetTextAlign = 0x012E,
    kRestoreDc = 0x0127, kSelectClipRegion = 0x012C, kSelectObject = 0x012D,
    kDeleteObject = 0x01F0, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D, kSetViewportExt = 0x020E, kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211, kLineTo = 0x0213, kMoveTo = 0x0214, kSelectPalette = 0x0234,
    kScaleWindowExt = 0x0410, kScaleViewportExt = 0x0412, kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416, kEllipse = 0x0418, kRectangle = 0x041B, kSetPixel = 0x041F,
    kTextOut = 0x0521, kPolyPolygon = 0x0538, kPolygon = 0x0324, kPolyline = 0x0325,
    kRoundRect = 0x061C, kPatBlt = 0x061D, kArc = 0x0817, kPie = 0x081A, kChord = 0x0830,
    kDibBitBlt = 0x0940, kExtTextOut = 0x0A32, kDibStretchBlt = 0x0B41, kSetDibToDev = 0x0D33,
    kStretchDib = 0x0F43, kCreatePalette = 0x00F7, kCreatePatternBrush = 0x01F9,
    kDibCreatePatternBrush = 0x0142, kCreatePenIndirect = 0x02FA, kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC, kCreateRegion = 0x06FF, kBitBlt = 0x0922, kStretchBlt = 0x0B23,
    kSetTextCharExtra = 0x0108, kSetTextJustification = 0x020A, kOffsetClipRgn = 0x0220,
    kFillRegion = 0x0228, kFrameRegion = 0x0429, kInvertRegion = 0x012A, kPaintRegion = 0x012B,
    kFloodFill = 0x0419, kExtFloodFill = 0x0548, kSetPalEntries = 0x0037, kAnimatePalette = 0x0436,
    kResizePalette = 0x0139,
};

}  // namespace wmf

}  // namespace picture::detail
