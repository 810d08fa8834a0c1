// Bitmap records: the records' DIBs (made ready by record_dib.h) drawn with raster
// operations, stretched, blended, masked or set on the device; pattern brushes, palettes,
// gradients and pattern blits.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gdi/dib_surface.h"
#include "platform/picture/limits.h"
#include "platform/picture/metafile/playback_state.h"
#include "platform/picture/metafile/playback_units.h"
#include "platform/picture/metafile/record_dib.h"

namespace picture::detail {

using namespace gdi;

// The palette last selected into the DC state, or defaultPalette() when none is.
std::span<const COLORREF> Playback::selectedPalette() const {
    return state_.palette ? std::span<const COLORREF>(*state_.palette) : defaultPalette();
}

namespace {

// An entry's red, green, blue and flags bytes.
COLORREF paletteEntry(std::span<const uint8_t> entries, size_t k) {
    // Byte 4k goes to the low byte and the flags byte to the top eight bits, where deviceColor
    // masks it off and setPaletteEntries tests it; the caller must keep 4k + 3 within entries.
    return COLORREF(entries[4 * k] | entries[4 * k + 1] << 8 | entries[4 * k + 2] << 16 |
                    uint32_t(entries[4 * k + 3]) << 24);
}

}  // namespace

// Stops at count or where the entries end, so a count of 10 over 20 bytes makes five colours; the
// colours are shared, so edits through paletteIn reach every state holding them.
LogicalObject Playback::paletteObject(std::span<const uint8_t> entries, uint32_t count) {
    LogicalObject o;
    o.kind = LogicalObject::Kind::Other;
    auto colours = std::make_shared<std::vector<COLORREF>>();
    for (uint32_t k = 0; k < count && 4 * size_t(k) + 3 < entries.size(); ++k)
        colours->push_back(paletteEntry(entries, k));
    o.palette = std::move(colours);
    return o;
}

// A null object returns to the default palette; an object with no palette leaves the selection as
// it is.
void Playback::selectPalette(const LogicalObject* chosen) {
    if (!chosen) state_.palette = nullptr;
    else if (chosen->palette) state_.palette = chosen->palette;
}

std::vector<COLORREF>* Playback::paletteIn(size_t slot) const {
    const LogicalObject* o = objects_.find(slot);
    return o ? o->palette.get() : nullptr;
}

void Playback::setPaletteEntries(std::vector<COLORREF>* palette, uint32_t start, uint32_t count,
                                 std::span<const uint8_t> entries, bool animate) {
    if (!palette) return;
    constexpr uint8_t kReserved = 0x01;  // PC_RESERVED: an entry made to be animated
    // Clamped to the range asked, the palette and the entries supplied, in 64 bits so start +
    // count cannot wrap: start 250, count 10, a 256-entry palette and 40 bytes give entries 250 to
    // 255.
    const uint64_t end =
        std::min({uint64_t{start} + count, uint64_t{palette->size()}, start + uint64_t{entries.size() / 4}});
    for (uint64_t i = start; i < end; ++i) {
        COLORREF& entry = (*palette)[size_t(i)];
        // Animation changes only entries whose present flags byte has the reserved bit; setting
        // changes every entry in range.
        if (!animate || (entry >> 24) & kReserved) entry = paletteEntry(entries, size_t(i - start));
    }
}

void Playback::resizePalette(std::vector<COLORREF>* palette, uint32_t count) {
    constexpr uint32_t kMostEntries = 0xFFFF;  // a LOGPALETTE's count is 16 bits
    // A count above 0xFFFF leaves the palette as it is; otherwise the budget is spent before the
    // allocation, and new entries are 0.
    if (!palette || count > kMostEntries) return;
    spend(budget_.creation(double(count) * sizeof(COLORREF)));
    palette->resize(count, 0);
}

COLORREF Playback::deviceColor(COLORREF c) const {
    constexpr COLORREF kIndexFlag = 0x01000000;
    if (!(c & kIndexFlag)) return c & 0x00FFFFFF;
    const std::span<const COLORREF> palette = selectedPalette();
    if (palette.empty()) return 0;
    // With the flag, the low 16 bits index the selected palette; an index past its end takes entry
    // 0, so 0x01000005 against four entries gives entry 0's colour, and an empty palette gives 0.
    const size_t i = c & 0xFFFF;
    return palette[i < palette.size() ? i : 0] & 0x00FFFFFF;
}

std::optional<BITMAPINFO> Playback::recordBitmapInfo(std::span<const uint8_t> info, std::span<const uint8_t> bits,
                                                     UINT usage) {
    // checkedInfo refuses a header it cannot use, and the record is skipped; bits shorter than the
    // image stop playback instead, and the budget is charged by width times the absolute height.
    const auto header = checkedInfo(info, usage, selectedPalette());
    if (!header) return std::nullopt;
    if (DibImageBytes(header->bmiHeader) > int64_t(bits.size())) stopPlayback("bitmap bits end early");
    spend(budget_.bitmap(double(header->bmiHeader.biWidth) * std::fabs(double(header->bmiHeader.biHeight))));
    return header;
}

LogicalObject Playback::patternBrush(std::span<const uint8_t> info, std::span<const uint8_t> bits, UINT usage,
                                     bool monochrome) {
    LogicalObject o;
    o.kind = LogicalObject::Kind::Brush;
    // Every refusal below returns o as it stands here.
    o.brush = {BS_NULL, 0, 0};  // a bitmap gdi does not draw fills nothing
    // Monochrome patterns take the DC's colours: their table names none.
    BITMAPINFO mono{};
    if (monochrome) {
        if (info.size() < sizeof(BITMAPINFOHEADER)) stopPlayback("bitmap header ends early");
        // The header is copied raw; a pattern that is not one bit per pixel falls back to the
        // general path below.
        std::memcpy(&mono.bmiHeader, info.data(), sizeof(BITMAPINFOHEADER));
        if (mono.bmiHeader.biBitCount != 1) monochrome = false;
    }
    std::optional<BITMAPINFO> header;
    if (monochrome) {
        // Size forced to 40 and no colours used, so the table becomes exactly the four bytes added
        // below.
        mono.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        mono.bmiHeader.biClrUsed = 0;
        const int64_t w = mono.bmiHeader.biWidth, h = std::llabs(int64_t{mono.bmiHeader.biHeight});
        // An empty, oversized or compressed pattern gives the null brush.
        if (w < 1 || h < 1 || w * h > pixelLimit() || mono.bmiHeader.biCompression != BI_RGB) return o;
        const int64_t imageBytes = DibImageBytes(mono.bmiHeader);
        if (imageBytes < 0) return o;  // planes other than one, say: gdi refuses the shape
        if (imageBytes > int64_t(bits.size())) stopPlayback("bitmap bits end early");
        header = mono;
    } else {
        header = recordBitmapInfo(info, bits, usage);
        if (!header) return o;
    }
    // The form the gdi layer takes: a 40-byte header, the table (two palette indices for
    // a monochrome pattern), the rows.
    const BITMAPINFOHEADER& h = header->bmiHeader;
    // Colour table bytes: what DibInfoBytes counts beyond the 40-byte header under DIB_RGB_COLORS,
    // or four for the monochrome table.
    const int64_t table = monochrome ? 4 : DibInfoBytes(h, DIB_RGB_COLORS) - int64_t{sizeof(BITMAPINFOHEADER)};
    auto pattern = std::make_shared<PatternBitmap>();
    pattern->monochrome = monochrome;
    const auto* head = reinterpret_cast<const uint8_t*>(&h);
    pattern->dib.assign(head, head + sizeof(BITMAPINFOHEADER));
    if (monochrome) {
        // Two little-endian 16-bit values, 0 and 1.
        pattern->dib.insert(pattern->dib.end(), {0, 0, 1, 0});
    } else {
        const auto* colours = reinterpret_cast<const uint8_t*>(header->bmiColors);
        pattern->dib.insert(pattern->dib.end(), colours, colours + table);
    }
    // Exactly the image's bytes; the checks above stopped playback when bits held fewer, and
    // anything past them is left out.
    pattern->dib.insert(pattern->dib.end(), bits.begin(), bits.begin() + DibImageBytes(h));
    o.pattern = std::move(pattern);
    o.brush = {BS_DIBPATTERNPT, 0, 0};
    return o;
}

void Playback::gradientFill(const std::vector<TRIVERTEX>& logical, std::span<const ULONG> mesh, ULONG mode) {
    if (mode > GRADIENT_FILL_TRIANGLE) return;
    // Triangles take three mesh indices, rectangles two.
    const size_t each = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    std::vector<TRIVERTEX> device = logical;
    for (TRIVERTEX& v : device) {
        const PointD p = toDevice(v.x, v.y);
        v.x = roundedCoordinate(p.x), v.y = roundedCoordinate(p.y);
    }
    // Each rectangle or triangle by the target area its box touches.
    for (size_t m = 0; m + each <= mesh.size(); m += each) {
        // Only whole groups count: seven indices in triangle mode make two triangles, because
        // GradientFill is given mesh.size() / each; the box starts inverted so the first vertex
        // sets all four sides.
        RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (size_t k = 0; k < each; ++k) {
            // One index past the vertices ends the call before anything is drawn, though the
            // budget for earlier groups is already spent.
            if (mesh[m + k] >= device.size()) return;  // the system refuses the call
            const TRIVERTEX& v = device[mesh[m + k]];
            box = {std::min(box.left, v.x), std::min(box.top, v.y), std::max(box.right, v.x), std::max(box.bottom, v.y)};
        }
        spend(budget_.blit(box));
    }
    apply();
    GradientFill(dc_, device.data(), ULONG(device.size()), mesh.data(), ULONG(mesh.size() / each), mode);
    release();
}

namespace {

// Corners in either order give left <= right and top <= bottom: (10, 5, 2, 8) gives {2, 5, 10, 8}.
RECT orderedRect(LONG x0, LONG y0, LONG x1, LONG y1) {
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace

void Playback::bitmapBlit(BlitKind kind, const BitmapBlit& b) {
    switch (kind) {
    case BlitKind::Stretch: stretchDib(b); break;
    case BlitKind::ToDevice: setDibToDevice(b); break;
    case BlitKind::Alpha:
    case BlitKind::Transparent: sourceBlit(kind, b); break;
    case BlitKind::Mask:
    case BlitKind::Parallelogram: maskedBlit(kind, b); break;
    }
}

void Playback::sourceBlit(BlitKind kind, const BitmapBlit& b) {
    const auto header = recordBitmapInfo(b.source.info, b.source.bits, b.source.usage);
    if (!header) return;
    const PointD p = toDevice(b.x, b.y), q = toDevice(b.x + b.cx, b.y + b.cy);
    const LONG x0 = roundedCoordinate(p.x), y0 = roundedCoordinate(p.y);
    const LONG x1 = roundedCoordinate(q.x), y1 = roundedCoordinate(q.y);
    if (x0 == x1 || y0 == y1) return;
    const auto source = recordSurface(*header, b.source.bits);
    if (!source) return;
    // A mapping that turns the destination over turns the bitmap over with it.
    const bool across = x1 < x0, down = y1 < y0;
    mirrorSurface(*source, across, down);
    // Mirroring the surface moves the source rectangle too: width 100, xSrc 10 and cxSrc 30 give
    // 60; a result outside 32 bits skips the record.
    const int64_t xSrc = across ? int64_t{source->width()} - b.xSrc - b.cxSrc : b.xSrc;
    const int64_t ySrc = down ? int64_t{source->height()} - b.ySrc - b.cySrc : b.ySrc;
    if (xSrc < INT32_MIN || xSrc > INT32_MAX || ySrc < INT32_MIN || ySrc > INT32_MAX) return;
    // The ordered box gives the call positive extents, the mirrored surface having already taken
    // the flip.
    const RECT box = orderedRect(x0, y0, x1, y1);
    const int cx = box.right - box.left, cy = box.bottom - box.top;
    blit(box, [&] {
        if (kind == BlitKind::Alpha) {
            BLENDFUNCTION f{};
            // The record's operation holds the blend function's four bytes; for TransparentBlt its
            // low 24 bits are the colour left out.
            std::memcpy(&f, &b.operation, sizeof(f));
            AlphaBlend(dc_, box.left, box.top, cx, cy, source->dc(), int(xSrc), int(ySrc), b.cxSrc, b.cySrc, f);
        } else {
            TransparentBlt(dc_, box.left, box.top, cx, cy, source->dc(), int(xSrc), int(ySrc), b.cxSrc, b.cySrc,
                           b.operation & 0x00FFFFFF);
        }
    });
}

void Playback::maskedBlit(BlitKind kind, const BitmapBlit& b) {
    std::optional<BITMAPINFO> sourceInfo;
    // An empty info means no source (or, below, no mask); an info that fails its checks skips the
    // whole record.
    if (!b.source.info.empty() && !(sourceInfo = recordBitmapInfo(b.source.info, b.source.bits, b.source.usage)))
        return;
    std::optional<BITMAPINFO> maskInfo;
    if (!b.mask.info.empty() && !(maskInfo = recordBitmapInfo(b.mask.info, b.mask.bits, b.mask.usage))) return;
    if (maskInfo && maskInfo->bmiHeader.biBitCount != 1) return;
    const auto source = sourceInfo ? recordSurface(*sourceInfo, b.source.bits) : nullptr;
    const auto mask = maskInfo ? recordSurface(*maskInfo, b.mask.bits) : nullptr;
    const HDC sourceDc = source ? source->dc() : 0;
    // The mask is handed over as a bitmap, which this method deletes after the blit.
    const HBITMAP maskBitmap = mask ? mask->releaseBitmap() : 0;
    const bool parallelogram = kind == BlitKind::Parallelogram;
    const std::array<PointD, 3> logical =
        parallelogram ? b.corners : std::array<PointD, 3>{PointD{b.x, b.y}, {b.x + b.cx, b.y + b.cy}, {b.x, b.y + b.cy}};
    POINT corners[3];
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t k = 0; k < 3; ++k) {
        const PointD p = toDevice(logical[k].x, logical[k].y);
        corners[k] = {roundedCoordinate(p.x), roundedCoordinate(p.y)};
    }
    if (parallelogram) {
        // The fourth corner completes the parallelogram.
        const POINT fourth{corners[1].x + corners[2].x - corners[0].x, corners[1].y + corners[2].y - corners[0].y};
        // Corners (0,0), (10,0) and (0,5) give a fourth at (10,5), and the box spans all four.
        for (const POINT& c : {corners[0], corners[1], corners[2], fourth})
            box = {std::min(box.left, c.x), std::min(box.top, c.y), std::max(box.right, c.x), std::max(box.bottom, c.y)};
    } else {
        box = orderedRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    }
    if (box.left >= box.right || box.top >= box.bottom) return;
    blit(box, [&] {
        if (parallelogram)
            PlgBlt(dc_, corners, sourceDc, b.xSrc, b.ySrc, b.cxSrc, b.cySrc, maskBitmap, b.xMask, b.yMask);
        else
            MaskBlt(dc_, box.left, box.top, box.right - box.left, box.bottom - box.top, sourceDc, b.xSrc, b.ySrc,
                    maskBitmap, b.xMask, b.yMask, b.operation);
    });
    if (maskBitmap) DeleteObject(maskBitmap);
}

bool Playback::solidBrush() const {
    const LogicalObject& b = state_.brush;
    // True for anything but a brush, and for a brush with neither a pattern nor a hatch; patBlt
    // uses it to decide whether a blit is plain.
    return b.kind != LogicalObject::Kind::Brush || (!b.pattern && b.brush.lbStyle != BS_HATCHED);
}

void Playback::blit(const RECT& bounds, const std::function<void()>& drawBlit, bool clearAlpha, bool plain) {
    // Work is charged for the box and for clipping to it before anything is drawn, so a blit past
    // the budget ends playback undrawn.
    spend(budget_.blit(bounds, plain) + clippedWork(orderedRect(bounds.left, bounds.top, bounds.right, bounds.bottom)));
    apply();
    DrawClippedBlit(dc_, bounds, drawBlit, clearAlpha);
    release();
}

std::optional<Playback::ReadyDib> Playback::readyDib(const RecordDib& source, std::vector<uint8_t>& storage) {
    DWORD rle = BI_RGB;
    const auto header = checkedInfo(source.info, source.usage, selectedPalette(), &rle);
    if (!header) return std::nullopt;
    // The caller's storage may end up holding the bits the result points to, so it must outlive
    // the result.
    ReadyDib dib{*header, source.bits, rle != BI_RGB, {}};
    const BITMAPINFOHEADER& h = header->bmiHeader;
    if (dib.runLength) {
        spend(budget_.bitmap(double(h.biWidth) * double(h.biHeight)));
        // Run-length codes are decoded into plain rows in storage, with described filled so that
        // blitDescribed can read it as a one-bit-per-pixel mask.
        storage = decodedRows(source.bits, h, rle, &dib.described);
        dib.bits = storage;
    } else if (oddBitfields(*header)) {
        spend(budget_.bitmap(double(h.biWidth) * std::fabs(double(h.biHeight))));
        // Bitfields in an unusual layout are rewritten as plain ones; a failure skips the record.
        if (!plainBitfields(dib.info, dib.bits, storage)) return std::nullopt;
    }
    return dib;
}

void Playback::stretchDib(const BitmapBlit& b) {
    if (b.source.info.empty()) {  // a blit of the brush alone
        patBlt(b.x, b.y, b.cx, b.cy, b.operation);
        return;
    }
    std::vector<uint8_t> storage;
    const auto dib = readyDib(b.source, storage);
    if (!dib) return;
    if (DibImageBytes(dib->info.bmiHeader) > int64_t(dib->bits.size())) stopPlayback("bitmap bits end early");
    const PointD p = toDevice(b.x, b.y), q = toDevice(b.x + b.cx, b.y + b.cy);
    const LONG x0 = roundedCoordinate(p.x), y0 = roundedCoordinate(p.y);
    const LONG x1 = roundedCoordinate(q.x), y1 = roundedCoordinate(q.y);
    if (x0 == x1 || y0 == y1) return;
    // Halftoning is charged only when the device size differs from the source's: a 100-pixel
    // source into 100 pixels is not charged.
    if (state_.stretchMode == HALFTONE && (std::abs(int64_t{x1} - x0) != b.cxSrc || std::abs(int64_t{y1} - y0) != b.cySrc))
        spend(budget_.halftoned({x0, y0, x1, y1}));
    blitDescribed(*dib, {x0, y0, x1, y1}, b, b.operation == SRCCOPY, [&] {
        StretchDIBits(dc_, x0, y0, x1 - x0, y1 - y0, b.xSrc, b.ySrc, b.cxSrc, b.cySrc, dib->bits.data(), &dib->info,
                      DIB_RGB_COLORS, b.operation);
    });
}

void Playback::setDibToDevice(const BitmapBlit& b) {
    if (b.cxSrc <= 0 || b.cySrc <= 0) return;
    std::vector<uint8_t> storage;
    const auto dib = readyDib(b.source, storage);
    if (!dib) return;
    const BITMAPINFOHEADER& h = dib->info.bmiHeader;
    const int64_t rows = std::llabs(int64_t{h.biHeight});
    // The record holds only its band of scans; run-length codes describe the whole bitmap
    // from its bottom row, whatever band the record names, as the system draws them.
    const int64_t start = dib->runLength ? 0 : b.startScan;
    // Without run-length codes, the band is the named scans that lie in the bitmap: 100 rows,
    // start 90 and 20 scans give 10.
    const int64_t band = dib->runLength ? rows : std::min<int64_t>(b.scans, rows - start);
    if (band <= 0) return;
    // A header of the band's height serves only to measure the bytes the record must hold.
    BITMAPINFOHEADER given = h;
    given.biHeight = LONG(band);
    if (DibImageBytes(given) > int64_t(dib->bits.size())) stopPlayback("bitmap bits end early");
    // Only the destination point is mapped: the bits land one to a device pixel, as the
    // call draws on the device, whatever the picture's scale.
    const PointD p = toDevice(b.x, b.y);
    const LONG x = roundedCoordinate(p.x), y = roundedCoordinate(p.y);
    // The far corner is clamped to 32 bits so that a large source extent cannot wrap.
    const auto far = [](LONG at, int32_t size) { return LONG(std::clamp<int64_t>(int64_t{at} + size, INT32_MIN, INT32_MAX)); };
    blitDescribed(*dib, {x, y, far(x, b.cxSrc), far(y, b.cySrc)}, b, true, [&] {
        SetDIBitsToDevice(dc_, x, y, DWORD(b.cxSrc), DWORD(b.cySrc), b.xSrc, b.ySrc, UINT(start), UINT(band),
                          dib->bits.data(), &dib->info, DIB_RGB_COLORS);
    });
}

// Draws through blit; when a run-length bitmap left a described map, it limits the drawing to the
// device pixels that map marks.
void Playback::blitDescribed(const ReadyDib& dib, const RECT& corners, const BitmapBlit& b, bool plain,
                             const std::function<void()>& draw) {
    const RECT box = orderedRect(corners.left, corners.top, corners.right, corners.bottom);
    const bool clearAlpha = dib.info.bmiHeader.biBitCount == 32;  // only a 32-bpp source brings alpha of its own
    if (dib.described.empty()) {
        blit(box, draw, clearAlpha, plain);
        return;
    }
    // The mask is built only over the part of the box inside visible_; when none of the box is
    // inside, nothing is drawn.
    const RECT within{std::max(box.left, visible_.left), std::max(box.top, visible_.top),
                      std::min(box.right, visible_.right), std::min(box.bottom, visible_.bottom)};
    if (within.left >= within.right || within.top >= within.bottom) return;
    // The mask stretched as the bits are, each device pixel taking the one source pixel it shows.
    spend(budget_.blit(within));
    DibSurface scratch(within.right - within.left, within.bottom - within.top, 8);
    if (!scratch.valid()) return;
    BITMAPINFO mask{};
    // The map as a one-bit bitmap of the source's size and orientation, with entry 0 all zero and
    // entry 1 white.
    mask.bmiHeader = {sizeof(BITMAPINFOHEADER), dib.info.bmiHeader.biWidth, dib.info.bmiHeader.biHeight, 1, 1, BI_RGB,
                      0, 0, 0, 0, 0};
    mask.bmiColors[1] = {255, 255, 255, 0};
    SetStretchBltMode(scratch.dc(), COLORONCOLOR);
    // The map is stretched with the same source rectangle and with the destination corners shifted
    // by within's origin, so each scratch pixel lines up with the device pixel it masks.
    StretchDIBits(scratch.dc(), corners.left - within.left, corners.top - within.top, corners.right - corners.left,
                  corners.bottom - corners.top, b.xSrc, b.ySrc, b.cxSrc, b.cySrc, dib.described.data(), &mask,
                  DIB_RGB_COLORS, SRCCOPY);
    drawWithin(markedPixels(scratch, within.left, within.top), [&] { blit(box, draw, clearAlpha, plain); });
}

void Playback::patBlt(double x, double y, double cx, double cy, DWORD rop) {
    // The rectangle is mapped to the device as a whole, and the blit never clears alpha.
    const RECT r = deviceRect(*this, x, y, x + cx, y + cy);
    // Raster operations of the brush alone (or none) with a solid brush are a copy or an
    // inversion of one colour.
    const bool plain = solidBrush() && (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS ||
                                        rop == WHITENESS);
    blit(r, [&] { PatBlt(dc_, r.left, r.top, r.right - r.left, r.bottom - r.top, rop); }, false, plain);
}

}  // namespace picture::detail
