// Metafiles whose drawing once cost far more than their size (see costly_metafiles.h).

#include "platform/picture/metafile/costly_metafiles.h"

#include <random>
#include <string>

#include "platform/picture/byte_writer.h"
#include "platform/picture/metafile/metafile_builder.h"
#include "platform/picture/metafile/record_types.h"

namespace picture::testing {

namespace {

using detail::put16;
using detail::put32;

using namespace detail::emf;

constexpr size_t kEndBytes = 20;

// Points of `each` bytes that still fit in one record of `fixed` bytes besides them.
size_t pointsThatFit(const EmfBuilder& b, size_t bytes, size_t fixed, size_t each) {
    // `used` is what the builder holds plus the record's fixed part; a budget already spent gives
    // 0. With 100 bytes built, 28 fixed, a budget of 1000 and 8 per point: (1000 - 128) / 8 = 109
    // points.
    const size_t used = b.size() + fixed;
    return used < bytes ? (bytes - used) / each : 0;
}

// Style 0x10000 is the geometric bit the player tests with kPsGeometric, and brush style 0 is
// solid. The pen goes into slot 1 and is selected at once.
void geometricPen(EmfBuilder& b, int32_t width) {
    // index, bitmap offset and size, bits offset and size, style, width, brush style,
    // colour, hatch
    b.record(kExtCreatePen, {1, 0, 0, 0, 0, 0x10000, width, 0, 0xFF0000, 0});
    b.record(kSelectObject, {1});
}

// StretchDIBits of a bottom-up DIB onto the whole picture.
void stretchDib(EmfBuilder& b, int side, int width, int height, int bpp, const std::vector<uint32_t>& colours,
                const std::vector<uint8_t>& bits) {
    std::vector<uint8_t> info;
    // These fields form a 40-byte BITMAPINFOHEADER: size, width, height, one plane, bit count, no
    // compression, the image size, two zero resolutions, the colours used and zero important
    // colours.
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)}) put32(info, v);
    put16(info, 1), put16(info, uint32_t(bpp));
    for (uint32_t v : {0u, uint32_t(bits.size()), 0u, 0u, uint32_t(colours.size()), 0u}) put32(info, v);
    for (uint32_t c : colours) put32(info, c);
    // The trailing data is the header and colour table with the bits right after them, so the
    // bits' offset is the info's offset plus its size.
    std::vector<uint8_t> trailing = info;
    trailing.insert(trailing.end(), bits.begin(), bits.end());
    // The record's fixed part is type and size plus 18 fields, 8 + 72 = 80 bytes, so the trailing
    // data starts at 80. The fields line up with kEmfStretchDiBits: field 10 is at byte 48, and
    // the usage and operation are at 64 and 68.
    const int32_t infoAt = 80, bitsAt = infoAt + int32_t(info.size());
    // bounds, destination, source, offsets and sizes, usage, rop, destination size
    const int32_t fields[] = {0, 0, 0, 0, 0, 0, 0, 0, width, height, infoAt, int32_t(info.size()), bitsAt,
                              int32_t(bits.size()), 0, 0x00CC0020, side, side};
    b.record(kStretchDiBits, fields, trailing);
}

// Repeats `add` while one more of `each` bytes fits.
template <class Builder, class Add>
std::vector<uint8_t> repeated(Builder b, size_t bytes, size_t each, Add add) {
    while (b.size() + each <= bytes) add(b);
    // `b` is the caller's prepared builder taken by value, so each call starts from a copy of it.
    // Each `add` must write at most `each` bytes for the total to stay within `bytes`.
    return b.bytes();
}

}  // namespace

std::vector<uint8_t> farBezierEmf(int side, size_t bytes) {
    EmfBuilder b(side, side);
    // The fixed seed makes every call produce the same bytes; `near` moves a coordinate by up to
    // 700 either way.
    std::mt19937 random(5);
    const auto near = [&](int c) { return c + std::uniform_int_distribution<int>(-700, 700)(random); };
    // PolyBezier needs 1 + 3k points, so the number that fits is rounded down to that form: 101
    // points give 1 + 100 / 3 * 3 = 100.
    const size_t n = 1 + (pointsThatFit(b, bytes, 28, 4) - 1) / 3 * 3;  // 1 + 3k points
    std::vector<int32_t> f = {0, 0, 0, 0, int32_t(n)};
    for (size_t i = 0; i < n; ++i) {
        const int x = near(random() % 2 ? 32000 : -32000), y = near(random() % 2 ? 32000 : -32000);
        // A 16-bit point packs x into the low half and y into the high half of one 32-bit field;
        // the coordinates stay within the int16 range.
        f.push_back(int32_t(uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16)));
    }
    b.record(kPolyBezier16, f);
    return b.bytes();
}

