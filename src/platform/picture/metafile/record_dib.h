#pragma once
// A DIB that a metafile record carries, made ready for the gdi layer: its header checked
// as the BMP loader checks one, a table of palette indices turned into colours, run-length
// codes decoded, BI_BITFIELDS masks that gdi does not take made plain. Every size is
// checked against the record's bytes before anything is allocated; a record that fails
// stops (stopPlayback), one of a kind gdi does not draw gives nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/dib_surface.h"
#include "platform/gdi/gdi.h"

namespace picture::detail {

// The colours of the default palette, through which palette indices name colours until a
// record selects a palette.
std::span<const gdi::COLORREF> defaultPalette();

// Where a record DIB's colour table (or BI_BITFIELDS masks) lies from the start of its
// header, as the record stores it: run-length codes follow the table of a plain DIB of their
// depth, palette indices (DIB_PAL_COLORS) take two bytes an entry, and a header of 52 bytes
// or more carries BI_BITFIELDS masks inside it. `header` is the record's own, biSize
// included; nullopt for a header that gives no table size.
struct RecordTable {
    int64_t at = 0, bytes = 0;  // in the record
    int64_t colourBytes = 0;    // as a BITMAPINFO of DIB_RGB_COLORS holds it
    bool masksInHeader = false;
};
std::optional<RecordTable> recordTable(gdi::BITMAPINFOHEADER header, gdi::UINT usage);

// The record's BITMAPINFO in an aligned copy with a 40-byte header; nullopt for a header
// of a kind gdi does not draw (core, JPEG, PNG). A table of palette indices
// (DIB_PAL_COLORS) becomes the colours `palette` gives them (an index past its end: its
// first), so the copy is always of DIB_RGB_COLORS. With `rle`, run-length codes are kept
// there (BI_RLE8 or BI_RLE4) and the header says BI_RGB; without, such a DIB gives nothing.
std::optional<gdi::BITMAPINFO> checkedInfo(std::span<const uint8_t> info, gdi::UINT usage,
                                           std::span<const gdi::COLORREF> palette, gdi::DWORD* rle = nullptr);

// The rows that run-length codes describe, bottom-up and padded as a DIB's rows; pixels
// the codes skip are index 0. With `described`, the rows of a 1-bpp DIB whose bits are 1
// where the codes describe a pixel, or nothing when they describe every pixel.
std::vector<uint8_t> decodedRows(std::span<const uint8_t> codes, const gdi::BITMAPINFOHEADER& h, gdi::DWORD rle,
                                 std::vector<uint8_t>* described = nullptr);

// Whether a checked 32-bpp header has BI_BITFIELDS masks other than those of plain rows.
bool oddBitfields(const gdi::BITMAPINFO& info);
// Such rows made plain (0x00RRGGBB) in `storage`, which `bits` then views, as many as the
// bits hold, and the header BI_RGB; false for masks that are no channels.
bool plainBitfields(gdi::BITMAPINFO& info, std::span<const uint8_t>& bits, std::vector<uint8_t>& storage);

// The record's bits in a DIB section of their checked header, selected into a DC of its
// own, for the blits that take their source (or mask) from a DC; none when gdi refuses the
// header or the bits fall short.
std::unique_ptr<gdi::DibSurface> recordSurface(const gdi::BITMAPINFO& info, std::span<const uint8_t> bits);

// The surface's pixels turned over in place: `across` reverses each row, `down` the rows.
// AlphaBlend and TransparentBlt take no negative sizes, so a blit that a mirroring mapping
// turns over is drawn upright from a turned-over source.
void mirrorSurface(gdi::DibSurface& surface, bool across, bool down);

}  // namespace picture::detail
