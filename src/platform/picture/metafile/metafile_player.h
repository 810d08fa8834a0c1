#pragma once
// The metafile player: WMF (with its placeable header) and EMF headers, and playback of
// their records into a DC.
//
// Played: mapping modes, window and viewport origins and extents (and their offsets and
// scalings), EMF world transforms; saving and restoring the DC state; background colour
// and mode, text colour, alignment, character extra and justification, draw mode,
// polygon fill mode, stretch mode, arc direction, miter limit, brush origin; clip
// rectangles (intersect, exclude, offset), clip regions and clip paths in every mode
// (and, or, xor, diff, copy) and the meta region, the clip kept as bands of spans whose
// size follows its shape; pens (cosmetic and geometric, extended ones with end caps,
// joins and user styles), brushes (solid, hatched, null, DIB and monochrome patterns),
// fonts, regions, stock objects, selection and deletion; lines, polylines, polygons and
// poly-polygons (EMF's 16- and 32-bit forms), Bezier curves, PolyDraw, rectangles,
// rounded rectangles, ellipses, arcs, chords, pies, angle arcs, EMF paths (flattened,
// widened, filled, stroked, selected as the clip); region fills, frames, paints and
// inversions; gradient fills; flood fills; text (TextOut, ExtTextOut, EMF's ANSI and
// Unicode, small and poly forms, glyph indices) in the code page of the font's character
// set; pattern blits; DIB blits with every raster operation (run-length coded DIBs too),
// WMF's old device-dependent bitmaps, AlphaBlend, TransparentBlt, MaskBlt, PlgBlt. Skipped
// by their size: comments (EMF+ included, as the system's own playback skips them),
// escapes, palettes, and every record the player does not know.
//
// Every record's size and contents are checked before use. A record whose contents fail
// (or whose drawing throws) is skipped and playback goes on, as the system's does; a WMF
// object record takes its table slot whenever the system's would. A record stream that
// breaks (a size that runs past the data) ends playback with what was drawn so far.
// Either way the play functions then answer false with the first reason. The walk is bounded by the
// data and each record advances by its size, and the drawing by a budget of work in
// proportion to the file and the target (playback_budget.h): a drawing call that would
// exceed it ends playback.
//
// Speed (Release, bench/metafile): 10,000 filled polygons and lines into a 1920x1080 DIB
// in about 0.8x the time QPainter takes to draw the same shapes without antialiasing; a
// 1920x1080 24-bit StretchDIBits at 1:1 within 1.1x of SetDIBitsToDevice of its bits.

#include <cstdint>
#include <span>
#include <string>

#include "platform/gdi/gdi.h"

namespace picture::detail {

struct WmfHeader {
    int16_t left = 0, top = 0, right = 0, bottom = 0;  // bounding box, metafile units
    uint16_t unitsPerInch = 0;
    uint16_t objects = 0;                              // object table slots
    static constexpr size_t kPlaceableBytes = 22;
};

struct EmfHeader {
    gdi::RECT bounds{}, frame{};  // frame in 0.01 mm
    gdi::SIZE devicePixels{}, deviceMillimetres{};
    uint32_t bytes = 0, records = 0;
    uint16_t handles = 0;
};

// Throw InvalidPicture ("WMF: ...", "EMF: ...") for what they refuse: no placeable
// header, a bad key or header, an empty box, zero units per inch, sizes beyond the data.
WmfHeader readWmfHeader(std::span<const uint8_t> file);
EmfHeader readEmfHeader(std::span<const uint8_t> data);

// Where the whole picture lands: its top-left corner and size in destination pixels
// (negative sizes mirror), and the rectangle playback may draw in.
struct PlayTarget {
    double x = 0, y = 0, width = 0, height = 0;
    gdi::RECT clip{};
};

// The reason, after "WMF: " or "EMF: ", of a playback that the work budget ended: the one
// way a drawing is cut short that no fault of the file explains.
constexpr const char* kWorkBudgetSpent = "cut short by the work budget";

// `records` is the WMF without its placeable header; `box` gives the bounding box.
bool playWmf(gdi::HDC dc, std::span<const uint8_t> records, const WmfHeader& box,
             const PlayTarget& target, std::string* reason = nullptr);
bool playEmf(gdi::HDC dc, std::span<const uint8_t> emf, const PlayTarget& target,
             std::string* reason = nullptr);

}  // namespace picture::detail
