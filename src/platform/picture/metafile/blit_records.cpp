// The bitmap records' layouts, from the published EMF and WMF formats.

#include "platform/picture/metafile/blit_records.h"

#include <algorithm>
#include <cstring>

#include "platform/picture/metafile/record_dib.h"
#include "platform/picture/metafile/record_types.h"

namespace picture::detail {

using Kind = Playback::BlitKind;

namespace {

// Offsets of the records that share the blit's fixed part: bounds, destination, operation,
// source origin, source transform and background colour, then the bitmap.
constexpr EmfBlitLayout kEmfBitBlt{.kind = Kind::Stretch, .destination = 24, .destinationSize = 32, .operation = 40,
                                   .source = 44, .bitmap = {80, 84}};
// StretchBlt keeps BitBlt's offsets and adds the source size at 100, just past the bitmap's usage
// at 80 and its four 32-bit offset and size fields at 84 to 99.
constexpr EmfBlitLayout kEmfStretchBlt = [] {
    EmfBlitLayout l = kEmfBitBlt;
    l.sourceSize = 100;
    return l;
}();
// AlphaBlend and TransparentBlt differ from StretchBlt only in kind; the field at 40 holds the
// blend function or the transparent colour instead of a raster operation.
constexpr EmfBlitLayout kEmfAlphaBlend = [] {
    EmfBlitLayout l = kEmfStretchBlt;
    l.kind = Kind::Alpha;
    return l;
}();
constexpr EmfBlitLayout kEmfTransparentBlt = [] {
    EmfBlitLayout l = kEmfStretchBlt;
    l.kind = Kind::Transparent;
    return l;
}();
// MaskBlt has BitBlt's fields and no source size; after the bitmap's fields end at 99 come the
// mask origin at 100, the mask's usage at 108 and its offsets and sizes at 112.
constexpr EmfBlitLayout kEmfMaskBlt = [] {
    EmfBlitLayout l = kEmfBitBlt;
    l.kind = Kind::Mask;
    l.maskOrigin = 100, l.mask = {108, 112};
    return l;
}();
// PlgBlt has no destination or operation: its three corner points sit at 24, 32 and 40, and the
// source and bitmap follow them.
constexpr EmfBlitLayout kEmfPlgBlt{.kind = Kind::Parallelogram, .corners = 24, .source = 48, .sourceSize = 56,
                                   .bitmap = {92, 96}, .maskOrigin = 112, .mask = {120, 124}};
// StretchDIBits puts the source and the bitmap's offsets before the usage at 64, and the operation
// at 68 before the destination size at 72.
constexpr EmfBlitLayout kEmfStretchDiBits{.kind = Kind::Stretch, .destination = 24, .destinationSize = 72,
                                          .operation = 68, .source = 32, .sourceSize = 40, .bitmap = {64, 48}};
// SetDIBitsToDevice has no operation or destination size; readEmfBlit takes the destination size
// from the source size, and the first scan and count are at 68 and 72.
constexpr EmfBlitLayout kEmfSetDiBitsToDevice{.kind = Kind::ToDevice, .destination = 24, .source = 32,
                                              .sourceSize = 40, .bitmap = {64, 48}, .scans = 68};

// The WMF blits with a bitmap, and the forms without one: the BitBlt forms keep a
// reserved word before the size, the StretchBlt forms end where the bitmap would begin.
constexpr WmfBlitLayout kWmfBitBlt{.kind = Kind::Stretch, .operation = 0, .source = 2, .destinationSize = 4,
                                   .destination = 6, .bitmap = 8};
constexpr WmfBlitLayout kWmfPatternBitBlt{.kind = Kind::Stretch, .operation = 0, .source = 2, .destinationSize = 5,
                                          .destination = 7};
// The 32-bit operation takes words 0 and 1, so each pair after it starts two words later: source
// size 2, source 4, destination size 6, destination 8, bitmap 10.
constexpr WmfBlitLayout kWmfStretchBlt{.kind = Kind::Stretch, .operation = 0, .sourceSize = 2, .source = 4,
                                       .destinationSize = 6, .destination = 8, .bitmap = 10};
constexpr WmfBlitLayout kWmfPatternStretchBlt{.kind = Kind::Stretch, .operation = 0, .sourceSize = 2, .source = 4,
                                              .destinationSize = 6, .destination = 8};
// StretchDIB's usage word at 2 pushes every later field one word on from StretchBlt's.
constexpr WmfBlitLayout kWmfStretchDib{.kind = Kind::Stretch, .operation = 0, .usage = 2, .sourceSize = 3,
                                       .source = 5, .destinationSize = 7, .destination = 9, .bitmap = 11};
// Here the source (3) comes before its size (5), and the scans' count and first scan take words 1
// and 2, between the usage and the source.
constexpr WmfBlitLayout kWmfSetDibToDev{.kind = Kind::ToDevice, .usage = 0, .sourceSize = 5, .source = 3,
                                        .destination = 7, .scans = 1, .bitmap = 9};

// Word positions count from this byte: a WMF parameter `at` is read at 6 + 2 * at.
constexpr size_t kWmfParams = 6;  // size (4) and function (2)

// The four fields at `offsets` are the header's offset and size, then the bits' offset and size. A
// zero header size gives an empty source, so a record without a bitmap leaves the blit with no
// source.
Playback::RecordDib emfDib(const MetafileRecord& r, const EmfBitmapFields& f) {
    const uint32_t offBmi = r.u32(f.offsets), cbBmi = r.u32(f.offsets + 4);
    const uint32_t offBits = r.u32(f.offsets + 8), cbBits = r.u32(f.offsets + 12);
    if (cbBmi == 0) return {};
    return {r.span(offBmi, cbBmi), r.span(offBits, cbBits), r.u32(f.usage)};
}

}  // namespace

// The player dereferences the result only for the eight types listed here; other types get
// nullptr.
const EmfBlitLayout* emfBlitLayout(uint32_t type) {
    switch (type) {
    case emf::kBitBlt: return &kEmfBitBlt;
    case emf::kStretchBlt: return &kEmfStretchBlt;
    case emf::kAlphaBlend: return &kEmfAlphaBlend;
    case emf::kTransparentBlt: return &kEmfTransparentBlt;
    case emf::kMaskBlt: return &kEmfMaskBlt;
    case emf::kPlgBlt: return &kEmfPlgBlt;
    case emf::kStretchDiBits: return &kEmfStretchDiBits;
    case emf::kSetDiBitsToDevice: return &kEmfSetDiBitsToDevice;
    default: return nullptr;
    }
}

// Any field whose offset is 0 in the layout is left at BitmapBlit's default. `pair` reads two
// 32-bit integers at `at` and `at + 4`.
Playback::BitmapBlit readEmfBlit(const MetafileRecord& r, const EmfBlitLayout& l) {
    Playback::BitmapBlit b;
    const auto pair = [&](uint16_t at, auto& first, auto& second) {
        if (at) first = r.i32(at), second = r.i32(at + 4);
    };
    pair(l.destination, b.x, b.y);
    pair(l.source, b.xSrc, b.ySrc);
    pair(l.sourceSize, b.cxSrc, b.cySrc);
    pair(l.destinationSize, b.cx, b.cy);
    // Both sizes are read before these two fallbacks. A record without a destination size
    // (SetDIBitsToDevice, PlgBlt) draws at its source size.
    if (!l.destinationSize) b.cx = b.cxSrc, b.cy = b.cySrc;
    // A record without a source size copies the destination's: a BitBlt with a destination size of
    // 100 x 50 reads 100 x 50 source pixels.
    if (!l.sourceSize) b.cxSrc = int32_t(b.cx), b.cySrc = int32_t(b.cy);
    // The three corners are eight bytes apart; for PlgBlt that means 24, 32 and 40.
    for (size_t k = 0; l.corners && k < 3; ++k) pair(uint16_t(l.corners + 8 * k), b.corners[k].x, b.corners[k].y);
    if (l.operation) b.operation = r.u32(l.operation);
    b.source = emfDib(r, l.bitmap);
    // Only layouts with a mask origin (MaskBlt, PlgBlt) read a mask bitmap.
    if (l.maskOrigin) {
        pair(l.maskOrigin, b.xMask, b.yMask);
        b.mask = emfDib(r, l.mask);
    }
    if (l.scans) b.startScan = r.u32(l.scans), b.scans = r.u32(l.scans + 4);
    return b;
}

// A pattern form's size is exactly its words through the destination. For BitBlt that is 6 + 2 *
// (7 + 2) = 24 bytes, and for StretchBlt 6 + 2 * (8 + 2) = 26 bytes. Every other size is read as
// carrying a bitmap.
const WmfBlitLayout* wmfBlitLayout(const MetafileRecord& r) {
    switch (r.type()) {
    case wmf::kBitBlt:
    case wmf::kDibBitBlt:
        return r.size() == kWmfParams + 2 * size_t(kWmfPatternBitBlt.destination + 2) ? &kWmfPatternBitBlt : &kWmfBitBlt;
    case wmf::kStretchBlt:
    case wmf::kDibStretchBlt:
        return r.size() == kWmfParams + 2 * size_t(kWmfPatternStretchBlt.destination + 2) ? &kWmfPatternStretchBlt
                                                                                           : &kWmfStretchBlt;
    case wmf::kStretchDib: return &kWmfStretchDib;
    case wmf::kSetDibToDev: return &kWmfSetDibToDev;
    default: return nullptr;
    }
}

Playback::BitmapBlit readWmfBlit(const MetafileRecord& r, const WmfBlitLayout& l) {
    Playback::BitmapBlit b;
    const auto word = [&](int at) { return r.i16(kWmfParams + 2 * size_t(at)); };
    // y before x, height before width
    const auto pair = [&](int8_t at, auto& x, auto& y) {
        // The record stores the later member first: word `at` goes to y (or the height) and `at +
        // 1` to x (or the width).
        if (at >= 0) y = word(at), x = word(at + 1);
    };
    pair(l.destination, b.x, b.y);
    pair(l.source, b.xSrc, b.ySrc);
    pair(l.sourceSize, b.cxSrc, b.cySrc);
    pair(l.destinationSize, b.cx, b.cy);
    if (l.destinationSize < 0) b.cx = b.cxSrc, b.cy = b.cySrc;
    if (l.sourceSize < 0) b.cxSrc = int32_t(b.cx), b.cySrc = int32_t(b.cy);
    // The operation is one 32-bit value spanning two words, so it is read unsigned rather than
    // through `word`.
    if (l.operation >= 0) b.operation = r.u32(kWmfParams + 2 * size_t(l.operation));
    if (l.scans >= 0) b.scans = uint16_t(word(l.scans)), b.startScan = uint16_t(word(l.scans + 1));
    if (l.bitmap >= 0) {
        const size_t at = kWmfParams + 2 * size_t(l.bitmap);
        // The bitmap runs to the record's end. The min keeps the length at 0 when `at` lies past
        // the end, so it cannot wrap: a 20-byte record with `at` 26 gives an empty span.
        const auto bytes = r.span(at, r.size() - std::min(r.size(), at));
        // Only StretchDIB and SetDIBToDev carry a usage word; the other forms count as RGB
        // colours.
        const gdi::UINT usage = l.usage >= 0 ? gdi::UINT(uint16_t(word(l.usage))) : gdi::DIB_RGB_COLORS;
        b.source = {bytes, dibBits(bytes, usage), usage};
    }
    return b;
}

// The header is copied out because the packed bytes need not be aligned. The bits start after
// biSize bytes plus the colour table's bytes, unless the table's masks lie inside the header. A
// 40-byte header with an 8-byte table puts the bits at 48.
std::span<const uint8_t> dibBits(std::span<const uint8_t> packed, gdi::UINT usage) {
    using namespace gdi;
    if (packed.size() < sizeof(BITMAPINFOHEADER)) return {};
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed.data(), sizeof(h));
    const int64_t headerSize = h.biSize;
    const auto table = recordTable(h, usage);
    const int64_t at = table && !table->masksInHeader ? headerSize + table->bytes : headerSize;
    // The offset is computed in 64 bits, so a huge biSize plus the table cannot wrap. A header
    // smaller than BITMAPINFOHEADER, or bits starting past the end, gives an empty span.
    if (headerSize < int64_t{sizeof(BITMAPINFOHEADER)} || at > int64_t(packed.size())) return {};
    return packed.subspan(size_t(at));
}

}  // namespace picture::detail
