#pragma once
// The records that carry a bitmap (the blits, AlphaBlend, TransparentBlt, MaskBlt, PlgBlt,
// StretchDIBits, SetDIBitsToDevice): where each keeps its fields, written down once per
// record, and the one reader that takes a record's fields by name from that description.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/picture/metafile/metafile_record.h"
#include "platform/picture/metafile/playback_state.h"

namespace picture::detail {

// ---- EMF: offsets in bytes from the record's start; 0 where the record has no such field.

// A bitmap in an EMF record: its colour usage, and its header's offset and size followed by
// its bits' offset and size (four 32-bit fields).
struct EmfBitmapFields {
    uint16_t usage = 0, offsets = 0;
};

struct EmfBlitLayout {
    Playback::BlitKind kind = Playback::BlitKind::Stretch;
    uint16_t destination = 0;      // x, y
    uint16_t destinationSize = 0;  // cx, cy
    uint16_t corners = 0;          // three points: upper left, upper right, lower left
    uint16_t operation = 0;        // raster operation, blend function or transparent colour
    uint16_t source = 0;           // x, y
    uint16_t sourceSize = 0;       // cx, cy; none: the destination's size
    EmfBitmapFields bitmap{};
    uint16_t maskOrigin = 0;       // x, y
    EmfBitmapFields mask{};
    uint16_t scans = 0;            // first scan, count
};

// The layout of an EMF record that carries a bitmap; none for any other record.
const EmfBlitLayout* emfBlitLayout(uint32_t type);
Playback::BitmapBlit readEmfBlit(const MetafileRecord& r, const EmfBlitLayout& layout);

// ---- WMF: positions in 16-bit words after the function; the records keep y before x and
// height before width. -1 where the record has no such field.

struct WmfBlitLayout {
    Playback::BlitKind kind = Playback::BlitKind::Stretch;
    int8_t operation = -1;  // 32 bits
    int8_t usage = -1;
    int8_t sourceSize = -1;  // none: the destination's size
    int8_t source = -1;
    int8_t destinationSize = -1;
    int8_t destination = -1;
    int8_t scans = -1;   // count, then first scan
    int8_t bitmap = -1;  // from there to the record's end; none: a pattern blit
};

// The layout of a WMF record that carries a bitmap (the forms without one included); none
// for any other record.
const WmfBlitLayout* wmfBlitLayout(const MetafileRecord& r);
// The source is the bytes from the layout's bitmap to the record's end as a packed DIB; a
// META_BITBLT or META_STRETCHBLT holds an old device-dependent bitmap there instead, for
// the caller to make a DIB of.
Playback::BitmapBlit readWmfBlit(const MetafileRecord& r, const WmfBlitLayout& layout);

// The bits of a packed DIB: after its header and colour table (of `usage`), as the header
// says; empty when they cannot be placed.
std::span<const uint8_t> dibBits(std::span<const uint8_t> packed, gdi::UINT usage = gdi::DIB_RGB_COLORS);

}  // namespace picture::detail
