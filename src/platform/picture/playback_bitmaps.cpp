// Bitmap records: DIBs from the records drawn with raster operations, run-length coded
// DIBs among them, and pattern blits.

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/picture/byte_reader.h"
#include "platform/picture/limits.h"
#include "platform/picture/playback_state.h"
#include "platform/picture/playback_units.h"
#include "platform/picture/rle_codes.h"

namespace picture::detail {

using namespace gdi;

namespace {

// The record's BITMAPINFO in an aligned copy with a 40-byte header, after the checks the
// BMP loader makes; nullopt for a header of a kind gdi does not draw (core, JPEG, PNG).
// Run-length codes are kept in `rle` (BI_RLE8 or BI_RLE4) and the header says BI_RGB.
std::optional<BITMAPINFO> checkedInfo(std::span<const uint8_t> info, UINT usage, DWORD* rle = nullptr) {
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
    const int64_t infoBytes = DibInfoBytes(out.bmiHeader, usage);
    if (infoBytes <= 0) return std::nullopt;
    const int64_t tableBytes = infoBytes - int64_t{sizeof(BITMAPINFOHEADER)};
    // A larger header carries BI_BITFIELDS masks inside it.
    const bool masksInside = out.bmiHeader.biCompression == BI_BITFIELDS && headerSize >= 52;
    const size_t tableAt = masksInside ? sizeof(BITMAPINFOHEADER) : headerSize;
    if (int64_t(tableAt) + tableBytes > int64_t(info.size())) stopPlayback("colour table ends early");
    std::memcpy(out.bmiColors, info.data() + tableAt, size_t(tableBytes));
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
        [&](int64_t x, int64_t y, uint8_t index) {
            uint8_t* row = out.data() + size_t(y) * stride;
            if (!rle4) {
                row[x] = index;
            } else {
                uint8_t& b = row[x / 2];
                b = (x & 1) ? uint8_t((b & 0xF0) | index) : uint8_t((b & 0x0F) | (index << 4));
            }
        },
        [](const char* why) { stopPlayback(why); });
    return out;
}

}  // namespace

void Playback::blit(const RECT& bounds, const std::function<void()>& drawBlit, bool clearAlpha) {
    spend(budget_.blit(bounds));
    apply();
    DrawClippedBlit(dc_, bounds, drawBlit, clearAlpha);
    release();
}

void Playback::stretchDib(double x, double y, double cx, double cy, int32_t xSrc, int32_t ySrc,
                          int32_t cxSrc, int32_t cySrc, std::span<const uint8_t> info,
                          std::span<const uint8_t> bits, UINT usage, DWORD rop) {
    DWORD rle = BI_RGB;
    const auto header = checkedInfo(info, usage, &rle);
    if (!header) return;
    std::vector<uint8_t> decoded;
    if (rle != BI_RGB) {
        const BITMAPINFOHEADER& h = header->bmiHeader;
        spend(budget_.bitmap(double(h.biWidth) * double(h.biHeight)));
        decoded = decodedRows(bits, h, rle);
        bits = decoded;
    }
    if (DibImageBytes(header->bmiHeader) > int64_t(bits.size())) stopPlayback("bitmap bits end early");
    const PointD p = toDevice(x, y), q = toDevice(x + cx, y + cy);
    const LONG x0 = roundedCoordinate(p.x), y0 = roundedCoordinate(p.y);
    const LONG x1 = roundedCoordinate(q.x), y1 = roundedCoordinate(q.y);
    if (x0 == x1 || y0 == y1) return;
    blit({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)}, [&] {
        StretchDIBits(dc_, x0, y0, x1 - x0, y1 - y0, xSrc, ySrc, cxSrc, cySrc, bits.data(), &*header,
                      usage, rop);
    }, header->bmiHeader.biBitCount == 32);  // only a 32-bpp source brings alpha of its own
}

void Playback::setDibToDevice(double x, double y, int32_t cx, int32_t cy, int32_t xSrc, int32_t ySrc,
                              uint32_t startScan, uint32_t scans, std::span<const uint8_t> info,
                              std::span<const uint8_t> bits, UINT usage) {
    auto header = checkedInfo(info, usage);
    if (!header) return;
    BITMAPINFOHEADER& h = header->bmiHeader;
    const int64_t rows = std::llabs(int64_t{h.biHeight});
    if (scans == 0 || startScan >= rows) return;
    const int64_t band = std::min<int64_t>(scans, rows - startScan);
    // The record holds only the band: draw it as a bitmap of its own.
    h.biHeight = h.biHeight < 0 ? -LONG(band) : LONG(band);
    h.biSizeImage = 0;
    if (DibImageBytes(h) > int64_t(bits.size())) stopPlayback("bitmap bits end early");
    const int64_t bandY = int64_t{ySrc} - startScan;
    stretchDib(x, y, cx, cy, xSrc, int32_t(std::clamp<int64_t>(bandY, INT32_MIN, INT32_MAX)), cx, cy,
               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&*header), sizeof(BITMAPINFO)),
               bits, usage, SRCCOPY);
}

void Playback::patBlt(double x, double y, double cx, double cy, DWORD rop) {
    const RECT r = deviceRect(*this, x, y, x + cx, y + cy);
    blit(r, [&] { PatBlt(dc_, r.left, r.top, r.right - r.left, r.bottom - r.top, rop); }, false);
}

}  // namespace picture::detail
