#pragma once
// Every charge of the playback's work budget (playback_budget.h), in one table. A unit is
// a nanosecond of one core; each charge is what its call costs at most, measured in
// Release by bench/metafile/bench_budget_charges, which prints what a unit of each costs.
// The costs of the drawing calls are in device pixels within the target.

#include <cstdint>

namespace picture::detail::charges {

// ---- what playback may spend ------------------------------------------------------------
// Per pixel of the target (the part of the destination on the surface), counted as at
// least kLeastTargetPixels, and per record played.
inline constexpr int64_t kPerTargetPixel = 400, kLeastTargetPixels = 256 * 256;
inline constexpr int64_t kPerRecord = 1024;

// ---- every drawing call -----------------------------------------------------------------
// The device objects it is drawn with: made, selected and let go.
inline constexpr double kPerCall = 1024;
// Each vertex a call makes (curves flattened, arcs, outlines of text or wide pens).
inline constexpr double kPerVertex = 48;

// ---- fills ------------------------------------------------------------------------------
inline constexpr double kPerFill = 2048;
// Per pixel of the figures' box within the target: a solid brush copied, or painted by a
// hatch, a pattern or another draw mode, which reads each pixel's pattern and destination.
inline constexpr double kPlainFillPixel = 0.25, kPaintedFillPixel = 6;
// Per row each edge crosses within the target.
inline constexpr double kPerEdgeRow = 16;
// Per span of the clip (one band's x-run) on each row of the box that a fill, stroke or
// blit covers: each covered run is cut against each of them.
inline constexpr double kPerClipSpanDrawn = 5;

// ---- pens -------------------------------------------------------------------------------
// One-pixel pens: per pixel along each segment within the target.
inline constexpr double kPerPenPixel = 5;
// Wider pens: per pixel along each segment, then 4 x the width (at most the target's
// extent) per such pixel, per row a segment's brush reaches, and per pixel the call paints
// (the segments' bands and a width-square for each end and join, at most the figure's box
// grown by the pen's reach).
inline constexpr double kPerBrushAlong = 40, kPerBrushPixel = 4, kPerBrushRow = 8, kPerPaintedPixel = 8;
// Extended pens: per pixel their outline can touch.
inline constexpr double kPerOutlinePixel = 8;

// ---- text -------------------------------------------------------------------------------
// Per call, per character, and per pixel of its box and of each glyph's square within the
// target. Text without characters is charged the call and its opaque rectangle's pixels.
inline constexpr double kPerText = 3584, kPerCharacter = 256, kPerTextPixel = 2;
// A font of a face, height, angle or scale not drawn before in the playback: its face
// matched and loaded, and its glyphs made into images at their whole size (up to the
// largest glyph image; beyond it glyphs are filled from outlines within the target),
// whatever of them shows.
inline constexpr double kPerNewFont = 500000, kPerNewGlyphPixel = 4;

// ---- blits ------------------------------------------------------------------------------
// Per destination pixel within the target: a copy of the source or of a solid brush, and
// gradients; a hatch or pattern, a blend or another raster operation.
inline constexpr double kPlainBlitPixel = 1, kMixedBlitPixel = 5;
// Per destination pixel of a stretch in HALFTONE, which weighs the source pixels each
// destination pixel covers.
inline constexpr double kHalftonedBlitPixel = 8;
// Per pixel of a source decoded from run-length codes or odd bit fields.
inline constexpr double kPerDecodedPixel = 1;
// A flood fill reads the whole target and may paint it: two blits of it.
inline constexpr double kFloodFillBlits = 2;

// ---- clips and regions ------------------------------------------------------------------
// A change: the call, and per span of the clip before and after and of the region it meets.
inline constexpr double kPerClip = 256, kPerClipSpan = 8;
// Per rectangle of a region a record lists, sorted into bands.
inline constexpr double kPerRegionRect = 640;
// Clip work that takes its bands several times over: an offset (the bands moved, then
// cut to the destination), a region's frame (four moves and their meeting) and the edge
// of a widened path (the same with the one-pixel pen).
inline constexpr double kOffsetClipPasses = 2, kFramePasses = 5, kPathEdgePasses = 6;

// ---- objects ----------------------------------------------------------------------------
// A creation, and per byte the object keeps (a pattern's bitmap, a region's rectangles).
inline constexpr double kPerCreation = 128, kPerKeptByte = 1;

}  // namespace picture::detail::charges