std::vector<uint8_t> zigzagPolygonEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 2);
    emfSolidFill(b, 0x0000FF);
    const size_t n = pointsThatFit(b, bytes, 28, 8);
    std::vector<int32_t> f = {0, 0, 0, 0, int32_t(n)};
    // x steps evenly across the picture while y alternates between the bottom (side) and the top
    // (0).
    for (size_t i = 0; i < n; ++i) f.push_back(int32_t(i * size_t(side) / n)), f.push_back(i % 2 ? 0 : side);
    b.record(kPolygon, f);
    return b.bytes();
}

std::vector<uint8_t> wholeRectanglesEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 2);
    emfSolidFill(b, 0x0000FF);
    // A Rectangle record is 24 bytes: type, size and four coordinates.
    return repeated(b, bytes, 24, [&](EmfBuilder& e) { emfRectangle(e, 0, 0, side, side); });
}

std::vector<uint8_t> hatchedRectanglesEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 2);
    // Slot 1, style 2 (BS_HATCHED), the colour, then the hatch.
    b.record(kCreateBrushIndirect, {1, 2, 0x0000FF, 5});  // HS_DIAGCROSS
    b.record(kSelectObject, {1});
    // The stock flag with stock object 8, as the player strips it.
    b.record(kSelectObject, {int32_t(0x80000008u)});  // the null pen
    return repeated(b, bytes, 24, [&](EmfBuilder& e) { emfRectangle(e, 0, 0, side, side); });
}

std::vector<uint8_t> wholeRectanglesWmf(int side, size_t bytes) {
    WmfBuilder b(0, 0, int16_t(side), int16_t(side), 96, 2);
    wmfSolidFill(b, 0x0000FF);
    // A WMF Rectangle is 14 bytes: the 6-byte size and function, and four 16-bit coordinates.
    return repeated(b, bytes, 14, [&](WmfBuilder& w) { wmfRectangle(w, 0, 0, side, side); });
}

std::vector<uint8_t> hugeEllipsesEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 2);
    emfSolidFill(b, 0x00FF00);
    return repeated(b, bytes, 24, [](EmfBuilder& e) { e.record(kEllipse, {-30000000, -30000000, 30000000, 30000000}); });
}

std::vector<uint8_t> hugeArcsEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 2);
    b.record(kCreateBrushIndirect, {1, 0, 0x00C0FF, 0});
    b.record(kSelectObject, {1});
    int i = 0;
    // 56 bytes is the larger Chord or Pie record, 8 + 48; an Ellipse writes only 24.
    return repeated(b, bytes, 56, [&](EmfBuilder& e) {
        // Each edge crosses the picture somewhere else; the arcs run nearly all the way round.
        const int32_t r = 1000000 + i * 7919 % 100000, cx = side - r + i * 37 % side, cy = side / 2;
        const int32_t box[] = {cx - r, cy - r, cx + r, cy + r};
        // The records cycle: ellipse, chord, pie. The chord and pie take bounds, the box, and the
        // start and end points just left of the centre.
        if (i % 3 == 0) e.record(kEllipse, {box[0], box[1], box[2], box[3]});
        else e.record(i % 3 == 1 ? kChord : kPie, {0, 0, -1, -1, box[0], box[1], box[2], box[3], cx - 1, cy + 1, cx - 1, cy - 1});
        ++i;
    });
}

std::vector<uint8_t> widePenLinesEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 2);
    geometricPen(b, 1000000);
    b.record(kMoveToEx, {0, 0});
    int i = 0;
    return repeated(b, bytes, 16, [&](EmfBuilder& e) {
        // Each 16-byte LineTo jumps between the left and right edges while y steps by 37 modulo
        // side.
        e.record(kLineTo, {i % 2 ? 0 : side, i * 37 % side});
        ++i;
    });
}

