// A record's DIB made ready for the gdi layer (see record_dib.h).

#include "platform/picture/metafile/record_dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/picture/byte_reader.h"
#include "platform/picture/channel_masks.h"
#include "platform/picture/limits.h"
#include "platform/picture/metafile/playback_state.h"
#include "platform/picture/rle_codes.h"

namespace picture::detail {

using namespace gdi;

// Built once, on the first call, from the stock default palette. n is how many of the 20 requested
// entries GetPaletteEntries returned, so if that call fails and returns 0 the span is empty, and
// checkedInfo then maps every index to black.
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

std::optional<RecordTable> recordTable(BITMAPINFOHEADER header, UINT usage) {
    const uint32_t headerSize = header.biSize;
    // The copy's size is set to 40 and run-length compression to BI_RGB, so DibInfoBytes measures
    // the 40-byte header plus the table of a plain DIB of the same depth. The stored size is kept
    // in headerSize to place the table.
    header.biSize = sizeof(BITMAPINFOHEADER);
    if ((header.biCompression == BI_RLE8 && header.biBitCount == 8) ||
        (header.biCompression == BI_RLE4 && header.biBitCount == 4))
        header.biCompression = BI_RGB;
    const int64_t infoBytes = DibInfoBytes(header, DIB_RGB_COLORS);
    if (infoBytes <= 0) return std::nullopt;
    // colourBytes is the table alone, as RGBQUADs or masks.
    const int64_t colourBytes = infoBytes - int64_t{sizeof(BITMAPINFOHEADER)};
    // A palette index takes two bytes against an RGBQUAD's four, so the record's table is half as
    // long: 256 entries take 1024 bytes as colours but 512 as indices.
    const bool indices = header.biBitCount <= 8 && usage == DIB_PAL_COLORS;
    // A header of 52 bytes or more holds the masks itself, so the table is read from offset 40,
    // inside the header, rather than after biSize bytes.
    const bool masksInside = header.biCompression == BI_BITFIELDS && headerSize >= 52;
    return RecordTable{masksInside ? int64_t{sizeof(BITMAPINFOHEADER)} : int64_t{headerSize},
                       indices ? colourBytes / 2 : colourBytes, colourBytes, masksInside};
}

std::optional<BITMAPINFO> checkedInfo(std::span<const uint8_t> info, UINT usage, std::span<const COLORREF> palette,
                                      DWORD* rle) {
    // Short headers and out-of-range sizes stop playback, while kinds that gdi does not draw
    // return nullopt instead.
    if (info.size() < sizeof(BITMAPINFOHEADER)) stopPlayback("bitmap header ends early");
    BITMAPINFO out{};
    std::memcpy(&out.bmiHeader, info.data(), sizeof(BITMAPINFOHEADER));
    // recordTable needs the record's own header, with biSize and compression untouched, to place
    // the table.
    const BITMAPINFOHEADER stored = out.bmiHeader;
    const uint32_t headerSize = out.bmiHeader.biSize;
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > info.size())
        stopPlayback("bitmap header size out of range");
    out.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    const int64_t w = out.bmiHeader.biWidth, h = std::llabs(int64_t{out.bmiHeader.biHeight});
    // Width and height are 64-bit, so the product of two 32-bit values cannot overflow before it
    // is tested against pixelLimit. The height's sign, which marks top-down rows, is dropped for
    // this test.
    if (w < 1 || h < 1 || w * h > pixelLimit()) stopPlayback("bitmap size out of range");
    const DWORD compression = out.bmiHeader.biCompression;
    const bool runLength = (compression == BI_RLE8 && out.bmiHeader.biBitCount == 8) ||
                           (compression == BI_RLE4 && out.bmiHeader.biBitCount == 4);
    if (runLength) {
        // The codes are decoded bottom-up, so a negative height gives nothing. So does a caller
        // that passed no rle to receive the compression.
        if (!rle || out.bmiHeader.biHeight < 0) return std::nullopt;  // codes run from the bottom
        *rle = compression;
        out.bmiHeader.biCompression = BI_RGB;
        // The stored image size describes the codes, not the decoded rows that the header now
        // speaks for.
        out.bmiHeader.biSizeImage = 0;
    }
    const bool indexed = out.bmiHeader.biBitCount <= 8;
    if (indexed && usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return std::nullopt;
    const auto table = recordTable(stored, usage);
    if (!table) return std::nullopt;
    const int64_t tableBytes = table->colourBytes;
    const bool indices = indexed && usage == DIB_PAL_COLORS;
    const size_t tableAt = size_t(table->at);
    // bytes is the record's length of the table, already halved for indices, so this one test
    // bounds both the copy below and the index reads.
    if (table->at + table->bytes > int64_t(info.size())) stopPlayback("colour table ends early");
    if (!indices) {
        std::memcpy(out.bmiColors, info.data() + tableAt, size_t(tableBytes));
        return out;
    }
    // Each entry is a little-endian 16-bit index into palette, and tableBytes / 4 is the entry
    // count of the RGBQUAD table being written.
    for (int64_t k = 0; k < tableBytes / 4; ++k) {
        const size_t i = info[tableAt + 2 * size_t(k)] | size_t(info[tableAt + 2 * size_t(k) + 1]) << 8;
        // An index past the palette's end takes its first colour, and an empty palette gives
        // black.
        const COLORREF c = palette.empty() ? 0 : palette[i < palette.size() ? i : 0];
        // COLORREF keeps red in its low byte while RGBQUAD stores blue first, hence the
        // reordering.
        out.bmiColors[k] = {BYTE(GetBValue(c)), BYTE(GetGValue(c)), BYTE(GetRValue(c)), 0};
    }
    return out;
}

std::vector<uint8_t> decodedRows(std::span<const uint8_t> codes, const BITMAPINFOHEADER& h, DWORD rle,
                                 std::vector<uint8_t>* described) {
    // rows is taken from biHeight as it stands, because checkedInfo already refused negative
    // heights for run-length DIBs.
    const int64_t width = h.biWidth, rows = h.biHeight;
    // Rows pad to 4 bytes. For example, width 5 at 4 bpp gives (20 + 31) / 32 * 4 = 4 bytes a row,
    // and the 1-bpp mask of the same width is also 4 bytes.
    const size_t stride = size_t((width * h.biBitCount + 31) / 32 * 4), maskStride = size_t((width + 31) / 32 * 4);
    std::vector<uint8_t> out(stride * size_t(rows), 0);
    if (described) described->assign(maskStride * size_t(rows), 0);
    int64_t count = 0;  // pixels described, each once at most
    ByteReader r(codes, "metafile bitmap");
    const bool rle4 = rle == BI_RLE4;
    walkRleCodes(
        r, width, rows, rle4, true,
        [&](int64_t x, int64_t y, uint8_t index) {
            putIndex(out.data() + size_t(y) * stride, x, index, rle4);
            if (!described) return;
            uint8_t& bit = (*described)[size_t(y) * maskStride + size_t(x / 8)];
            // Mask bits run from the high bit, so x = 10 lands in byte 1 under 0x20.
            const uint8_t mask = uint8_t(0x80 >> (x % 8));
            // A pixel counts only when its bit was still clear, so codes that describe it twice
            // cannot make count reach width * rows early.
            count += !(bit & mask);
            bit |= mask;
        },
        [](const char* why) { stopPlayback(why); });
    // When every pixel is described the mask is left empty, which tells the caller that no mask is
    // needed.
    if (described && count == width * rows) described->clear();
    return out;
}

bool oddBitfields(const BITMAPINFO& info) {
    DWORD masks[3];
    std::memcpy(masks, info.bmiColors, sizeof(masks));
    // The masks are the first 12 bytes of bmiColors. Only 32-bpp rows are tested, and 0xFF0000,
    // 0xFF00, 0xFF is the layout that plain rows already have.
    return info.bmiHeader.biBitCount == 32 && info.bmiHeader.biCompression == BI_BITFIELDS &&
           (masks[0] != 0xFF0000 || masks[1] != 0xFF00 || masks[2] != 0xFF);
}

bool plainBitfields(BITMAPINFO& info, std::span<const uint8_t>& bits, std::vector<uint8_t>& storage) {
    DWORD masks[3];
    std::memcpy(masks, info.bmiColors, sizeof(masks));
    Channel channels[3];
    for (int c = 0; c < 3; ++c)
        if (!channels[c].set(masks[c])) return false;
    BITMAPINFOHEADER& h = info.bmiHeader;
    // As many rows as the bits hold: a band of scans is fewer than the header's.
    const size_t pixels = std::min(size_t(h.biWidth) * size_t(std::llabs(int64_t{h.biHeight})), bits.size() / 4);
    storage.resize(pixels * 4);
    // At 32 bpp rows carry no padding, so pixel k sits at byte 4k even across row boundaries.
    for (size_t k = 0; k < pixels; ++k) {
        uint32_t v;
        std::memcpy(&v, bits.data() + 4 * k, 4);
        // Each channel is brought to 8 bits by its Channel and packed as 0x00RRGGBB.
        const uint32_t plain = channels[0].to8(v) << 16 | channels[1].to8(v) << 8 | channels[2].to8(v);
        std::memcpy(storage.data() + 4 * k, &plain, 4);
    }
    h.biCompression = BI_RGB;
    // bits now views storage, which must outlive every later use of bits.
    bits = storage;
    return true;
}

std::unique_ptr<DibSurface> recordSurface(const BITMAPINFO& info, std::span<const uint8_t> bits) {
    auto surface = std::make_unique<DibSurface>(info);
    const int64_t bytes = DibImageBytes(info.bmiHeader);
    // Exactly DibImageBytes bytes are copied: extra record bytes are ignored, and fewer give
    // nullptr.
    if (!surface->valid() || bytes <= 0 || bytes > int64_t(bits.size())) return nullptr;
    std::memcpy(surface->bits(), bits.data(), size_t(bytes));
    return surface;
}

void mirrorSurface(DibSurface& surface, bool across, bool down) {
    const int width = surface.width(), height = surface.height(), bpp = surface.bitsPerPixel();
    const size_t stride = size_t(surface.stride());
    // Row y swaps with row height - 1 - y across the top half, and an odd middle row stays where
    // it is.
    if (down)
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(surface.row(y), surface.row(y) + stride, surface.row(height - 1 - y));
    if (!across) return;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = surface.row(y);
        if (bpp >= 8) {
            // Whole pixels of 1, 2, 3 or 4 bytes swap as units, working from both ends toward the
            // middle.
            const size_t bytes = size_t(bpp / 8);
            for (int a = 0, b = width - 1; a < b; ++a, --b)
                std::swap_ranges(row + a * bytes, row + (a + 1) * bytes, row + b * bytes);
            continue;
        }
        // 1 and 4 bpp: the first pixel in a byte's high bits
        const unsigned mask = (1u << bpp) - 1;
        // This gives pixel x's bit offset from the byte's low end. At 4 bpp, x = 0 has shift 4
        // (the high nibble) and x = 1 has shift 0; at 1 bpp, x = 3 has shift 4.
        const auto shift = [&](int x) { return 8 - bpp - x * bpp % 8; };
        const auto get = [&](int x) { return (row[x * bpp / 8] >> shift(x)) & mask; };
        const auto set = [&](int x, unsigned v) {
            uint8_t& byte = row[x * bpp / 8];
            byte = uint8_t((byte & ~(mask << shift(x))) | v << shift(x));
        };
        // The left value is held before set overwrites it, because pixels a and b may share a
        // byte.
        for (int a = 0, b = width - 1; a < b; ++a, --b) {
            const unsigned left = get(a);
            set(a, get(b));
            set(b, left);
        }
    }
}

}  // namespace picture::detail
