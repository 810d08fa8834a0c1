#pragma once
// Metafiles whose drawing once cost far more than their size: each declares side x side
// pixels and repeats its one kind of record (or grows its one record) to about `bytes`
// bytes. For the benchmarks (at 1 MB and 1000 pixels) and the tests (smaller). Not used
// by the program itself.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture::testing {

// One PolyBezier16 whose control points lie near (+-32000, +-32000), far outside.
std::vector<uint8_t> farBezierEmf(int side, size_t bytes);
// One polygon whose edges run from the top edge to the bottom edge and back.
std::vector<uint8_t> zigzagPolygonEmf(int side, size_t bytes);
// Rectangles over the whole picture.
std::vector<uint8_t> wholeRectanglesEmf(int side, size_t bytes);
std::vector<uint8_t> wholeRectanglesWmf(int side, size_t bytes);
// The same with a hatched brush, which paints each pixel by its pattern.
std::vector<uint8_t> hatchedRectanglesEmf(int side, size_t bytes);
// Ellipses 60,000,000 units across around the picture.
std::vector<uint8_t> hugeEllipsesEmf(int side, size_t bytes);
// Ellipses, chords and pies 2,000,000 units across whose edge crosses the picture, each
// stroked with the one-pixel pen and filled.
std::vector<uint8_t> hugeArcsEmf(int side, size_t bytes);
// Lines across the picture with a pen 1,000,000 units wide.
std::vector<uint8_t> widePenLinesEmf(int side, size_t bytes);
// One-pixel lines, each a record of its own, with a pen 1,000 units wide: every call
// paints the pen's round ends.
std::vector<uint8_t> shortWidePenLinesEmf(int side, size_t bytes);
// A clip of 300 one-pixel strips cut across the picture (every row 301 spans), then
// rectangles over the whole picture.
std::vector<uint8_t> stripClipWmf(int side, size_t bytes);
// Brushes created one after another into a table of 65,535 slots (WMF: the lowest free
// slot each; EMF: slots spread over the table).
std::vector<uint8_t> objectFloodWmf(int side, size_t bytes);
std::vector<uint8_t> objectFloodEmf(int side, size_t bytes);
// One polyline through random points with a pen 3 units wide.
std::vector<uint8_t> widePenPolylineEmf(int side, size_t bytes);
// ExtTextOutW of "WM" in a font 4,000 units high, opaque.
std::vector<uint8_t> hugeFontTextEmf(int side, size_t bytes);
// ExtTextOutW of 64 characters that no font has, each with its advance, in a font 3,000
// units high turned by 33 degrees.
std::vector<uint8_t> lackingCharactersTextEmf(int side, size_t bytes);
// Fonts created one after another, each of another height and angle, each drawing eight
// characters with their advances.
std::vector<uint8_t> turnedFontsTextEmf(int side, size_t bytes);
// ExtTextOutW of 10,000 characters each, every character with its advance.
std::vector<uint8_t> spacedTextEmf(int side, size_t bytes);
// Paths of text, each filled: ExtTextOutW of 10,000 characters in a font 40 units high,
// from beyond the picture's left edge, between BeginPath and EndPath.
std::vector<uint8_t> textPathsEmf(int side, size_t bytes);
// StretchDIBits of a one-pixel bitmap onto the whole picture.
std::vector<uint8_t> onePixelStretchesEmf(int side, size_t bytes);
// The same in HALFTONE, which averages the source pixels under each destination pixel.
std::vector<uint8_t> halftonedPixelStretchesEmf(int side, size_t bytes);
// One 1-bpp bitmap of about `bytes` halftoned onto the whole picture.
std::vector<uint8_t> halftonedBitmapEmf(int side, size_t bytes);
// 1-bpp bitmaps of one row 65,504 pixels long, each shrunk across and grown down onto the
// whole picture, in turn in the default stretch mode, which ANDs the pixels each
// destination pixel covers, and in HALFTONE, which averages them.
std::vector<uint8_t> shrunkAcrossGrownDownEmf(int side, size_t bytes);

}  // namespace picture::testing