std::vector<uint8_t> shortWidePenLinesEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 2);
    geometricPen(b, 1000);
    b.record(kMoveToEx, {side / 2, side / 2});
    int i = 0;
    return repeated(b, bytes, 16, [&](EmfBuilder& e) {
        // Each segment is one unit long, alternating between the centre and the point one unit to
        // its right.
        e.record(kLineTo, {side / 2 + i % 2, side / 2});
        ++i;
    });
}

std::vector<uint8_t> stripClipWmf(int side, size_t bytes) {
    WmfBuilder b(0, 0, int16_t(side), int16_t(side), 96, 2);
    constexpr int kStrips = 300;
    for (int k = 0; k < kStrips; ++k) {
        // The product is taken in 64 bits so k * side cannot overflow; each excluded strip is one
        // unit wide.
        const int at = int(int64_t{k} * side / kStrips) + 1;
        wmfExcludeClipRect(b, at, 0, at + 1, side);
    }
    wmfSolidFill(b, 0x0000FF);
    return repeated(b, bytes, 14, [&](WmfBuilder& w) { wmfRectangle(w, 0, 0, side, side); });
}

std::vector<uint8_t> objectFloodWmf(int side, size_t bytes) {
    WmfBuilder b(0, 0, int16_t(side), int16_t(side), 96, 65535);
    // Solid brushes until the table is full: each takes the lowest free slot.
    return repeated(b, bytes, 14, [](WmfBuilder& w) { w.record(detail::wmf::kCreateBrushIndirect, {0, 0xFF, 0, 0}); });
}

std::vector<uint8_t> objectFloodEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 65535);
    uint32_t i = 0;
    return repeated(b, bytes, 24, [&](EmfBuilder& e) {
        // The slots stay within 1 to 65534. 7919 shares no factor with 65534, so the first 65534
        // brushes each land in a different slot.
        e.record(kCreateBrushIndirect, {int32_t(1 + (i * 7919) % 65534), 0, 0x00FF00, 0});
        ++i;
    });
}

std::vector<uint8_t> widePenPolylineEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 2);
    geometricPen(b, 3);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coord(0, side);
    const size_t n = pointsThatFit(b, bytes, 28, 8);
    std::vector<int32_t> f = {0, 0, 0, 0, int32_t(n)};
    // The point count is fixed before the points are drawn at random within the picture, eight
    // bytes each.
    for (size_t i = 0; i < n; ++i) f.push_back(coord(random)), f.push_back(coord(random));
    b.record(kPolyline, f);
    return b.bytes();
}

std::vector<uint8_t> hugeFontTextEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 2);
    emfFont(b, -4000);
    b.record(kSetBkMode, {2});  // OPAQUE
    return repeated(b, bytes, 84, [](EmfBuilder& e) { emfText(e, 0, 0, u"WM"); });
}

std::vector<uint8_t> lackingCharactersTextEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 2);
    emfFont(b, -3000, 330);
    std::u16string s;
    // 64 characters, U+0C00 to U+0C3F.
    for (char16_t c = u'\u0C00'; c < u'\u0C40'; ++c) s.push_back(c);
    // Each record is 8 + 68 bytes plus 6 per character: two bytes for the character and four for
    // its advance.
    return repeated(b, bytes, 8 + 68 + 6 * s.size(), [&](EmfBuilder& e) { emfText(e, 0, 900, s, 40); });
}

std::vector<uint8_t> turnedFontsTextEmf(int side, size_t bytes) {
    EmfBuilder b(side, side, 2);
    const std::u16string s = u"Quillmer";
    int i = 0;
    return repeated(b, bytes, 8 + 96 + 12 + 8 + 68 + 6 * s.size(), [&](EmfBuilder& e) {
        // Heights run from 40 to 439 and angles from 0 to 3599 in tenths of a degree; the advance
        // runs from 9 to 58.
        emfFont(e, -(40 + i * 7 % 400), i * 37 % 3600);
        emfText(e, side / 2, side / 2, s, 9 + i % 50);
        ++i;
    });
}

