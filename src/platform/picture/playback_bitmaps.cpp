// Bitmap records: DIBs from the records drawn with raster operations, run-length coded
// DIBs among them, and pattern blits.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/picture/byte_reader.h"
#include "platform/picture/channel_masks.h"
#include "platform/picture/limits.h"
#include "platform/picture/playback_state.h"
#include "platform/picture/playback_units.h"
#include "platform/picture/rle_codes.h"

namespace picture::detail {

using namespace gdi;

namespace {

// The colours of the default palette, through which palette indices name colours until a
// record selects a palette.
std::span<const COLORREF> defaultPalette() {
    static const std::vector<COLORREF> colours = [] {
        PALETTEENTRY entries[20];
        const UINT n = GetPaletteEntries(HPALETTE(GetStockObject(DEFAULT_PALETTE)), 0, 20, entries);
        std::vector<COLORREF> out;
        for (UINT k = 0; k < n; ++k) out.push_back(RGB(entries[k].peRed, entries[k].peGreen, entries[k].peBlue));
        return out;
    }();
    return colours;
}

// The record's BITMAPINFO in an aligned copy with a 40-byte header, after the checks the
// BMP loader makes; nullopt for a header of a kind gdi does not draw (core, JPEG, PNG).
// A table of palette indices (DIB_PAL_COLORS) becomes the colours `palette` gives them
// (an index past its end: its first), so the copy is always of DIB_RGB_COLORS.
// Run-length codes are kept in `rle` (BI_RLE8 or BI_RLE4) and the header says BI_RGB.
std::optional<BITMAPINFO> checkedInfo(std::span<const uint8_t> info, UINT usage, std::span<const COLORREF> palette,
                                      DWORD* rle = nullptr) {
    if (info.size() < sizeof(BITMAPINFOHEADER)) stopPlayback("bitmap header ends early");
    BITMAPINFO out{};
    std::memcpy(&out.bmiHeader, info.data(), sizeof(BITMAPINFOHEADER));
    const uint32_t headerSize = out.bmiHeader.biSize;
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > info.size())
        stopPlayback("bitmap header size out of range");
    out.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    const int64_t w = out.bmiHeader.biWidth, h = std::llabs(int64_t{out.bmiHeader.biHeight});
    if (w < 1 || h < 1 || w * h > pixelLimit()) stopPlayback("bitmap size out of range");
    const DWORD compression = out.bmiHeader.biCompression;
    const bool runLength = (compression == BI_RLE8 && out.bmiHeader.biBitCount == 8) ||
                           (compression == BI_RLE4 && out.bmiHeader.biBitCount == 4);
    if (runLength) {
        if (!rle || out.bmiHeader.biHeight < 0) return std::nullopt;  // codes run from the bottom
        *rle = compression;
        out.bmiHeader.biCompression = BI_RGB;
        out.bmiHeader.biSizeImage = 0;
    }
    const bool indexed = out.bmiHeader.biBitCount <= 8;
    if (indexed && usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return std::nullopt;
    const int64_t infoBytes = DibInfoBytes(out.bmiHeader, DIB_RGB_COLORS);
    if (infoBytes <= 0) return std::nullopt;
    const int64_t tableBytes = infoBytes - int64_t{sizeof(BITMAPINFOHEADER)};
    const bool indices = indexed && usage == DIB_PAL_COLORS;  // two bytes an entry
    const int64_t recordTableBytes = indices ? tableBytes / 2 : tableBytes;
    // A larger header carries BI_BITFIELDS masks inside it.
    const bool masksInside = out.bmiHeader.biCompression == BI_BITFIELDS && headerSize >= 52;
    const size_t tableAt = masksInside ? sizeof(BITMAPINFOHEADER) : headerSize;
    if (int64_t(tableAt) + recordTableBytes > int64_t(info.size())) stopPlayback("colour table ends early");
    if (!indices) {
        std::memcpy(out.bmiColors, info.data() + tableAt, size_t(tableBytes));
        return out;
    }
    for (int64_t k = 0; k < tableBytes / 4; ++k) {
        const size_t i = info[tableAt + 2 * size_t(k)] | size_t(info[tableAt + 2 * size_t(k) + 1]) << 8;
        const COLORREF c = palette.empty() ? 0 : palette[i < palette.size() ? i : 0];
        out.bmiColors[k] = {BYTE(GetBValue(c)), BYTE(GetGValue(c)), BYTE(GetRValue(c)), 0};
    }
    return out;
}

// The rows that run-length codes describe, bottom-up and padded as a DIB's rows; pixels
// the codes skip are index 0.
std::vector<uint8_t> decodedRows(std::span<const uint8_t> codes, const BITMAPINFOHEADER& h, DWORD rle) {
    const int64_t width = h.biWidth, rows = h.biHeight;
    const size_t stride = size_t((width * h.biBitCount + 31) / 32 * 4);
    std::vector<uint8_t> out(stride * size_t(rows), 0);
    ByteReader r(codes, "metafile bitmap");
    const bool rle4 = rle == BI_RLE4;
    walkRleCodes(
        r, width, rows, rle4, true,
        [&](int64_t x, int64_t y, uint8_t index) { putIndex(out.data() + size_t(y) * stride, x, index, rle4); },
        [](const char* why) { stopPlayback(why); });
    return out;
}

// gdi takes 32-bpp BI_BITFIELDS rows only with the masks of plain rows; others (blue
// high, say) are made plain here, 0x00RRGGBB. False for masks that are no channels.
bool plainBitfields(BITMAPINFOHEADER& h, const DWORD* masks, std::span<const uint8_t>& bits,
                    std::vector<uint8_t>& storage) {
    Channel channels[3];
    for (int c = 0; c < 3; ++c)
        if (!channels[c].set(masks[c])) return false;
    const size_t pixels = size_t(h.biWidth) * size_t(std::llabs(int64_t{h.biHeight}));
    storage.resize(pixels * 4);
    for (size_t k = 0; k < pixels; ++k) {
        uint32_t v;
        std::memcpy(&v, bits.data() + 4 * k, 4);
        const uint32_t plain = channels[0].to8(v) << 16 | channels[1].to8(v) << 8 | channels[2].to8(v);
        std::memcpy(storage.data() + 4 * k, &plain, 4);
    }
    h.biCompression = BI_RGB;
    bits = storage;
    return true;
}

// A bitmap of a record selected into a memory DC, for the blits that take their source
// from a DC; and a 1-bpp mask as a bitmap of its own.
class RecordBitmap {
public:
    RecordBitmap(const BITMAPINFO& info, std::span<const uint8_t> bits) {
        void* pixels = nullptr;
        bitmap_ = CreateDIBSection(0, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (!bitmap_ || !pixels) return;
        const int64_t bytes = DibImageBytes(info.bmiHeader);
        if (bytes <= 0 || bytes > int64_t(bits.size())) return;
        std::memcpy(pixels, bits.data(), size_t(bytes));
        dc_ = CreateCompatibleDC(0);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~RecordBitmap() {
        if (dc_) {
            SelectObject(dc_, old_);
            DeleteDC(dc_);
        }
        if (bitmap_) DeleteObject(bitmap_);
    }
    RecordBitmap(const RecordBitmap&) = delete;
    RecordBitmap& operator=(const RecordBitmap&) = delete;
    HDC dc() const { return dc_; }
    // The bitmap alone, for use as a mask: deselected from its DC.
    HBITMAP release() {
        if (dc_) {
            SelectObject(dc_, old_);
            DeleteDC(dc_);
            dc_ = 0;
        }
        return bitmap_;
    }

private:
    HBITMAP bitmap_ = 0;
    HDC dc_ = 0;
    HGDIOBJ old_ = 0;
};

}  // namespace

std::span<const COLORREF> Playback::palette() const {
    return state_.palette ? std::span<const COLORREF>(*state_.palette) : defaultPalette();
}

LogicalObject Playback::palette(std::span<const uint8_t> entries, uint32_t count) {
    LogicalObject o;
    o.kind = LogicalObject::Kind::Other;
    auto colours = std::make_shared<std::vector<COLORREF>>();
    for (uint32_t k = 0; k < count && 4 * size_t(k) + 3 < entries.size(); ++k)
        colours->push_back(RGB(entries[4 * k], entries[4 * k + 1], entries[4 * k + 2]));  // red, green, blue, flags
    o.palette = std::move(colours);
    return o;
}

void Playback::selectPalette(const LogicalObject* chosen) {
    if (!chosen) state_.palette = nullptr;
    else if (chosen->palette) state_.palette = chosen->palette;
}

std::optional<BITMAPINFO> Playback::recordBitmapInfo(std::span<const uint8_t> info, std::span<const uint8_t> bits,
                                                     UINT usage) {
    const auto header = checkedInfo(info, usage, palette());
    if (!header) return std::nullopt;
    if (DibImageBytes(header->bmiHeader) > int64_t(bits.size())) stopPlayback("bitmap bits end early");
    spend(budget_.bitmap(double(header->bmiHeader.biWidth) * std::fabs(double(header->bmiHeader.biHeight))));
    return header;
}

LogicalObject Playback::patternBrush(std::span<const uint8_t> info, std::span<const uint8_t> bits, UINT usage,
                                     bool monochrome) {
    LogicalObject o;
    o.kind = LogicalObject::Kind::Brush;
    o.brush = {BS_NULL, 0, 0};  // a bitmap gdi does not draw fills nothing
    // Monochrome patterns take the DC's colours: their table names none.
    BITMAPINFO mono{};
    if (monochrome) {
        if (info.size() < sizeof(BITMAPINFOHEADER)) stopPlayback("bitmap header ends early");
        std::memcpy(&mono.bmiHeader, info.data(), sizeof(BITMAPINFOHEADER));
        if (mono.bmiHeader.biBitCount != 1) monochrome = false;
    }
    std::optional<BITMAPINFO> header;
    if (monochrome) {
        mono.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        mono.bmiHeader.biClrUsed = 0;
        const int64_t w = mono.bmiHeader.biWidth, h = std::llabs(int64_t{mono.bmiHeader.biHeight});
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
    const int64_t table = monochrome ? 4 : DibInfoBytes(h, DIB_RGB_COLORS) - int64_t{sizeof(BITMAPINFOHEADER)};
    auto pattern = std::make_shared<PatternBitmap>();
    pattern->monochrome = monochrome;
    const auto* head = reinterpret_cast<const uint8_t*>(&h);
    pattern->dib.assign(head, head + sizeof(BITMAPINFOHEADER));
    if (monochrome) {
        pattern->dib.insert(pattern->dib.end(), {0, 0, 1, 0});
    } else {
        const auto* colours = reinterpret_cast<const uint8_t*>(header->bmiColors);
        pattern->dib.insert(pattern->dib.end(), colours, colours + table);
    }
    pattern->dib.insert(pattern->dib.end(), bits.begin(), bits.begin() + DibImageBytes(h));
    o.pattern = std::move(pattern);
    o.brush = {BS_DIBPATTERNPT, 0, 0};
    return o;
}

void Playback::gradientFill(const std::vector<TRIVERTEX>& logical, std::span<const ULONG> mesh, ULONG mode) {
    if (mode > GRADIENT_FILL_TRIANGLE) return;
    const size_t each = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    std::vector<TRIVERTEX> device = logical;
    for (TRIVERTEX& v : device) {
        const PointD p = toDevice(v.x, v.y);
        v.x = roundedCoordinate(p.x), v.y = roundedCoordinate(p.y);
    }
    // Each rectangle or triangle by the target area its box touches.
    for (size_t m = 0; m + each <= mesh.size(); m += each) {
        RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (size_t k = 0; k < each; ++k) {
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
    RecordBitmap source(*header, b.source.bits);
    if (!source.dc()) return;
    blit(orderedRect(x0, y0, x1, y1), [&] {
        if (kind == BlitKind::Alpha) {
            BLENDFUNCTION f{};
            std::memcpy(&f, &b.operation, sizeof(f));
            AlphaBlend(dc_, x0, y0, x1 - x0, y1 - y0, source.dc(), b.xSrc, b.ySrc, b.cxSrc, b.cySrc, f);
        } else {
            TransparentBlt(dc_, x0, y0, x1 - x0, y1 - y0, source.dc(), b.xSrc, b.ySrc, b.cxSrc, b.cySrc,
                           b.operation & 0x00FFFFFF);
        }
    });
}

void Playback::maskedBlit(BlitKind kind, const BitmapBlit& b) {
    std::optional<BITMAPINFO> sourceInfo;
    if (!b.source.info.empty() && !(sourceInfo = recordBitmapInfo(b.source.info, b.source.bits, b.source.usage)))
        return;
    std::optional<BITMAPINFO> maskInfo;
    if (!b.mask.info.empty() && !(maskInfo = recordBitmapInfo(b.mask.info, b.mask.bits, b.mask.usage))) return;
    if (maskInfo && maskInfo->bmiHeader.biBitCount != 1) return;
    std::optional<RecordBitmap> source, mask;
    if (sourceInfo) source.emplace(*sourceInfo, b.source.bits);
    if (maskInfo) mask.emplace(*maskInfo, b.mask.bits);
    const HDC sourceDc = source ? source->dc() : 0;
    const HBITMAP maskBitmap = mask ? mask->release() : 0;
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

void Playback::blit(const RECT& bounds, const std::function<void()>& drawBlit, bool clearAlpha) {
    spend(budget_.blit(bounds));
    apply();
    DrawClippedBlit(dc_, bounds, drawBlit, clearAlpha);
    release();
}

void Playback::stretchDib(const BitmapBlit& b) {
    if (b.source.info.empty()) {  // a blit of the brush alone
        patBlt(b.x, b.y, b.cx, b.cy, b.operation);
        return;
    }
    const PointD p = toDevice(b.x, b.y), q = toDevice(b.x + b.cx, b.y + b.cy);
    drawDib({roundedCoordinate(p.x), roundedCoordinate(p.y), roundedCoordinate(q.x), roundedCoordinate(q.y)}, b);
}

void Playback::drawDib(const RECT& corners, const BitmapBlit& b) {
    std::span<const uint8_t> bits = b.source.bits;
    DWORD rle = BI_RGB;
    auto header = checkedInfo(b.source.info, b.source.usage, palette(), &rle);
    if (!header) return;
    std::vector<uint8_t> decoded;
    if (rle != BI_RGB) {
        const BITMAPINFOHEADER& h = header->bmiHeader;
        spend(budget_.bitmap(double(h.biWidth) * double(h.biHeight)));
        decoded = decodedRows(bits, h, rle);
        bits = decoded;
    }
    if (DibImageBytes(header->bmiHeader) > int64_t(bits.size())) stopPlayback("bitmap bits end early");
    std::vector<uint8_t> plain;
    DWORD masks[3];
    std::memcpy(masks, header->bmiColors, sizeof(masks));
    if (header->bmiHeader.biBitCount == 32 && header->bmiHeader.biCompression == BI_BITFIELDS &&
        (masks[0] != 0xFF0000 || masks[1] != 0xFF00 || masks[2] != 0xFF)) {
        spend(budget_.bitmap(double(header->bmiHeader.biWidth) * std::fabs(double(header->bmiHeader.biHeight))));
        if (!plainBitfields(header->bmiHeader, masks, bits, plain)) return;
    }
    const auto [x0, y0, x1, y1] = corners;
    if (x0 == x1 || y0 == y1) return;
    blit(orderedRect(x0, y0, x1, y1), [&] {
        StretchDIBits(dc_, x0, y0, x1 - x0, y1 - y0, b.xSrc, b.ySrc, b.cxSrc, b.cySrc, bits.data(), &*header,
                      DIB_RGB_COLORS, b.operation);
    }, header->bmiHeader.biBitCount == 32);  // only a 32-bpp source brings alpha of its own
}

void Playback::setDibToDevice(const BitmapBlit& b) {
    if (b.cxSrc <= 0 || b.cySrc <= 0) return;
    auto header = checkedInfo(b.source.info, b.source.usage, palette());
    if (!header) return;
    BITMAPINFOHEADER& h = header->bmiHeader;
    const int64_t rows = std::llabs(int64_t{h.biHeight});
    if (b.scans == 0 || b.startScan >= rows) return;
    const int64_t band = std::min<int64_t>(b.scans, rows - b.startScan);
    // The record holds only the band: draw it as a bitmap of its own.
    h.biHeight = h.biHeight < 0 ? -LONG(band) : LONG(band);
    h.biSizeImage = 0;
    if (DibImageBytes(h) > int64_t(b.source.bits.size())) stopPlayback("bitmap bits end early");
    BitmapBlit inBand = b;
    inBand.source = {{reinterpret_cast<const uint8_t*>(&*header), sizeof(BITMAPINFO)}, b.source.bits, DIB_RGB_COLORS};
    inBand.ySrc = int32_t(std::clamp<int64_t>(int64_t{b.ySrc} - b.startScan, INT32_MIN, INT32_MAX));
    inBand.operation = SRCCOPY;
    // Only the destination point is mapped: the bits land one to a device pixel, as the
    // call draws on the device, whatever the picture's scale.
    const PointD p = toDevice(b.x, b.y);
    const LONG x = roundedCoordinate(p.x), y = roundedCoordinate(p.y);
    const auto far = [](LONG at, int32_t size) { return LONG(std::clamp<int64_t>(int64_t{at} + size, INT32_MIN, INT32_MAX)); };
    drawDib({x, y, far(x, b.cxSrc), far(y, b.cySrc)}, inBand);
}

void Playback::patBlt(double x, double y, double cx, double cy, DWORD rop) {
    const RECT r = deviceRect(*this, x, y, x + cx, y + cy);
    blit(r, [&] { PatBlt(dc_, r.left, r.top, r.right - r.left, r.bottom - r.top, rop); }, false);
}

}  // namespace picture::detail