// Lines of 10,000 characters in a font of this height, each `make` record group (of
// `each` bytes) a line 50 units below the one before.
template <class Make>
std::vector<uint8_t> longLinesEmf(int side, size_t bytes, int32_t height, size_t each, Make make) {
    EmfBuilder b(side, side, 2);
    emfFont(b, height);
    std::u16string s;
    // The line cycles through A to Z.
    for (int i = 0; i < 10000; ++i) s.push_back(char16_t(u'A' + i % 26));
    int y = 0;
    // Each group is budgeted at `each` plus two bytes per character.
    return repeated(b, bytes, each + 2 * s.size(), [&](EmfBuilder& e) {
        make(e, s, y);
        // Lines step down 50 units and wrap back to the top at side.
        y = (y + 50) % side;
    });
}

std::vector<uint8_t> spacedTextEmf(int side, size_t bytes) {
    // The extra 4 * 10000 is each character's advance, on top of the two bytes per character that
    // longLinesEmf counts.
    return longLinesEmf(side, bytes, -12, 8 + 68 + 4 * 10000,
                        [](EmfBuilder& e, const std::u16string& s, int y) { emfText(e, 0, y, s, 1); });
}

std::vector<uint8_t> textPathsEmf(int side, size_t bytes) {
    return longLinesEmf(side, bytes, -40, 8 + 76 + 8 + 24, [side](EmfBuilder& e, const std::u16string& s, int y) {
        e.record(kBeginPath, {});
        // The line starts a whole picture's width left of the picture.
        emfText(e, -side, y, s);
        e.record(kEndPath, {});
        e.record(kFillPath, {0, 0, -1, -1});
    });
}

std::vector<uint8_t> onePixelStretchesEmf(int side, size_t bytes) {
    EmfBuilder b(side, side);
    // Each record is 8 + 72 fixed bytes, a 40-byte header and 4 bytes of bits. One 24-bit pixel
    // takes 3 bytes, and DIB rows pad to a multiple of 4.
    return repeated(b, bytes, 8 + 72 + 40 + 4, [&](EmfBuilder& e) { stretchDib(e, side, 1, 1, 24, {}, {0, 0, 255, 0}); });
}

std::vector<uint8_t> halftonedPixelStretchesEmf(int side, size_t bytes) {
    EmfBuilder b(side, side);
    b.record(kSetStretchBltMode, {4});  // HALFTONE
    return repeated(b, bytes, 8 + 72 + 40 + 4, [&](EmfBuilder& e) { stretchDib(e, side, 1, 1, 24, {}, {0, 0, 255, 0}); });
}

std::vector<uint8_t> halftonedBitmapEmf(int side, size_t bytes) {
    EmfBuilder b(side, side);
    b.record(kSetStretchBltMode, {4});  // HALFTONE
    // The largest square 1-bpp bitmap whose rows fit.
    int width = 32;
    while (size_t(width + 32) / 8 * size_t(width + 32) + 200 + b.size() < bytes) width += 32;
    std::vector<uint8_t> bits(size_t(width) / 8 * size_t(width));
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 37 + (i >> 7));
    // A two-entry colour table: black for 0 bits, white for 1.
    stretchDib(b, side, width, width, 1, {0x000000, 0xFFFFFF}, bits);
    return b.bytes();
}

std::vector<uint8_t> shrunkAcrossGrownDownEmf(int side, size_t bytes) {
    EmfBuilder b(side, side);
    constexpr int kWidth = 65504;
    // 65504 is a multiple of 32, so the one row is 8188 bytes with no padding.
    std::vector<uint8_t> bits(kWidth / 8);
    // Each byte clears one bit, moving to the next bit with each byte.
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(~(1u << (i % 8)));
    int mode = 1;
    // Each group is a 12-byte SetStretchBltMode, the 80-byte fixed StretchDIBits part, the 40-byte
    // header with two 4-byte colours, and the row.
    return repeated(b, bytes, 12 + 8 + 72 + 48 + bits.size(), [&](EmfBuilder& e) {
        e.record(kSetStretchBltMode, {mode});
        mode = mode == 1 ? 4 : 1;  // BLACKONWHITE and HALFTONE in turn
        stretchDib(e, side, kWidth, 1, 1, {0x000000, 0xFFFFFF}, bits);
    });
}

}  // namespace picture::testing
