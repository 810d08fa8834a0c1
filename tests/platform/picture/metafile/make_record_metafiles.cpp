// Writes the small metafiles of tests/fixtures/metafile_corpus/records: one per record kind
// and option that the player draws, each a few records on a plain page, made with our
// metafile builder. Their reference renderings are made once beside them
// (scripts/metafile-reference/render-fixtures) and the corpus test compares with those.
// Run: make_record_metafiles OUTPUT_FOLDER

#include <QGuiApplication>
#include <QRawFont>
#include <array>
#include <cstdio>
#include <fstream>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/regions.h"
#include "platform/picture/byte_writer.h"
#include "platform/picture/metafile/metafile_builder.h"
#include "platform/picture/metafile/record_types.h"

namespace {

using namespace picture::detail;
using picture::testing::EmfBuilder;
using picture::testing::WmfBuilder;
using picture::testing::wmfRegion;
using Fields = std::vector<int32_t>;
using Bytes = std::vector<uint8_t>;

constexpr int W = 200, H = 150;
constexpr int32_t kStock = int32_t(0x80000000);
constexpr int32_t kNullBrush = kStock | 5, kNullPen = kStock | 8, kBlackPen = kStock | 7;

constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r | (g << 8) | (b << 16)); }

// The raster operations each blit record is drawn with, one per cell of a grid.
constexpr uint32_t rops[] = {gdi::SRCCOPY,   gdi::SRCPAINT,    gdi::SRCAND,     gdi::SRCINVERT,  gdi::SRCERASE,
                             gdi::NOTSRCCOPY, gdi::NOTSRCERASE, gdi::MERGECOPY,  gdi::MERGEPAINT, gdi::PATCOPY,
                             gdi::PATPAINT,  gdi::PATINVERT,   gdi::DSTINVERT,  gdi::BLACKNESS,  gdi::WHITENESS};

// ---- EMF pieces ---------------------------------------------------------------------------

// Draw modes that read the destination, and the bands of colour they are drawn over.
constexpr int32_t kRop2Modes[] = {7, 6, 15, 9, 10, 3};  // XOR, NOT, MERGE, MASK, NOTXOR, MASKNOTPEN
constexpr uint32_t kRop2Bands[] = {0x00FFFFFF, 0x00000000, 0x00FFA03C};



void pen(EmfBuilder& b, int slot, int style, int width, uint32_t colour) {
    b.record(emf::kCreatePen, {slot, style, width, 0, int32_t(colour)});
    b.record(emf::kSelectObject, {slot});
}

void brush(EmfBuilder& b, int slot, uint32_t colour, int style = 0, int hatch = 0) {
    b.record(emf::kCreateBrushIndirect, {slot, style, int32_t(colour), hatch});
    b.record(emf::kSelectObject, {slot});
}

void font(EmfBuilder& b, int slot, int32_t height, const std::u16string& face, uint8_t charSet = 0,
          int32_t escapement = 0, uint8_t quality = 0, int32_t weight = 400, uint8_t pitchAndFamily = 0) {
    Fields f = {slot, height, 0, escapement, escapement, weight, int32_t(uint32_t(charSet) << 24),
                int32_t(uint32_t(quality) << 16 | uint32_t(pitchAndFamily) << 24)};
    const Fields name = EmfBuilder::text(face);
    f.insert(f.end(), name.begin(), name.end());
    f.resize(8 + 16, 0);
    b.record(emf::kExtCreateFontIndirectW, f);
    b.record(emf::kSelectObject, {slot});
}

// The graphics mode a text record was made in.
constexpr int32_t kCompatible = 1, kAdvanced = 2;

// EMR_EXTTEXTOUTA / W: the fixed fields, then the string and the advances.
void text(EmfBuilder& b, bool ansi, int32_t x, int32_t y, const Bytes& chars, uint32_t count, uint32_t options,
          gdi::RECT rect = {}, const Fields& dx = {}, int32_t mode = kCompatible) {
    const uint32_t padded = uint32_t((chars.size() + 3) & ~size_t(3));
    Fields f = {0, 0, -1, -1, mode, 0, 0, x, y, int32_t(count), 76, int32_t(options), rect.left, rect.top,
                rect.right, rect.bottom, dx.empty() ? 0 : int32_t(76 + padded)};
    Bytes trailing = chars;
    trailing.resize(padded);
    for (int32_t d : dx) put32(trailing, uint32_t(d));
    b.record(ansi ? emf::kExtTextOutA : emf::kExtTextOutW, f, trailing);
}

void textA(EmfBuilder& b, int32_t x, int32_t y, const std::string& s, uint32_t options = 0, gdi::RECT rect = {},
           const Fields& dx = {}) {
    text(b, true, x, y, Bytes(s.begin(), s.end()), uint32_t(s.size()), options, rect, dx);
}

void textW(EmfBuilder& b, int32_t x, int32_t y, const std::u16string& s, uint32_t options = 0, gdi::RECT rect = {},
           const Fields& dx = {}, int32_t mode = kCompatible) {
    Bytes bytes;
    for (char16_t c : s) put16(bytes, c);
    text(b, false, x, y, bytes, uint32_t(s.size()), options, rect, dx, mode);
}

int32_t floatBits(double v) {
    const float f = float(v);
    int32_t i;
    std::memcpy(&i, &f, 4);
    return i;
}

// EMR_SETWORLDTRANSFORM: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
void world(EmfBuilder& b, double m11, double m12, double m21, double m22, double dx, double dy) {
    b.record(emf::kSetWorldTransform,
             {floatBits(m11), floatBits(m12), floatBits(m21), floatBits(m22), floatBits(dx), floatBits(dy)});
}

// Turned counter-clockwise on the page by `degrees` about (x, y), which becomes the origin.
void turned(EmfBuilder& b, double degrees, double x, double y) {
    const double r = degrees * M_PI / 180, c = std::cos(r), s = std::sin(r);
    world(b, c, -s, s, c, x, y);
}

// EMR_ALPHABLEND of a DIB's source rectangle (origin and size) onto the destination.
constexpr uint32_t kSourceAlpha = (255u << 16) | (1u << 24);  // constant alpha 255, AC_SRC_ALPHA
void alphaBlend(EmfBuilder& b, int x, int y, int cx, int cy, uint32_t function, const Bytes& src,
                std::array<int32_t, 4> source = {0, 0, 16, 16}) {
    // bounds, destination, blend function, source origin, transform, background, usage,
    // offBmi, cbBmi, offBits, cbBits, source size
    Fields f = {0, 0, -1, -1, x, y, cx, cy, int32_t(function), source[0], source[1], 0x3F800000, 0, 0, 0x3F800000,
                0, 0, 0, 0, 108, 40, 148, int32_t(src.size() - 40), source[2], source[3]};
    b.record(emf::kAlphaBlend, f, src);
}

void rectangle(EmfBuilder& b, int l, int t, int r, int bottom) { b.record(emf::kRectangle, {l, t, r, bottom}); }

// A page of bands of colour for draw modes to combine with, and a green brush selected.
EmfBuilder rop2Page() {
    EmfBuilder b(W, H, 8);
    b.record(emf::kSelectObject, {kNullPen});
    for (int band = 0; band < 6; ++band) {
        brush(b, 1, kRop2Bands[band % 3]);
        rectangle(b, 0, band * 25, W, band * 25 + 24);
    }
    brush(b, 1, rgb(0, 200, 100));
    return b;
}

// A record of a bounds rectangle, a count and points.
void points(EmfBuilder& b, uint32_t type, const std::vector<gdi::POINT>& p, const Bytes& after = {}) {
    Fields f = {0, 0, -1, -1, int32_t(p.size())};
    for (const gdi::POINT& q : p) f.insert(f.end(), {q.x, q.y});
    b.record(type, f, after);
}

// A packed DIB: header, colour table, rows from the bottom.
Bytes dib(int width, int height, int bpp, const std::vector<uint32_t>& table,
          const std::function<uint32_t(int, int)>& pixel) {
    Bytes out;
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)}) put32(out, v);
    put16(out, 1), put16(out, uint16_t(bpp));
    for (uint32_t v : {0u, 0u, 0u, 0u, uint32_t(table.size()), 0u}) put32(out, v);
    for (uint32_t c : table) put32(out, c);
    const size_t stride = (size_t(width) * bpp + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixel(x, y);
            if (bpp == 1) row[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
            else if (bpp == 4) row[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4));
            else if (bpp == 8) row[x] = uint8_t(v);
            else if (bpp == 16) row[2 * x] = uint8_t(v), row[2 * x + 1] = uint8_t(v >> 8);
            else if (bpp == 24) row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16);
            else for (int k = 0; k < 4; ++k) row[4 * x + k] = uint8_t(v >> (8 * k));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

constexpr size_t kInfoBytes(int tableEntries) { return 40 + 4 * size_t(tableEntries); }

// A packed DIB whose header says top-down (negative height), its first row the top one.
Bytes topDown(int width, int height, int bpp, const std::vector<uint32_t>& table,
              const std::function<uint32_t(int, int)>& pixel) {
    Bytes d = dib(width, height, bpp, table, [&](int x, int y) { return pixel(x, height - 1 - y); });
    const int32_t up = -height;
    std::memcpy(d.data() + 8, &up, 4);
    return d;
}

// A 24-bit picture whose every pixel shows where it is: red rises across, green down, and
// squares of eight pixels alternate their blue.
uint32_t whereItIs(int x, int y, int w, int h) {
    return uint32_t((x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x / 8 + y / 8) % 2 ? 220 : 60));
}

// Run-length codes (BI_RLE8, or BI_RLE4 with both nibbles of a run alike) of rows [from, to)
// counted from the bottom, runs of equal pixels, each row ended, then the bitmap's end; the
// header and table before them.
Bytes runLengthDib(int width, int height, bool four, const std::vector<uint32_t>& table,
                   const std::function<uint8_t(int, int)>& index, int from = 0, int to = -1) {
    Bytes codes;
    for (int scan = from; scan < (to < 0 ? height : to); ++scan) {
        const int y = height - 1 - scan;
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 255 && index(x + run, y) == index(x, y)) ++run;
            const uint8_t v = index(x, y);
            codes.insert(codes.end(), {uint8_t(run), four ? uint8_t(v << 4 | v) : v});
            x += run;
        }
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    while (codes.size() % 4) codes.push_back(0);
    Bytes out;
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)}) put32(out, v);
    put16(out, 1), put16(out, four ? 4 : 8);
    for (uint32_t v : {four ? 2u : 1u, uint32_t(codes.size()), 0u, 0u, uint32_t(table.size()), 0u}) put32(out, v);
    for (uint32_t c : table) put32(out, c);
    out.insert(out.end(), codes.begin(), codes.end());
    return out;
}

// Six colours in bands of eight rows and a disc, as run-length coded drawings have them.
const std::vector<uint32_t> kBandColours = {0x000000, 0x2878C8, 0xF0C850, 0x3CA03C, 0xDCDCDC, 0xC81E1E};
uint8_t bandsAndDisc(int x, int y) {
    return (x - 32) * (x - 32) + (y - 24) * (y - 24) < 200 ? 5 : uint8_t(y / 8 % 4 + 1);
}

// A packed 24-bit DIB's header and `scans` of its rows from `start` in memory order, as
// SetDIBitsToDevice's band holds them.
Bytes scansOf(const Bytes& packed, int start, int scans) {
    int32_t width;
    std::memcpy(&width, packed.data() + 4, 4);
    const long stride = long((width * 3 + 3) & ~3);
    Bytes band(packed.begin(), packed.begin() + 40);
    band.insert(band.end(), packed.begin() + 40 + start * stride, packed.begin() + 40 + (start + scans) * stride);
    return band;
}

// SetDIBitsToDevice of a 64 x 48 DIB: source x, y, width, height, first scan and scans.
constexpr std::array<std::array<int, 6>, 10> kDibToDeviceCases = {{
    {0, 0, 64, 48, 0, 48}, {0, 0, 40, 24, 0, 48}, {0, 8, 40, 24, 0, 48}, {8, 4, 40, 16, 0, 48},
    {0, 0, 64, 40, 0, 48}, {0, 0, 64, 48, 8, 24}, {0, 4, 64, 48, 8, 24}, {0, 0, 40, 24, 8, 24},
    {0, 8, 40, 24, 8, 24}, {0, 20, 40, 24, 8, 24},
}};

// Run-length coded SetDIBitsToDevice: destination x, y, source x, y, width, height, first
// scan and scans, and the rows (from the bottom) the codes hold.
constexpr std::array<std::array<int, 10>, 4> kRunLengthDibToDeviceCases = {{
    {5, 5, 0, 0, 64, 48, 0, 48, 0, 48},
    {75, 5, 0, 0, 64, 48, 16, 16, 0, 48},
    {145, 5, 0, 0, 64, 48, 16, 16, 16, 32},
    {5, 60, 8, 8, 40, 24, 0, 48, 0, 48},
}};

// A colourful 24-bit picture: four quadrants and a diagonal.
Bytes picture24(int w, int h) {
    return dib(w, h, 24, {}, [w, h](int x, int y) {
        if (x == y * w / h) return 0x000000u;
        return (x < w / 2) == (y < h / 2) ? (x < w / 2 ? 0xFF0000u : 0x00C000u) : (x < w / 2 ? 0x0000FFu : 0xFFD000u);
    });
}

// EMR_STRETCHDIBITS of a packed DIB (with `tableEntries` colours) onto x, y, cx, cy.
void stretchDibits(EmfBuilder& b, int x, int y, int cx, int cy, const Bytes& packed, int tableEntries, int sw, int sh,
                   uint32_t rop) {
    const int32_t info = int32_t(kInfoBytes(tableEntries)), bits = int32_t(packed.size()) - info;
    b.record(emf::kStretchDiBits, Fields{0, 0, -1, -1, x, y, 0, 0, sw, sh, 80, info, 80 + info, bits, 0, int32_t(rop), cx, cy},
             packed);
}

constexpr int kScanSide = 96;

// A scan of printed text: thin dark lines on white, 1 bpp (black and white table) or 24 bpp.
Bytes scan(int bpp) {
    const auto ink = [](int x, int y) {
        return y % 8 == 0 || (x % 7 == 0 && (y / 8) % 2 == 0) || (x + y) % 11 == 0;
    };
    return dib(kScanSide, kScanSide, bpp, bpp == 1 ? std::vector<uint32_t>{0x000000, 0xFFFFFF} : std::vector<uint32_t>{},
               [&](int x, int y) -> uint32_t {
                   if (bpp == 1) return ink(x, y) ? 0 : 1;
                   return ink(x, y) ? 0x202020u : 0xFFFFFFu;
               });
}

// Where the stretch-mode files put the scan, in two rows (`first`: the upper): shrunk
// both ways, shrunk across and grown down, mirrored, and with SRCAND onto the colour
// beneath.
void scanPlacements(const std::function<void(bool first, int x, int y, int cx, int cy, uint32_t rop)>& draw) {
    for (const bool first : {true, false}) {
        const int y = first ? 5 : 80;
        draw(first, 5, y, 23, 23, gdi::SRCCOPY);
        draw(first, 35, y, 30, 65, gdi::SRCCOPY);
        draw(first, 115, y, -40, 40, gdi::SRCCOPY);
        draw(first, 155, y, 40, 40, gdi::SRCAND);
    }
}

// The stretch mode, or past HALFTONE the mode HALFTONE set between a SaveDC and its
// RestoreDC: `records` are the format's SaveDC, SetStretchBltMode and RestoreDC.
template <class Builder>
void setStretchMode(Builder& b, int mode, std::array<uint32_t, 3> records) {
    if (mode <= gdi::HALFTONE) {
        b.record(records[1], {mode});
        return;
    }
    b.record(records[0], {});
    b.record(records[1], {gdi::HALFTONE});
    b.record(records[2], {-1});
}

std::string stretchModeName(int mode) {
    static const char* names[] = {"blackonwhite", "whiteonblack", "coloroncolor", "halftone", "restored"};
    return names[mode - 1];
}

// Sixteen colours as COLORREFs (and palette entries): red rising, green falling.
std::vector<uint32_t> sixteenColours() {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < 16; ++i) out.push_back(rgb(int(i * 16), int(255 - i * 16), int(i % 4 * 80)));
    return out;
}

// A 16 x 16 DIB whose table holds the palette indices 0 .. entries - 1 (two bytes each,
// padded to four), in blocks of four pixels.
Bytes paletteIndexedDib(int bpp, int entries) {
    Bytes out;
    for (uint32_t v : {40u, 16u, 16u}) put32(out, v);
    put16(out, 1), put16(out, uint16_t(bpp));
    for (uint32_t v : {0u, 0u, 0u, 0u, uint32_t(entries), 0u}) put32(out, v);
    for (int i = 0; i < entries; ++i) put16(out, uint16_t(i));
    if (out.size() % 4) put16(out, 0);
    const size_t stride = (16 * size_t(bpp) + 31) / 32 * 4;
    for (int y = 15; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < 16; ++x) {
            const int v = (x / 4 + (y / 4) * 4) % entries;
            if (bpp == 8) row[size_t(x)] = uint8_t(v);
            else row[size_t(x / 8)] |= uint8_t((v & 1) << (7 - x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// ---- the EMF files ------------------------------------------------------------------------

struct Case {
    std::string name;
    std::function<Bytes()> make;
};

Bytes ansiText(uint8_t charSet, const std::u16string& face, const std::string& line1, const std::string& line2) {
    EmfBuilder b(W, H, 4);
    font(b, 1, -24, face, charSet);
    b.record(emf::kSetBkMode, {1});
    textA(b, 10, 20, line1);
    textA(b, 10, 70, line2);
    return b.bytes();
}

// EMR_FILLRGN, FRAMERGN, PAINTRGN or INVERTRGN: bounds, the region's size, the fields of
// `head` (a brush, a frame's width and height), then the region of the rectangles.
void regionRecord(EmfBuilder& b, uint32_t type, Fields head, const std::vector<gdi::RECT>& rects) {
    Fields data = {32, 1, int32_t(rects.size()), int32_t(16 * rects.size()), 0, 0, 0, 0};
    for (const gdi::RECT& r : rects) data.insert(data.end(), {r.left, r.top, r.right, r.bottom});
    head.insert(head.begin(), {0, 0, -1, -1, int32_t(4 * data.size())});
    head.insert(head.end(), data.begin(), data.end());
    b.record(type, head);
}

// Regions filled and framed with the stock gray, dark gray and black brushes, or with
// brushes of their colours made as objects.
Bytes stockRegions(bool stock) {
    EmfBuilder b(W, H, 4);
    const int32_t gray = stock ? kStock | 2 : 1, darkGray = stock ? kStock | 3 : 2, black = stock ? kStock | 4 : 3;
    if (!stock) {
        b.record(emf::kCreateBrushIndirect, {1, 0, int32_t(rgb(128, 128, 128)), 0});
        b.record(emf::kCreateBrushIndirect, {2, 0, int32_t(rgb(64, 64, 64)), 0});
        b.record(emf::kCreateBrushIndirect, {3, 0, int32_t(rgb(0, 0, 0)), 0});
    }
    regionRecord(b, emf::kFillRgn, {gray}, {{10, 10, 90, 40}, {30, 40, 70, 70}});
    regionRecord(b, emf::kFrameRgn, {black, 3, 2}, {{110, 10, 190, 40}, {130, 40, 170, 70}});
    regionRecord(b, emf::kFillRgn, {darkGray}, {{10, 80, 90, 140}});
    regionRecord(b, emf::kFrameRgn, {black, 1, 1}, {{110, 80, 190, 140}});
    return b.bytes();
}

std::vector<Case> emfCases() {
    std::vector<Case> c;
    const auto add = [&](std::string name, std::function<Bytes()> f) { c.push_back({std::move(name), std::move(f)}); };
    add("emf_text_a_ansi", [] { return ansiText(0, u"Arial", "Caf\xe9 M\x92sila \x80 5", "\xc0\xe7\xf1\xfc \xab\xbb \x96"); });
    add("emf_text_a_default", [] { return ansiText(1, u"Arial", "Na\xefve d\xe9j\xe0 vu", "\x93quoted\x94"); });
    add("emf_text_a_easteurope", [] { return ansiText(238, u"Arial", "\xa3\xf3\x9f\xbc \xc8" "esk\xfd", "\x8a\x8d\x8e \xf5\xfb"); });
    add("emf_text_a_cyrillic", [] { return ansiText(204, u"Arial", "\xcc\xee\xf1\xea\xe2\xe0", "\xc0\xc1\xc2 \xfd\xfe\xff"); });
    add("emf_text_a_greek", [] { return ansiText(161, u"Arial", "\xc5\xeb\xeb\xdc\xe4\xe1", "\xe1\xe2\xe3 \xd9"); });
    add("emf_text_a_turkish", [] { return ansiText(162, u"Arial", "\xdc" "sk\xfc" "dar \xd0\xf0", "\xdd\xfd \xde\xfe"); });
    add("emf_text_a_hebrew", [] { return ansiText(177, u"Arial", "\xf9\xec\xe5\xed", "\xe0\xe1\xe2"); });
    add("emf_text_a_arabic", [] { return ansiText(178, u"Arial", "\xc7\xe1\xda\xd1\xc8\xed\xc9", "\xc8\xc7\xc8"); });
    add("emf_text_a_baltic", [] { return ansiText(186, u"Arial", "\xc0\xe0 \xd8\xf8 \xdb\xfb", "R\xeega"); });
    add("emf_text_a_thai", [] { return ansiText(222, u"Tahoma", "\xca\xc7\xd1\xca\xb4\xd5", "\xa1\xa2\xa3"); });
    add("emf_text_a_shiftjis", [] { return ansiText(128, u"MS Gothic", "\x93\xfa\x96\x7b abc", "\x83\x65\x83\x58\x83\x67"); });
    add("emf_text_a_gb2312", [] { return ansiText(134, u"SimSun", "\xd6\xd0\xce\xc4 abc", "\xb1\xb1\xbe\xa9"); });
    add("emf_text_a_big5", [] { return ansiText(136, u"MingLiU", "\xa4\xa4\xa4\xe5 abc", "\xa5\x78\xa5\x5f"); });
    add("emf_text_a_hangul", [] { return ansiText(129, u"Gulim", "\xc7\xd1\xb1\xdb abc", "\xbc\xad\xbf\xef"); });
    add("emf_text_a_symbol", [] { return ansiText(2, u"Symbol", "abgdp S W", "\xa5 \xb3 \xb9 \xd6"); });
    // Double-byte pages at their edges: a lead byte whose pair makes no character, a byte
    // that leads no pair, a lead byte at the end.
    add("emf_text_a_double_byte_edges", [] {
        EmfBuilder b(W, H, 4);
        b.record(emf::kSetBkMode, {1});
        const std::tuple<uint8_t, int32_t, std::string> lines[] = {
            {128, 10, "\x81 EF \x85\x40GH"},           // Shift-JIS
            {129, 45, "\xc7\xd1IJ \xc7IJ"},            // Hangul
            {130, 80, "\xd4" "AB \x88\x61"},           // Johab
            {136, 115, "MN \xa4\xa4\xa4" "A \xa4"},   // Big5
        };
        for (size_t k = 0; k < std::size(lines); ++k) {
            const auto& [charSet, y, bytes] = lines[k];
            font(b, int(1 + k % 2), -22, u"Arial", charSet);
            textA(b, 10, y, bytes);
        }
        return b.bytes();
    });
    add("emf_text_a_advances", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -22, u"Arial");
        textA(b, 10, 20, "EPU M\x92sila", 0, {}, {14, 14, 14, 10, 20, 8, 12, 6, 6, 14});
        font(b, 2, -22, u"MS Gothic", 128);
        textA(b, 10, 70, "\x93\xfa\x96\x7b", 0, {}, {20, 10, 30, 0});
        return b.bytes();
    });
    for (const bool ansi : {true, false}) {
        add(ansi ? "emf_text_a_opaque_without_characters" : "emf_text_w_opaque_without_characters", [ansi] {
            EmfBuilder b(W, H, 4);
            b.record(emf::kSetBkColor, {int32_t(rgb(0, 0, 128))});
            text(b, ansi, 0, 0, {}, 0, gdi::ETO_OPAQUE, {10, 10, 190, 60});
            b.record(emf::kSetBkColor, {int32_t(rgb(255, 160, 0))});
            b.record(emf::kSetBkMode, {1});  // the rectangle is filled whatever the mode
            text(b, ansi, 0, 0, {}, 0, gdi::ETO_OPAQUE, {30, 80, 170, 140});
            return b.bytes();
        });
    }
    // A shading as some programs write it: a cell of 4 x 4 pixels at a time, each the opaque
    // rectangle of an EMR_EXTTEXTOUTA without characters, then an ellipse over it.
    add("emf_text_a_opaque_shading", [] {
        EmfBuilder b(W, H, 4);
        for (int y = 0; y < H; y += 4)
            for (int x = 0; x < W; x += 4) {
                b.record(emf::kSetBkColor, {int32_t(rgb(x * 255 / W, y * 255 / H, 128))});
                text(b, true, 0, 0, {}, 0, gdi::ETO_OPAQUE, {x, y, x + 4, y + 4});
            }
        brush(b, 1, rgb(255, 255, 255));
        b.record(emf::kEllipse, {50, 30, 150, 120});
        return b.bytes();
    });
    add("emf_text_opaque_and_clipped", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -40, u"Arial");
        b.record(emf::kSetBkColor, {int32_t(rgb(200, 230, 255))});
        textA(b, 10, 10, "Clipped", gdi::ETO_OPAQUE | gdi::ETO_CLIPPED, {20, 20, 150, 45});
        textW(b, 10, 80, u"Opaque", gdi::ETO_OPAQUE, {5, 75, 195, 140});
        return b.bytes();
    });
    add("emf_text_small", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -24, u"Arial");
        b.record(emf::kSetBkColor, {int32_t(rgb(255, 255, 0))});
        // x, y, count, options, graphics mode, scales, [rectangle], characters
        Bytes small = {'S', 'm', 'a', 'l', 'l', 0xe9};
        b.record(emf::kSmallTextOut, Fields{10, 10, 6, 0x100 | 0x200, 1, 0, 0}, small);
        Bytes wide;
        for (char16_t ch : std::u16string(u"Wide \u0141")) put16(wide, ch);
        b.record(emf::kSmallTextOut, Fields{10, 60, 6, 0x100, 1, 0, 0}, wide);
        b.record(emf::kSmallTextOut, Fields{10, 105, 6, 0x200 | gdi::ETO_OPAQUE, 1, 0, 0, 5, 100, 150, 140}, small);
        return b.bytes();
    });
    for (const bool ansi : {true, false}) {
        add(ansi ? "emf_text_poly_a" : "emf_text_poly_w", [ansi] {
            EmfBuilder b(W, H, 4);
            font(b, 1, -22, u"Arial");
            // bounds, graphics mode, scales, count, then each text's fixed part; the
            // strings follow all of them.
            const std::vector<std::u16string> lines = {u"First line", u"Second", u"Third \u00e9"};
            Fields f = {0, 0, -1, -1, 1, 0, 0, int32_t(lines.size())};
            Bytes strings;
            // The recorder writes each text's advances too.
            const int32_t fixedEnd = int32_t(8 + 4 * 8 + 40 * lines.size());
            for (size_t i = 0; i < lines.size(); ++i) {
                const int32_t at = fixedEnd + int32_t(strings.size());
                for (char16_t ch : lines[i]) {
                    if (ansi) strings.push_back(uint8_t(ch));
                    else put16(strings, ch);
                }
                strings.resize((strings.size() + 3) & ~size_t(3));
                const int32_t dxAt = fixedEnd + int32_t(strings.size());
                for (size_t k = 0; k < lines[i].size(); ++k) put32(strings, 13);
                f.insert(f.end(), {10, int32_t(10 + 45 * i), int32_t(lines[i].size()), at, 0, 0, 0, 0, 0, dxAt});
            }
            b.record(ansi ? emf::kPolyTextOutA : emf::kPolyTextOutW, f, strings);
            return b.bytes();
        });
    }
    add("emf_text_glyph_indices", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -28, u"Arial");
        // The glyphs of the face that stands in for Arial on both renderers.
        QRawFont raw(QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"), 28);
        const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("Glyphs 123"));
        Bytes bytes;
        for (quint32 g : glyphs) put16(bytes, uint16_t(g));
        text(b, false, 10, 20, bytes, uint32_t(glyphs.size()), gdi::ETO_GLYPH_INDEX);
        Fields dx(size_t(glyphs.size()), 16);
        text(b, false, 10, 80, bytes, uint32_t(glyphs.size()), gdi::ETO_GLYPH_INDEX, {}, dx);
        return b.bytes();
    });

    // Faces office files name, which the renderers draw in their stand-ins: a line each.
    add("emf_text_office_faces", [] {
        EmfBuilder b(W, H, 8);
        b.record(emf::kSetBkMode, {1});
        const char16_t* faces[] = {u"Calibri", u"Cambria", u"Century Gothic", u"Book Antiqua", u"Arial Narrow",
                                   u"Courier New"};
        for (int k = 0; k < 6; ++k) {
            font(b, 1 + k, -18, faces[k]);
            textW(b, 5, 3 + 24 * k, u"Widths of the line " + std::u16string(1, char16_t(u'1' + k)));
        }
        return b.bytes();
    });
    // Faces the system does not have: each is drawn in its default face of the pitch and
    // family the font asks for (sans serif when it asks for none).
    add("emf_text_unknown_faces", [] {
        EmfBuilder b(W, H, 8);
        b.record(emf::kSetBkMode, {1});
        const struct {
            const char16_t* face;
            int32_t weight;
            uint8_t pitchAndFamily;
        } lines[] = {{u"AvantGarde-Book", 400, 0x02}, {u"Helvetica-Bold", 700, 0x02}, {u"NoSuchFace Sans", 700, 0},
                     {u"NoSuchFace Serif", 400, 0x12}, {u"NoSuchFace Mono", 400, 0x31}};
        for (int k = 0; k < 5; ++k) {
            font(b, 1 + k, -22, lines[k].face, 0, 0, 0, lines[k].weight, lines[k].pitchAndFamily);
            const std::u16string line = u"Zurich, Malaga 1234";
            textW(b, 4, 3 + 29 * k, line, 0, {}, Fields(line.size(), 10));  // so that only the glyphs count
        }
        return b.bytes();
    });
    // Where text stands on its reference point: the cell's top and bottom lie the system's
    // ascent and descent (the OS/2 table's usWinAscent and usWinDescent, rounded) from the
    // baseline, whatever typographic metrics the face asks for (Caladea asks for its own),
    // and a positive height asks for the cell, whose em is then smaller. Advances are given,
    // so only the heights count.
    add("emf_text_cell_and_ascent", [] {
        EmfBuilder b(400, 250, 8);
        b.record(emf::kSetBkMode, {1});
        struct Line {
            const char16_t* face;
            int height, x, y;
            uint32_t align;
        };
        const Line lines[] = {
            {u"Cambria", -36, 4, 4, gdi::TA_TOP},        {u"Calibri", 40, 204, 4, gdi::TA_TOP},
            {u"Cambria", 36, 4, 110, gdi::TA_BOTTOM},    {u"Calibri", -32, 204, 110, gdi::TA_BOTTOM},
            {u"Arial", -20, 4, 140, gdi::TA_TOP},        {u"Times New Roman", 30, 204, 140, gdi::TA_TOP},
            {u"Arial", 28, 4, 240, gdi::TA_BOTTOM},      {u"Times New Roman", -24, 204, 240, gdi::TA_BOTTOM},
            {u"Calibri", -16, 4, 60, gdi::TA_BASELINE},  {u"Cambria", 20, 204, 60, gdi::TA_BASELINE},
        };
        int slot = 1;
        for (const Line& l : lines) {
            font(b, slot, l.height, l.face);
            slot = slot % 6 + 1;
            b.record(emf::kSetTextAlign, {int32_t(l.align)});
            rectangle(b, l.x, l.y, l.x + 3, l.y + 1);
            textW(b, l.x + 6, l.y, u"HxgyHx", 0, {}, Fields(6, std::abs(l.height) * 3 / 4));
        }
        return b.bytes();
    });
    // Heights the mapping makes fractional (two fifths of 37 is 14.8 pixels): the font is
    // made at the whole pixels below, so a line of 30 letters ends 30 advances of 14 pixels'
    // font along, not of 15.
    add("emf_text_fractional_heights", [] {
        EmfBuilder b(400, 250, 8);
        b.record(emf::kSetBkMode, {1});
        b.record(emf::kSetMapMode, {8});
        b.record(emf::kSetWindowExtEx, {1000, 625});
        b.record(emf::kSetViewportExtEx, {400, 250});
        const int heights[] = {-37, -39, -43, -44, -47};
        int y = 10, slot = 1;
        for (const int h : heights) {
            for (const char16_t* face : {u"Courier New", u"Arial"}) {
                font(b, slot, h, face);
                slot = slot % 6 + 1;
                textW(b, 10, y, u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
                y += 60;
            }
        }
        return b.bytes();
    });
    // Smoothing by the face's gasp table: Arial's and Times New Roman's twins are drawn in
    // whole pixels from 9 to 17 pixels and in greys above, Calibri's in greys at every size;
    // NONANTIALIASED_QUALITY draws in whole pixels at any size.
    add("emf_text_smoothing_by_size", [] {
        EmfBuilder b(400, 250, 8);
        b.record(emf::kSetBkMode, {1});
        struct Line {
            const char16_t* face;
            int height;
            uint8_t quality;
        };
        const Line lines[] = {{u"Arial", -12, 4}, {u"Arial", -17, 4}, {u"Arial", -18, 4}, {u"Arial", -26, 0},
                              {u"Times New Roman", -16, 0}, {u"Times New Roman", -22, 4}, {u"Calibri", -12, 4},
                              {u"Calibri", -16, 0}, {u"Calibri", -22, 3}, {u"Arial", -7, 4}};
        int y = 2, slot = 1;
        for (const Line& l : lines) {
            font(b, slot, l.height, l.face, 0, 0, l.quality);
            slot = slot % 6 + 1;
            textW(b, 5, y, u"Quality text at its size, Wave AVA 0123");
            y += std::abs(l.height) + 6;
        }
        return b.bytes();
    });
    add("emf_text_wingdings_webdings", [] {
        EmfBuilder b(W, H, 4);
        b.record(emf::kSetBkMode, {1});
        // Bytes of the symbol set and characters of the private area, each 45 units apart.
        font(b, 1, -36, u"Wingdings", 2);
        textA(b, 10, 10, "ln\xfc", 0, {}, {45, 45, 45});
        textW(b, 10, 60, u"\uF0A7\uF0D8\uF0FE", 0, {}, {45, 45, 45});
        font(b, 2, -36, u"Webdings", 2);
        textW(b, 10, 105, u"a\uF063", 0, {}, {45, 45});
        return b.bytes();
    });

    // ---- text under a world transform, in the graphics mode each record names
    add("emf_text_world_fan", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -22, u"Arial");
        b.record(emf::kSetBkMode, {1});
        b.record(emf::kSetTextAlign, {int32_t(gdi::TA_BASELINE)});
        for (int k = 0; k < 8; ++k) {
            turned(b, 45 * k, 100, 75);
            textW(b, 12, 0, k < 4 ? u"Fan" : u"Turn", 0, {}, {}, kAdvanced);
        }
        return b.bytes();
    });
    add("emf_text_world_stretched", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -20, u"Arial");
        b.record(emf::kSetBkMode, {1});
        b.record(emf::kSetTextAlign, {int32_t(gdi::TA_BASELINE)});
        // Twice as wide as high, and then half as wide: the glyphs stretch with the page.
        world(b, 2, 0, 0, 1, 0, 0);
        textW(b, 5, 40, u"Wide", 0, {}, {}, kAdvanced);
        world(b, 0.5, 0, 0, 1.5, 0, 0);
        textW(b, 20, 90, u"Narrow and tall", 0, {}, {}, kAdvanced);
        return b.bytes();
    });
    add("emf_text_world_sheared", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -20, u"Arial");
        b.record(emf::kSetBkColor, {int32_t(rgb(255, 230, 0))});
        b.record(emf::kSetTextColor, {int32_t(rgb(0, 0, 160))});
        world(b, 1.2, 0.15, -0.6, 1.5, 40, 10);
        textW(b, 0, 0, u"Sheared", gdi::ETO_OPAQUE, {-5, -3, 110, 27}, {}, kAdvanced);
        textW(b, 0, 40, u"Clipped text", gdi::ETO_CLIPPED, {10, 40, 90, 60}, {}, kAdvanced);
        textW(b, 0, 65, u"Spaced", 0, {}, {18, 18, 18, 18, 18, 18}, kAdvanced);
        return b.bytes();
    });
    add("emf_text_world_aligned", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -18, u"Arial");
        b.record(emf::kSetBkMode, {1});
        turned(b, 25, 100, 75);
        pen(b, 2, 0, 1, rgb(200, 0, 0));
        b.record(emf::kMoveToEx, {-90, 0});
        b.record(emf::kLineTo, {90, 0});
        b.record(emf::kSetTextAlign, {int32_t(gdi::TA_RIGHT | gdi::TA_BASELINE)});
        textW(b, 0, 0, u"Right", 0, {}, {}, kAdvanced);
        b.record(emf::kSetTextAlign, {int32_t(gdi::TA_CENTER | gdi::TA_BASELINE)});
        textW(b, 0, 30, u"Centre", 0, {}, {}, kAdvanced);
        b.record(emf::kSetTextAlign, {int32_t(gdi::TA_LEFT | gdi::TA_BASELINE)});
        textW(b, 10, 0, u"Left", 0, {}, {}, kAdvanced);
        return b.bytes();
    });
    add("emf_text_world_top_bottom_and_position", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -20, u"Arial");
        b.record(emf::kSetBkMode, {1});
        // Each turned a quarter counter-clockwise: the text runs up the page.
        turned(b, 90, 30, 140);
        textW(b, 0, 0, u"Top", 0, {}, {}, kAdvanced);
        turned(b, 90, 90, 140);
        b.record(emf::kSetTextAlign, {int32_t(gdi::TA_BOTTOM)});
        textW(b, 0, 0, u"Bottom", 0, {}, {}, kAdvanced);
        turned(b, 90, 150, 140);
        b.record(emf::kSetTextAlign, {int32_t(gdi::TA_UPDATECP | gdi::TA_BASELINE)});
        pen(b, 2, 0, 1, rgb(255, 0, 0));
        b.record(emf::kMoveToEx, {0, 0});
        textW(b, 0, 0, u"HH", 0, {}, {}, kAdvanced);
        b.record(emf::kLineTo, {60, 0});
        return b.bytes();
    });
    add("emf_text_world_flipped", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -22, u"Arial");
        b.record(emf::kSetBkMode, {1});
        b.record(emf::kSetTextAlign, {int32_t(gdi::TA_BASELINE)});
        // A page whose y grows upwards, by the mapping, and one mirrored by the world transform.
        b.record(emf::kSetMapMode, {8});
        b.record(emf::kSetWindowExtEx, {W, H});
        b.record(emf::kSetViewportExtEx, {W, -H});
        b.record(emf::kSetViewportOrgEx, {0, H});
        textW(b, 10, 140, u"Upwards page", 0, {}, {}, kAdvanced);
        world(b, -1, 0, 0, 1, W, 0);
        textW(b, 10, 50, u"Mirrored", 0, {}, {}, kAdvanced);
        return b.bytes();
    });
    add("emf_text_world_escapement", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -18, u"Arial", 0, 300);
        b.record(emf::kSetBkMode, {1});
        b.record(emf::kSetTextAlign, {int32_t(gdi::TA_BASELINE)});
        turned(b, 30, 30, 130);
        textW(b, 0, 0, u"Escaped and turned", 0, {}, {}, kAdvanced);
        return b.bytes();
    });
    add("emf_text_world_larger_than_the_page", [] {
        EmfBuilder b(W, H, 4);
        font(b, 1, -560, u"Arial");
        b.record(emf::kSetTextColor, {int32_t(rgb(0, 120, 0))});
        b.record(emf::kSetBkMode, {1});
        b.record(emf::kSetTextAlign, {int32_t(gdi::TA_BASELINE)});
        turned(b, 20, 20, 200);
        textW(b, -200, 0, u"AW", 0, {}, {}, kAdvanced);
        return b.bytes();
    });

    // ---- arcs and paths
    for (const bool flipped : {false, true}) {
        add(flipped ? "emf_arc_direction_flipped" : "emf_arc_direction", [flipped] {
            EmfBuilder b(W, H, 4);
            if (flipped) {
                b.record(emf::kSetMapMode, {8});
                b.record(emf::kSetWindowExtEx, {W, H});
                b.record(emf::kSetViewportExtEx, {W, -H});
                b.record(emf::kSetViewportOrgEx, {0, H});
            }
            const int s = flipped ? -1 : 1;
            pen(b, 1, 0, 3, rgb(0, 0, 160));
            brush(b, 2, rgb(255, 200, 0));
            for (int dir = 1; dir <= 2; ++dir) {
                b.record(emf::kSetArcDirection, {dir});
                const int y0 = (dir == 1 ? 5 : 78) * s, y1 = (dir == 1 ? 70 : 143) * s;
                const int ym = (y0 + y1) / 2;
                b.record(emf::kArc, {5, y0, 65, y1, 65, ym, 35, y0});
                b.record(emf::kChord, {70, y0, 130, y1, 130, ym, 100, y0});
                b.record(emf::kPie, {135, y0, 195, y1, 195, ym, 165, y0});
            }
            return b.bytes();
        });
    }
    // Text between BeginPath and EndPath adds its glyphs' outlines to the path and paints
    // nothing, its opaque cell and rectangle neither: filled, stroked, made the clip, turned
    // by the world transform, and with underline and strike-out bars.
    add("emf_text_in_path", [] {
        EmfBuilder b(300, 200, 4);
        b.record(emf::kSetBkColor, {int32_t(rgb(255, 230, 0))});
        font(b, 1, -48, u"Arial");
        brush(b, 2, rgb(30, 90, 220));
        pen(b, 3, 0, 1, rgb(200, 0, 0));
        b.record(emf::kBeginPath, {});
        textW(b, 5, 5, u"Ag");  // opaque background mode
        b.record(emf::kEndPath, {});
        b.record(emf::kFillPath, {0, 0, -1, -1});
        b.record(emf::kBeginPath, {});
        textW(b, 100, 5, u"Ox", gdi::ETO_OPAQUE, {95, 2, 190, 60});
        b.record(emf::kEndPath, {});
        b.record(emf::kStrokeAndFillPath, {0, 0, -1, -1});
        b.record(emf::kSetBkMode, {1});
        b.record(emf::kSaveDc, {});
        b.record(emf::kBeginPath, {});
        textW(b, 5, 80, u"Clip");
        b.record(emf::kEndPath, {});
        b.record(emf::kSelectClipPath, {gdi::RGN_COPY});
        b.record(emf::kSelectObject, {kNullPen});
        for (int y = 70; y < 140; y += 8) {
            brush(b, 2, (y - 70) % 16 ? rgb(230, 80, 60) : rgb(60, 120, 230));
            rectangle(b, 0, y, 130, y + 9);
        }
        b.record(emf::kRestoreDc, {-1});
        // underline and strike-out
        Fields f = {1, -44, 0, 0, 0, 700, 1 << 8 | 1 << 16, 0};
        const Fields name = EmfBuilder::text(u"Arial");
        f.insert(f.end(), name.begin(), name.end());
        f.resize(8 + 16, 0);
        b.record(emf::kExtCreateFontIndirectW, f);
        b.record(emf::kSelectObject, {1});
        b.record(emf::kBeginPath, {});
        textW(b, 150, 75, u"Bar");
        b.record(emf::kEndPath, {});
        b.record(emf::kFillPath, {0, 0, -1, -1});
        font(b, 1, -30, u"Times New Roman");
        b.record(emf::kSetTextAlign, {int32_t(gdi::TA_BASELINE)});
        turned(b, 20, 160, 190);
        b.record(emf::kBeginPath, {});
        textW(b, 0, -10, u"Turned", 0, {}, {}, kAdvanced);
        b.record(emf::kEndPath, {});
        b.record(emf::kStrokePath, {0, 0, -1, -1});
        return b.bytes();
    });
    add("emf_arc_direction_in_path", [] {
        EmfBuilder b(W, H, 4);
        brush(b, 1, rgb(0, 150, 0));
        b.record(emf::kSetPolyFillMode, {2});
        b.record(emf::kBeginPath, {});
        b.record(emf::kMoveToEx, {100, 75});
        b.record(emf::kSetArcDirection, {2});
        b.record(emf::kArcTo, {20, 5, 180, 145, 180, 75, 100, 5});
        b.record(emf::kCloseFigure, {});
        b.record(emf::kSetArcDirection, {1});
        b.record(emf::kMoveToEx, {100, 75});
        b.record(emf::kArcTo, {50, 35, 150, 115, 150, 75, 100, 35});
        b.record(emf::kCloseFigure, {});
        b.record(emf::kEndPath, {});
        b.record(emf::kStrokeAndFillPath, {0, 0, -1, -1});
        return b.bytes();
    });
    add("emf_angle_arc", [] {
        EmfBuilder b(W, H, 4);
        pen(b, 1, 0, 2, rgb(200, 0, 0));
        b.record(emf::kMoveToEx, {10, 75});
        // centre, radius, start and sweep angles as floats
        const auto f = [](float v) { int32_t i; std::memcpy(&i, &v, 4); return i; };
        b.record(emf::kAngleArc, {60, 75, 40, f(30), f(240)});
        b.record(emf::kAngleArc, {150, 75, 35, f(90), f(-300)});
        b.record(emf::kLineTo, {190, 140});
        return b.bytes();
    });
    for (const bool shortForm : {false, true}) {
        add(shortForm ? "emf_polydraw16" : "emf_polydraw", [shortForm] {
            EmfBuilder b(W, H, 4);
            pen(b, 1, 0, 2, rgb(0, 0, 0));
            b.record(emf::kMoveToEx, {5, 5});
            const std::vector<gdi::POINT> p = {{40, 20},  {10, 60}, {60, 140}, {110, 10}, {150, 70},
                                               {120, 70}, {190, 10}, {190, 140}, {150, 140}};
            const Bytes kinds = {2, 6, 4, 4, 4, 2 | 1, 6, 2, 2};
            if (!shortForm) {
                points(b, emf::kPolyDraw, p, kinds);
            } else {
                Fields f = {0, 0, -1, -1, int32_t(p.size())};
                for (const gdi::POINT& q : p) f.push_back(int32_t(uint32_t(uint16_t(q.x)) | (uint32_t(uint16_t(q.y)) << 16)));
                b.record(emf::kPolyDraw16, f, kinds);
            }
            return b.bytes();
        });
    }
    add("emf_flatten_path", [] {
        EmfBuilder b(W, H, 4);
        pen(b, 1, 0, 1, rgb(0, 0, 200));
        b.record(emf::kBeginPath, {});
        b.record(emf::kMoveToEx, {10, 140});
        points(b, emf::kPolyBezierTo, {{40, -60}, {160, 210}, {190, 10}});
        b.record(emf::kEndPath, {});
        b.record(emf::kFlattenPath, {});
        b.record(emf::kStrokePath, {0, 0, -1, -1});
        return b.bytes();
    });

    // ---- clipping
    for (int mode = gdi::RGN_AND; mode <= gdi::RGN_COPY; ++mode) {
        static const char* names[] = {"and", "or", "xor", "diff", "copy"};
        add(std::string("emf_select_clip_path_") + names[mode - 1], [mode] {
            EmfBuilder b(W, H, 4);
            b.record(emf::kIntersectClipRect, {20, 20, 120, 130});
            b.record(emf::kBeginPath, {});
            b.record(emf::kEllipse, {60, 10, 190, 140});
            b.record(emf::kEndPath, {});
            b.record(emf::kSelectClipPath, {mode});
            brush(b, 1, rgb(30, 90, 220));
            b.record(emf::kSelectObject, {kNullPen});
            rectangle(b, 0, 0, W + 1, H + 1);
            return b.bytes();
        });
    }
    add("emf_offset_clip_and_meta_region", [] {
        EmfBuilder b(W, H, 4);
        b.record(emf::kSelectObject, {kNullPen});
        b.record(emf::kIntersectClipRect, {10, 10, 110, 80});
        b.record(emf::kSetMetaRgn, {});
        // The meta region stays: a clip selected now applies within it.
        b.record(emf::kIntersectClipRect, {50, 0, 200, 150});
        brush(b, 1, rgb(220, 0, 0));
        rectangle(b, 0, 0, W + 1, H + 1);
        b.record(emf::kExtSelectClipRgn, {0, gdi::RGN_COPY});  // no region: the clip is reset
        b.record(emf::kIntersectClipRect, {0, 0, 80, 60});
        b.record(emf::kOffsetClipRgn, {60, 60});
        brush(b, 2, rgb(0, 0, 220));
        rectangle(b, 0, 0, W + 1, H + 1);
        return b.bytes();
    });

    // ---- fills
    const auto vertex = [](Fields& f, int x, int y, int r, int g, int bl) {
        f.insert(f.end(), {x, y, int32_t(uint32_t(r << 8) | (uint32_t(g << 8) << 16)), int32_t(uint32_t(bl << 8))});
    };
    add("emf_gradient_rectangles", [vertex] {
        EmfBuilder b(W, H, 4);
        // bounds, vertices, meshes, mode, then vertices (x, y, red, green, blue, alpha as
        // 16-bit values) and meshes
        for (int mode = 0; mode <= 1; ++mode) {
            Fields f = {0, 0, -1, -1, 4, 2, mode};
            const int y = mode == 0 ? 0 : 75;
            vertex(f, 10, y + 5, 255, 0, 0);
            vertex(f, 95, y + 70, 0, 0, 255);
            vertex(f, 105, y + 5, 0, 255, 0);
            vertex(f, 190, y + 70, 255, 255, 0);
            f.insert(f.end(), {0, 1, 2, 3});
            b.record(emf::kGradientFill, f);
        }
        return b.bytes();
    });
    add("emf_gradient_triangles", [vertex] {
        EmfBuilder b(W, H, 4);
        Fields f = {0, 0, -1, -1, 5, 2, 2};
        vertex(f, 10, 140, 255, 0, 0);
        vertex(f, 100, 10, 0, 255, 0);
        vertex(f, 190, 140, 0, 0, 255);
        vertex(f, 100, 140, 255, 255, 255);
        vertex(f, 190, 10, 0, 0, 0);
        f.insert(f.end(), {0, 1, 3, 1, 4, 2});
        b.record(emf::kGradientFill, f);
        return b.bytes();
    });
    add("emf_region_fill_frame_paint_invert", [] {
        EmfBuilder b(W, H, 8);
        b.record(emf::kCreateBrushIndirect, {1, 0, int32_t(rgb(0, 128, 255)), 0});
        b.record(emf::kCreateBrushIndirect, {2, 2, int32_t(rgb(200, 0, 0)), 4});
        brush(b, 3, rgb(255, 200, 0));
        const auto region = [](const std::vector<gdi::RECT>& rects) {
            Fields f = {32, 1, int32_t(rects.size()), int32_t(16 * rects.size()), 0, 0, 0, 0};
            for (const gdi::RECT& r : rects) f.insert(f.end(), {r.left, r.top, r.right, r.bottom});
            return f;
        };
        const std::vector<gdi::RECT> shape = {{10, 10, 90, 40}, {30, 40, 70, 70}};
        const auto withBounds = [](Fields head, const Fields& data) {
            head.insert(head.end(), data.begin(), data.end());
            return head;
        };
        const Fields data = region(shape);
        b.record(emf::kFillRgn, withBounds({0, 0, -1, -1, int32_t(4 * data.size()), 1}, data));
        const Fields moved = region({{110, 10, 190, 40}, {130, 40, 170, 70}});
        b.record(emf::kFrameRgn, withBounds({0, 0, -1, -1, int32_t(4 * moved.size()), 2, 4, 3}, moved));
        const Fields low = region({{10, 80, 90, 110}, {30, 110, 70, 140}});
        b.record(emf::kPaintRgn, withBounds({0, 0, -1, -1, int32_t(4 * low.size())}, low));
        brush(b, 4, rgb(0, 160, 0));
        rectangle(b, 100, 80, 195, 145);
        const Fields inverted = region({{110, 90, 190, 120}, {130, 120, 170, 140}});
        b.record(emf::kInvertRgn, withBounds({0, 0, -1, -1, int32_t(4 * inverted.size())}, inverted));
        return b.bytes();
    });
    // Pattern brushes: an 8-bit DIB brush, a monochrome brush in the text and background
    // colours, and the brush origin moving the pattern.
    add("emf_pattern_brushes", [] {
        EmfBuilder b(W, H, 4);
        const Bytes colours = dib(8, 8, 8, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF},
                                  [](int x, int y) { return uint32_t((x / 2 + y / 4) % 4); });
        // index, usage, offBmi, cbBmi, offBits, cbBits
        b.record(emf::kCreateDibPatternBrushPt, Fields{1, 0, 32, int32_t(kInfoBytes(4)), int32_t(32 + kInfoBytes(4)), 64}, colours);
        const Bytes mono = dib(8, 8, 1, {0x00000000, 0x00FFFFFF}, [](int x, int y) { return uint32_t((x + y) % 4 < 2); });
        b.record(emf::kCreateMonoBrush, Fields{2, 1, 32, int32_t(kInfoBytes(2)), int32_t(32 + kInfoBytes(2)), 32}, mono);
        b.record(emf::kSelectObject, {kNullPen});
        b.record(emf::kSelectObject, {1});
        rectangle(b, 5, 5, 95, 70);
        b.record(emf::kSetBrushOrgEx, {3, 2});
        rectangle(b, 105, 5, 195, 70);
        b.record(emf::kSetBrushOrgEx, {0, 0});
        b.record(emf::kSelectObject, {2});
        b.record(emf::kSetTextColor, {int32_t(rgb(200, 0, 0))});
        b.record(emf::kSetBkColor, {int32_t(rgb(255, 240, 150))});
        b.record(emf::kEllipse, {5, 80, 95, 145});
        // A blit without a source: bounds, destination, rop, source origin, transform,
        // background, usage, and no bitmap.
        b.record(emf::kBitBlt, {0, 0, -1, -1, 105, 80, 90, 65, int32_t(gdi::PATCOPY), 0, 0, 0x3F800000, 0, 0,
                                0x3F800000, 0, 0, 0, 0, 0, 0, 0, 0});
        return b.bytes();
    });

    // ---- pens
    // Patterns and hatches of a picture whose frame starts 28 pixels into its reference
    // device, before and after EMR_SETBRUSHORGEX: both count from the destination's pixels.
    add("emf_brush_origin_framed", [] {
        EmfBuilder b(W, H, 4);
        const Bytes colours = dib(8, 8, 8, {0x00C00000, 0x0000A000, 0x000000FF, 0x00FFFFFF},
                                  [](int x, int y) { return uint32_t(x % 8 / 4 + 2 * (y % 8 / 4)); });
        b.record(emf::kCreateDibPatternBrushPt, Fields{1, 0, 32, int32_t(kInfoBytes(4)), int32_t(32 + kInfoBytes(4)), 64}, colours);
        b.record(emf::kSelectObject, {kNullPen});
        for (const gdi::POINT origin : {gdi::POINT{0, 0}, gdi::POINT{3, 2}}) {
            b.record(emf::kSetBrushOrgEx, {origin.x, origin.y});
            const int top = origin.x ? 90 : 28;
            b.record(emf::kSelectObject, {1});
            rectangle(b, 28, top, 140, top + 62);
            brush(b, 2, rgb(0, 0, 160), 2, 5);  // HS_DIAGCROSS
            rectangle(b, 140, top, 201, top + 62);
        }
        Bytes bytes = b.bytes();
        // bounds and frame from (28, 28) pixels: 741 hundredths of a millimetre at 96 DPI
        for (const size_t at : {8, 12, 24, 28})
            for (int k = 0; k < 4; ++k) bytes[at + k] = uint8_t((at < 24 ? 28u : 741u) >> (8 * k));
        return bytes;
    });
    add("emf_pen_caps_and_joins", [] {
        EmfBuilder b(W, H, 8);
        // index, bitmap offset and size, bits offset and size, style, width, brush style,
        // colour, hatch, style entries
        constexpr int kGeometric = 0x10000;
        const int caps[] = {0x000, 0x100, 0x200}, joins[] = {0x0000, 0x1000, 0x2000};
        for (int i = 0; i < 3; ++i) {
            b.record(emf::kExtCreatePen, {1 + i, 0, 0, 0, 0, kGeometric | caps[i] | joins[i], 14, 0, int32_t(rgb(60, 60, 200)), 0, 0});
            b.record(emf::kSelectObject, {1 + i});
            points(b, emf::kPolyline, {{15 + 65 * i, 130}, {35 + 65 * i, 20}, {55 + 65 * i, 130}});
        }
        pen(b, 5, 0, 1, rgb(255, 255, 255));
        for (int i = 0; i < 3; ++i) points(b, emf::kPolyline, {{15 + 65 * i, 130}, {35 + 65 * i, 20}, {55 + 65 * i, 130}});
        return b.bytes();
    });
    // Lines that begin and end on one device pixel draw nothing, as plotting programs' dots
    // and dashes of a fraction of a pixel under a scaled mapping show; wide pens too.
    add("emf_lines_within_a_pixel", [] {
        EmfBuilder b(W, H, 8);
        const int widths[] = {0, 1, 5};
        for (int row = 0; row < 3; ++row) {
            pen(b, 1 + row, 0, widths[row], rgb(0, 0, 160));
            for (int k = 0; k < 12; ++k) {
                const int x = 10 + 15 * k, y = 10 + 15 * row;
                b.record(emf::kMoveToEx, {x, y});
                b.record(emf::kLineTo, {x, y});
            }
            b.record(emf::kDeleteObject, {1 + row});
        }
        // Twenty logical units to a pixel: dashes of a third of a pixel, one every 0.9.
        b.record(emf::kSetMapMode, {8});
        b.record(emf::kSetWindowExtEx, {20 * W, 20 * H});
        b.record(emf::kSetViewportExtEx, {W, H});
        for (int row = 0; row < 4; ++row) {
            pen(b, 4, 0, row < 2 ? 0 : 13, rgb(160, 0, 0));
            const int y = 20 * (60 + 15 * row), length = row % 2 ? 13 : 6;
            for (int x = 20 * 10; x < 20 * 190; x += 18) {
                b.record(emf::kMoveToEx, {x, y});
                b.record(emf::kLineTo, {x + length, y});
            }
            for (int y0 = 20 * 125; row == 0 && y0 < 20 * 145; y0 += 18) {
                b.record(emf::kMoveToEx, {20 * 100, y0});
                b.record(emf::kLineTo, {20 * 100, y0 + 6});
            }
            b.record(emf::kDeleteObject, {4});
        }
        return b.bytes();
    });
    add("emf_pen_miter_limit", [] {
        EmfBuilder b(W, H, 8);
        b.record(emf::kExtCreatePen, {1, 0, 0, 0, 0, 0x10000 | 0x200 | 0x2000, 10, 0, int32_t(rgb(0, 120, 0)), 0, 0});
        b.record(emf::kSelectObject, {1});
        const auto f = [](float v) { int32_t i; std::memcpy(&i, &v, 4); return i; };
        points(b, emf::kPolyline, {{10, 60}, {90, 40}, {10, 20}});
        b.record(emf::kSetMiterLimit, {f(2)});
        points(b, emf::kPolyline, {{110, 60}, {190, 40}, {110, 20}});
        b.record(emf::kSetMiterLimit, {f(20)});
        points(b, emf::kPolyline, {{10, 140}, {90, 120}, {10, 100}});
        return b.bytes();
    });
    add("emf_pen_user_styles", [] {
        EmfBuilder b(W, H, 8);
        // PS_USERSTYLE with its entries after the fixed fields
        b.record(emf::kExtCreatePen, {1, 0, 0, 0, 0, 0x10000 | 7 | 0x200, 6, 0, int32_t(rgb(150, 0, 150)), 0, 4, 20, 10, 5, 10});
        b.record(emf::kSelectObject, {1});
        b.record(emf::kMoveToEx, {10, 30});
        b.record(emf::kLineTo, {190, 30});
        b.record(emf::kExtCreatePen, {2, 0, 0, 0, 0, 7, 1, 0, int32_t(rgb(0, 0, 0)), 0, 2, 3, 2});
        b.record(emf::kSelectObject, {2});
        b.record(emf::kMoveToEx, {10, 70});
        b.record(emf::kLineTo, {190, 70});
        b.record(emf::kExtCreatePen, {3, 0, 0, 0, 0, 8, 1, 0, int32_t(rgb(0, 0, 0)), 0, 0});  // PS_ALTERNATE
        b.record(emf::kSelectObject, {3});
        b.record(emf::kMoveToEx, {10, 110});
        b.record(emf::kLineTo, {190, 110});
        for (int style = 1; style <= 4; ++style) {
            b.record(emf::kExtCreatePen, {3 + style, 0, 0, 0, 0, 0x10000 | style | 0x200, 4, 0, int32_t(rgb(200, 60, 0)), 0, 0});
            b.record(emf::kSelectObject, {3 + style});
            b.record(emf::kMoveToEx, {10, 120 + 6 * style});
            b.record(emf::kLineTo, {190, 120 + 6 * style});
        }
        return b.bytes();
    });
    // A PS_USERSTYLE pen without entries cannot be made: the lines keep the pen before it.
    add("emf_pen_user_style_without_entries", [] {
        EmfBuilder b(W, H, 4);
        b.record(emf::kExtCreatePen, {1, 0, 0, 0, 0, 0x10000, 10, 0, int32_t(rgb(200, 0, 0)), 0, 0});
        b.record(emf::kSelectObject, {1});
        b.record(emf::kMoveToEx, {10, 20});
        b.record(emf::kLineTo, {190, 20});
        b.record(emf::kExtCreatePen, {2, 0, 0, 0, 0, 0x10000 | 7, 4, 0, int32_t(rgb(0, 0, 200)), 0, 0});
        b.record(emf::kSelectObject, {2});
        for (int y = 60; y <= 130; y += 35) {
            b.record(emf::kMoveToEx, {10, y});
            b.record(emf::kLineTo, {190, y});
        }
        return b.bytes();
    });
    add("emf_widen_path", [] {
        EmfBuilder b(W, H, 8);
        // Flat ends and the winding rule: how the two renderers end and overlap the outline's
        // pieces is not what this file asks.
        b.record(emf::kExtCreatePen, {1, 0, 0, 0, 0, 0x10000 | 0x200 | 0x2000, 16, 0, 0, 0, 0});
        b.record(emf::kSelectObject, {1});
        b.record(emf::kSetPolyFillMode, {2});
        brush(b, 2, rgb(255, 120, 0));
        b.record(emf::kBeginPath, {});
        points(b, emf::kPolyline, {{20, 130}, {60, 20}, {140, 120}, {180, 30}});
        b.record(emf::kEndPath, {});
        b.record(emf::kWidenPath, {});
        b.record(emf::kSelectObject, {kBlackPen});
        b.record(emf::kStrokeAndFillPath, {0, 0, -1, -1});
        return b.bytes();
    });

    add("emf_flood_fill", [] {
        EmfBuilder b(W, H, 8);
        pen(b, 1, 0, 3, rgb(0, 0, 0));
        b.record(emf::kSelectObject, {kNullBrush});
        b.record(emf::kEllipse, {10, 10, 100, 140});
        // Painted white: the surface fill looks for drawn white, not the page's.
        b.record(emf::kSelectObject, {kStock | 0});
        rectangle(b, 110, 20, 190, 130);
        brush(b, 2, rgb(0, 160, 255));
        // start point, colour, mode: bounded by black, then the white surface
        b.record(emf::kExtFloodFill, {55, 75, int32_t(rgb(0, 0, 0)), gdi::FLOODFILLBORDER});
        brush(b, 3, rgb(255, 180, 0));
        b.record(emf::kExtFloodFill, {150, 75, int32_t(rgb(255, 255, 255)), gdi::FLOODFILLSURFACE});
        return b.bytes();
    });

    // ---- raster operations
    add("emf_rop2_modes", [] {
        EmfBuilder b(W, H, 8);
        b.record(emf::kSelectObject, {kNullPen});
        brush(b, 1, rgb(0, 160, 255));
        rectangle(b, 0, 0, W + 1, 75);
        for (int mode = 1; mode <= 16; ++mode) {
            b.record(emf::kSetRop2, {mode});
            pen(b, 2, 0, 5, rgb(255, 128, 0));
            const int x = 6 + (mode - 1) * 12;
            b.record(emf::kMoveToEx, {x, 5});
            b.record(emf::kLineTo, {x, 145});
            // The outline in the fill's colour: where a null pen leaves the rectangle's edge
            // is a question of its own.
            pen(b, 2, 0, 1, rgb(200, 0, 100));
            brush(b, 3, rgb(200, 0, 100));
            rectangle(b, x + 3, 40, x + 10, 110);
        }
        return b.bytes();
    });
    // Filled rectangles whose pen reads the destination: a one-pixel pen over the fill, a
    // wider one over what lay under the shape, as the fill stops where the pen begins.
    add("emf_rop2_wide_pens", [] {
        EmfBuilder b = rop2Page();
        for (size_t m = 0; m < std::size(kRop2Modes); ++m) {
            b.record(emf::kSetRop2, {kRop2Modes[m]});
            for (int k = 0; k < 3; ++k) {
                pen(b, 2, 0, 1 << k, rgb(200, 100, 0));  // 1, 2 and 4 pixels
                const int x = 6 + int(m) * 32, y = 6 + k * 48;
                rectangle(b, x, y, x + 24, y + 38);
            }
        }
        return b.bytes();
    });
    // The same in paths: EMR_STROKEANDFILLPATH of rectangles with 1-, 2- and 4-pixel pens in
    // each mode, and EMR_FILLPATH of one with the null pen (its box holds its edges there too).
    add("emf_rop2_wide_pen_paths", [] {
        EmfBuilder b = rop2Page();
        for (size_t m = 0; m < std::size(kRop2Modes); ++m) {
            b.record(emf::kSetRop2, {kRop2Modes[m]});
            for (int k = 0; k < 3; ++k) {
                pen(b, 2, 0, 1 << k, rgb(200, 100, 0));
                const int x = 6 + int(m) * 32, y = 6 + k * 48;
                b.record(emf::kBeginPath, {});
                rectangle(b, x, y, x + 24, y + 38);
                b.record(emf::kEndPath, {});
                b.record(emf::kStrokeAndFillPath, {0, 0, W, H});
            }
        }
        b.record(emf::kSetRop2, {13});
        b.record(emf::kSelectObject, {kNullPen});
        b.record(emf::kBeginPath, {});
        rectangle(b, 190, 40, 196, 110);
        b.record(emf::kEndPath, {});
        b.record(emf::kFillPath, {0, 0, W, H});
        return b.bytes();
    });
    // The same with curves, chords, pies and polygons.
    add("emf_rop2_wide_pen_shapes", [] {
        EmfBuilder b = rop2Page();
        pen(b, 2, 0, 5, rgb(200, 100, 0));
        for (int row = 0; row < 2; ++row) {
            b.record(emf::kSetRop2, {row == 0 ? 7 : 6});  // R2_XORPEN, R2_NOT
            const int y0 = 8 + row * 72, y1 = y0 + 60, ym = (y0 + y1) / 2;
            b.record(emf::kEllipse, {8, y0, 44, y1});
            b.record(emf::kRoundRect, {48, y0, 84, y1, 16, 16});
            b.record(emf::kPie, {88, y0, 124, y1, 124, ym, 106, y0});
            b.record(emf::kChord, {128, y0, 164, y1, 164, y0, 128, y1});
            // The second polygon's pen is an extended one: geometric, 6 wide, mitred joins.
            if (row == 1) b.record(emf::kExtCreatePen, {3, 0, 0, 0, 0, 0x10000 | 0x2000, 6, 0, int32_t(rgb(200, 100, 0)), 0, 0});
            if (row == 1) b.record(emf::kSelectObject, {3});
            points(b, emf::kPolygon, {{168, y0}, {195, y0 + 10}, {185, y1}, {170, y1 - 15}});
        }
        return b.bytes();
    });
    // Which boxes hold their right and bottom edges: EMR_RECTANGLE's do, 1:1, doubled,
    // halved (its odd coordinates land on halves) and flipped, with null, thin and 2-pixel
    // pens (wider ones round their corners); the clip rectangles and the region beside them
    // do not.
    add("emf_box_edges", [] {
        EmfBuilder b(W, H, 8);
        brush(b, 1, rgb(230, 40, 40));
        // The last row's mapping turns y upside down (y' = 274 - y), so its boxes' corners
        // come out in the other order.
        const struct {
            int window, viewport, top, height, flip;
        } rows[] = {{1, 1, 8, 30, 0}, {1, 2, 50, 30, 0}, {2, 1, 93, 30, 0}, {1, 1, 127, 20, 274}};
        for (const auto& row : rows) {
            b.record(emf::kSetMapMode, {8});  // MM_ANISOTROPIC
            b.record(emf::kSetWindowExtEx, {row.window, row.window});
            b.record(emf::kSetViewportExtEx, {row.viewport, row.flip ? -row.viewport : row.viewport});
            b.record(emf::kSetViewportOrgEx, {0, row.flip});
            const auto logical = [&](int device) { return device * row.window / row.viewport + (row.window > 1); };
            for (int k = 0; k < 3; ++k) {
                if (k == 0) b.record(emf::kSelectObject, {kNullPen});
                else pen(b, 2, 0, k == 1 ? 1 : 2 * row.window / row.viewport, rgb(0, 0, 200));
                const int x = 8 + 40 * k;
                rectangle(b, logical(x), logical(row.top), logical(x + 30), logical(row.top + row.height));
            }
        }
        b.record(emf::kSetViewportOrgEx, {0, 0});
        b.record(emf::kSetMapMode, {1});
        b.record(emf::kSelectObject, {kNullPen});
        brush(b, 3, rgb(0, 170, 60));
        b.record(emf::kSaveDc, {});
        b.record(emf::kIntersectClipRect, {130, 8, 160, 38});
        rectangle(b, 125, 3, 165, 43);
        b.record(emf::kRestoreDc, {-1});
        b.record(emf::kSaveDc, {});
        b.record(emf::kExcludeClipRect, {140, 60, 150, 70});
        rectangle(b, 130, 50, 160, 80);
        b.record(emf::kRestoreDc, {-1});
        // EMR_FILLRGN of one rectangle: bounds, data size, brush, then the region's header
        // (size, type, count, bytes, box) and its rectangle.
        const Fields region = {32, 1, 1, 16, 130, 93, 160, 123, 130, 93, 160, 123};
        Fields f = {130, 93, 159, 122, int32_t(4 * region.size()), 1};
        f.insert(f.end(), region.begin(), region.end());
        b.record(emf::kFillRgn, f);
        return b.bytes();
    });
    // Each hatch's 8 x 8 cell, from brush origins (0, 0) and (3, 5), opaque, then transparent
    // over a grey band.
    add("emf_hatch_cells", [] {
        EmfBuilder b(W, H, 8);
        b.record(emf::kSelectObject, {kNullPen});
        brush(b, 1, rgb(200, 200, 200));
        rectangle(b, 0, 104, W, 146);
        b.record(emf::kSetBkColor, {int32_t(rgb(255, 250, 200))});
        const struct {
            int x, y, top, mode;
        } rows[] = {{0, 0, 4, 2}, {3, 5, 54, 2}, {0, 0, 108, 1}};
        for (const auto& row : rows) {
            b.record(emf::kSetBrushOrgEx, {row.x, row.y});
            b.record(emf::kSetBkMode, {row.mode});
            for (int hatch = 0; hatch < 6; ++hatch) {
                brush(b, 2, rgb(0, 0, 160), 2, hatch);
                const int x = 4 + 33 * hatch;
                rectangle(b, x, row.top, x + 28, row.top + 34);
            }
        }
        return b.bytes();
    });
    for (const uint32_t type : {uint32_t(emf::kBitBlt), uint32_t(emf::kStretchBlt), uint32_t(emf::kStretchDiBits)}) {
        const std::string name = type == emf::kBitBlt ? "bitblt" : type == emf::kStretchBlt ? "stretchblt" : "stretchdibits";
        add("emf_rop3_" + name, [type] {
            EmfBuilder b(W, H, 8);
            // A background of stripes to combine with, and a hatched brush as the pattern.
            b.record(emf::kSelectObject, {kNullPen});
            brush(b, 1, rgb(0, 200, 120));
            for (int y = 0; y < H; y += 20) rectangle(b, 0, y, W + 1, y + 10);
            brush(b, 2, rgb(180, 0, 200), 2, 5);
            const Bytes src = picture24(16, 16);
            for (size_t i = 0; i < std::size(rops); ++i) {
                const int x = 5 + int(i % 5) * 39, y = 5 + int(i / 5) * 48;
                if (type == emf::kStretchDiBits) {
                    stretchDibits(b, x, y, 34, 40, src, 0, 16, 16, rops[i]);
                    continue;
                }
                // bounds, destination, rop, source origin, source transform, background,
                // usage, offBmi, cbBmi, offBits, cbBits[, source size]
                const bool stretch = type == emf::kStretchBlt;
                const int32_t fixed = stretch ? 108 : 100;
                Fields f = {0, 0, -1, -1, x, y, stretch ? 34 : 16, stretch ? 40 : 16, int32_t(rops[i]), 0, 0,
                            0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, fixed, 40, fixed + 40, int32_t(src.size() - 40)};
                if (stretch) f.insert(f.end(), {16, 16});
                b.record(type, f, src);
            }
            return b.bytes();
        });
    }
    // With the flags byte of the blend function 0, and 0x80 as office programs write it in
    // the icons they keep for embedded objects, which the system ignores.
    for (const uint32_t flags : {0u, 0x80u}) {
        add(flags ? "emf_alphablend_flags" : "emf_alphablend", [flags] {
            EmfBuilder b(W, H, 8);
            b.record(emf::kSelectObject, {kNullPen});
            brush(b, 1, rgb(0, 0, 0));
            rectangle(b, 0, 50, W + 1, 100);
            const Bytes straight = picture24(16, 16);
            const Bytes withAlpha = dib(16, 16, 32, {}, [](int x, int y) {
                const uint32_t a = uint32_t(x * 16), c = (y < 8 ? 255u : 64u) * a / 255;  // premultiplied
                return (a << 24) | (c << 16) | (c / 2 << 8);
            });
            alphaBlend(b, 10, 10, 80, 130, 128u << 16 | flags << 8, straight);  // constant alpha one half
            alphaBlend(b, 110, 10, 80, 130, kSourceAlpha | flags << 8, withAlpha);
            return b.bytes();
        });
    }
    // A world transform that mirrors the destination mirrors the bitmap, as Java's EMF
    // writers flip their images' rows with one.
    add("emf_alphablend_mirrored", [] {
        EmfBuilder b(W, H, 8);
        b.record(emf::kSelectObject, {kNullPen});
        brush(b, 1, rgb(0, 0, 0));
        rectangle(b, 0, 70, W + 1, 80);
        const Bytes arrow = dib(16, 12, 32, {}, [](int x, int y) {
            const bool inside = y >= 4 && y < 8 ? x < 12 : x >= 8 && x < 16 - std::abs(2 * y - 11) / 2;
            return inside ? (y < 6 ? 0xFFC02000u : 0xFF20A020u) : 0x40000040u;  // premultiplied
        });
        const struct {
            double sx, sy;
        } mirrors[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        for (size_t k = 0; k < std::size(mirrors); ++k) {
            const double left = 5 + 49 * double(k), width = 44;
            for (int row = 0; row < 2; ++row) {
                const double top = 10 + 75 * row, height = 55;
                world(b, mirrors[k].sx, 0, 0, mirrors[k].sy, mirrors[k].sx > 0 ? left : left + width,
                      mirrors[k].sy > 0 ? top : top + height);
                // the second row stretches a part of the source
                alphaBlend(b, 0, 0, int(width), int(height), row ? (200u << 16) | (1u << 24) : kSourceAlpha, arrow,
                           row ? std::array<int32_t, 4>{2, 1, 12, 10} : std::array<int32_t, 4>{0, 0, 16, 12});
            }
        }
        return b.bytes();
    });
    add("emf_transparentblt", [] {
        EmfBuilder b(W, H, 8);
        b.record(emf::kSelectObject, {kNullPen});
        brush(b, 1, rgb(120, 120, 255));
        rectangle(b, 0, 0, W + 1, H + 1);
        const Bytes src = picture24(16, 16);
        // as the stretch form, the transparent colour in the rop field
        Fields f = {0, 0, -1, -1, 20, 20, 160, 110, int32_t(0xFF0000), 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0,
                    108, 40, 148, int32_t(src.size() - 40), 16, 16};
        b.record(emf::kTransparentBlt, f, src);
        return b.bytes();
    });
    add("emf_maskblt", [] {
        EmfBuilder b(W, H, 8);
        b.record(emf::kSelectObject, {kNullPen});
        brush(b, 1, rgb(255, 255, 160));
        rectangle(b, 0, 0, W + 1, H + 1);
        const Bytes src = picture24(16, 16);
        const Bytes mask = dib(16, 16, 1, {0x000000, 0xFFFFFF}, [](int x, int y) { return uint32_t((x - 8) * (x - 8) + (y - 8) * (y - 8) < 40); });
        // bounds, destination, rop, source origin, transform, background, usage, offBmi,
        // cbBmi, offBits, cbBits, mask origin, mask usage, offBmiMask, cbBmiMask,
        // offBitsMask, cbBitsMask
        const int32_t fixed = 128, srcAt = fixed, maskAt = fixed + int32_t(src.size());
        Bytes trailing = src;
        trailing.insert(trailing.end(), mask.begin(), mask.end());
        for (int i = 0; i < 2; ++i) {
            const uint32_t rop = i == 0 ? 0xCCAA0020u : 0xAACC0020u;  // source where the mask is 1, or where it is 0
            Fields f = {0, 0, -1, -1, 20 + 90 * i, 30, 16, 16, int32_t(rop), 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0,
                        0, 0, srcAt, 40, srcAt + 40, int32_t(src.size() - 40), 0, 0, 0, maskAt, int32_t(kInfoBytes(2)),
                        maskAt + int32_t(kInfoBytes(2)), int32_t(mask.size() - kInfoBytes(2))};
            b.record(emf::kMaskBlt, f, trailing);
        }
        return b.bytes();
    });
    add("emf_plgblt", [] {
        EmfBuilder b(W, H, 8);
        const Bytes src = picture24(16, 16);
        // bounds, three corners, source origin and size, transform, background, usage,
        // offBmi, cbBmi, offBits, cbBits, mask origin, mask usage, offBmiMask, cbBmiMask,
        // offBitsMask, cbBitsMask
        Fields f = {0, 0, -1, -1, 60, 10, 180, 50, 20, 110, 0, 0, 16, 16, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0,
                    140, 40, 180, int32_t(src.size() - 40), 0, 0, 0, 0, 0, 0, 0};
        b.record(emf::kPlgBlt, f, src);
        return b.bytes();
    });
    // FILLRGN and FRAMERGN with stock brushes, named by an index with the high bit set. The
    // reference crashes on such an index here; its PNG is the reference's drawing of this
    // file with the same brushes made as objects (stockRegions(false)).
    add("emf_region_stock_brushes", [] { return stockRegions(true); });
    // The region records' regions are in logical units: the same four records as
    // emf_region_fill_frame_paint_invert under a mapping that halves and moves them.
    add("emf_region_mapped", [] {
        EmfBuilder b(W, H, 8);
        b.record(emf::kSetMapMode, {8});
        b.record(emf::kSetWindowExtEx, {1000, 1000});
        b.record(emf::kSetViewportExtEx, {500, 500});
        b.record(emf::kSetWindowOrgEx, {-40, -20});
        b.record(emf::kCreateBrushIndirect, {1, 0, int32_t(rgb(0, 128, 255)), 0});
        b.record(emf::kCreateBrushIndirect, {2, 0, int32_t(rgb(200, 0, 0)), 0});
        brush(b, 3, rgb(255, 200, 0));
        regionRecord(b, emf::kFillRgn, {1}, {{20, 20, 180, 80}, {60, 80, 140, 140}});
        regionRecord(b, emf::kFrameRgn, {2, 8, 6}, {{220, 20, 340, 80}, {260, 80, 300, 140}});
        regionRecord(b, emf::kPaintRgn, {}, {{20, 160, 180, 220}, {60, 220, 140, 260}});
        brush(b, 4, rgb(0, 160, 0));
        rectangle(b, 200, 160, 340, 260);
        regionRecord(b, emf::kInvertRgn, {}, {{220, 170, 320, 210}, {240, 210, 300, 250}});
        return b.bytes();
    });
    // A scan of thin dark lines shrunk in each stretch mode: both axes, one axis shrunk and
    // the other grown, mirrored, and with SRCAND onto a colour; by STRETCHDIBITS (1 bpp) in
    // the upper row and STRETCHBLT (24 bpp) in the lower.
    // The last: the mode is part of the saved state, so HALFTONE set after a SaveDC is gone
    // after the RestoreDC and the default BLACKONWHITE draws.
    for (int mode = gdi::BLACKONWHITE; mode <= gdi::HALFTONE + 1; ++mode) {
        add("emf_stretch_mode_" + stretchModeName(mode), [mode] {
            EmfBuilder b(W, H, 4);
            setStretchMode(b, mode, {emf::kSaveDc, emf::kSetStretchBltMode, emf::kRestoreDc});
            b.record(emf::kSelectObject, {kNullPen});
            brush(b, 1, rgb(255, 200, 0));
            rectangle(b, 150, 0, W + 1, H + 1);
            const Bytes mono = scan(1), colour = scan(24);
            const int table = 2;
            scanPlacements([&](bool first, int x, int y, int cx, int cy, uint32_t rop) {
                if (first) {
                    stretchDibits(b, x, y, cx, cy, mono, table, kScanSide, kScanSide, rop);
                    return;
                }
                Fields f = {0, 0, -1, -1, x, y, cx, cy, int32_t(rop), 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0,
                            108, 40, 148, int32_t(colour.size() - 40), kScanSide, kScanSide};
                b.record(emf::kStretchBlt, f, colour);
            });
            return b.bytes();
        });
    }
    // DIBs of the kinds the two earlier producers never wrote, each by STRETCHDIBITS and by
    // BITBLT: 1 bpp with a colour table of its own (the DC's colours do not speak), top-down
    // rows, BI_BITFIELDS at 16 bpp (5-6-5) and at 32 bpp with blue in the high byte, 4 bpp.
    add("emf_dib_kinds", [] {
        EmfBuilder b(W, H, 4);
        b.record(emf::kSetTextColor, {int32_t(rgb(0, 160, 0))});
        b.record(emf::kSetBkColor, {int32_t(rgb(255, 255, 0))});
        const auto both = [&](int x, int y, const Bytes& src, int tableEntries) {
            stretchDibits(b, x, y, 40, 40, src, tableEntries, 16, 16, gdi::SRCCOPY);
            const int32_t info = int32_t(kInfoBytes(tableEntries));
            Fields f = {0, 0, -1, -1, x + 45, y, 16, 16, int32_t(gdi::SRCCOPY), 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0,
                        0, 0, 100, info, 100 + info, int32_t(src.size()) - info};
            b.record(emf::kBitBlt, f, src);
        };
        both(5, 5, dib(16, 16, 1, {0x00FF0000, 0x000000FF}, [](int x, int y) { return uint32_t((x / 4 + y / 4) % 2); }), 2);
        Bytes topDown = picture24(16, 16);
        const int32_t up = -16;
        std::memcpy(topDown.data() + 8, &up, 4);
        both(70, 5, topDown, 0);
        std::vector<uint32_t> sixteen;
        for (uint32_t i = 0; i < 16; ++i) sixteen.push_back((i * 16) << 16 | (255 - i * 16) << 8 | (i % 4) * 80);
        both(135, 5, dib(16, 16, 4, sixteen, [](int x, int y) { return uint32_t((x + y) % 16); }), 16);
        // The masks stand where a colour table would, three entries.
        const auto withMasks = [](Bytes d, std::vector<uint32_t> masks) {
            const uint32_t bitfields = 3, noTable = 0;
            std::memcpy(d.data() + 16, &bitfields, 4);
            std::memcpy(d.data() + 32, &noTable, 4);
            for (size_t k = 0; k < 3; ++k) std::memcpy(d.data() + 40 + 4 * k, &masks[k], 4);
            return d;
        };
        both(5, 80, withMasks(dib(16, 16, 16, {0, 0, 0}, [](int x, int y) { return uint32_t((x * 2) << 11 | (y * 4) << 5 | 16); }),
                              {0xF800, 0x07E0, 0x001F}), 3);
        both(70, 80, withMasks(dib(16, 16, 32, {0, 0, 0}, [](int x, int y) { return uint32_t(x * 16 | (y * 16) << 8 | 0x400000); }),
                               {0x0000FF, 0x00FF00, 0xFF0000}), 3);
        return b.bytes();
    });
    // Colour tables of palette indices (DIB_PAL_COLORS), by STRETCHDIBITS and in DIB pattern
    // brushes: through the default palette, then through a palette of the file's own.
    add("emf_palette_indices", [] {
        EmfBuilder b(W, H, 8);
        const Bytes eight = paletteIndexedDib(8, 16), one = paletteIndexedDib(1, 2);
        const int32_t eightInfo = 40 + 2 * 16, oneInfo = 40 + 2 * 2;
        const auto draw = [&](int y, int32_t firstSlot) {
            for (const auto& [x, d, info] : {std::tuple{5, &eight, eightInfo}, std::tuple{50, &one, oneInfo}})
                b.record(emf::kStretchDiBits, Fields{0, 0, -1, -1, x, y, 0, 0, 16, 16, 80, info, 80 + info,
                                                     int32_t(d->size()) - info, 1, int32_t(gdi::SRCCOPY), 40, 40}, *d);
            // index, usage, offBmi, cbBmi, offBits, cbBits
            for (const auto& [x, d, info, slot] : {std::tuple{95, &eight, eightInfo, firstSlot}, std::tuple{140, &one, oneInfo, firstSlot + 1}}) {
                b.record(emf::kCreateDibPatternBrushPt, Fields{slot, 1, 32, info, 32 + info, int32_t(d->size()) - info}, *d);
                b.record(emf::kSelectObject, {slot});
                rectangle(b, x, y, x + 40, y + 40);
            }
        };
        draw(5, 1);
        // index, version, count, then red, green, blue and flags
        Fields palette = {3, 0x300 | (16 << 16)};
        for (const uint32_t c : sixteenColours()) palette.push_back(int32_t(c));
        b.record(emf::kCreatePalette, palette);
        b.record(emf::kSelectPalette, {3});
        b.record(emf::kRealizePalette, {});
        draw(60, 4);
        return b.bytes();
    });
    // The stock DC brush and DC pen draw in the colours a DC starts with (white and black),
    // which no record changes.
    add("emf_dc_brush_and_pen", [] {
        EmfBuilder b(W, H, 4);
        b.record(emf::kSelectObject, {kStock | 18});
        b.record(emf::kSelectObject, {kStock | 19});
        brush(b, 1, rgb(255, 0, 0));
        rectangle(b, 5, 5, 195, 145);
        b.record(emf::kSelectObject, {kStock | 18});
        b.record(emf::kSelectObject, {kStock | 19});
        rectangle(b, 20, 20, 100, 100);
        return b.bytes();
    });
    // SETDIBITSTODEVICE draws at one device pixel a pixel, whatever the picture's scale: a
    // page of 800 x 600 that the reference draws at half size.
    add("emf_setdibitstodevice", [] {
        EmfBuilder b(800, 600, 4);
        const Bytes src = picture24(160, 120);
        const int32_t bits = int32_t(src.size()) - 40;
        // bounds, destination, source origin and size, offBmi, cbBmi, offBits, cbBits, usage,
        // first scan and scans
        b.record(emf::kSetDiBitsToDevice, Fields{0, 0, -1, -1, 100, 100, 0, 0, 160, 120, 76, 40, 116, bits, 0, 0, 120}, src);
        // The band of scans 30 to 89 (from the bottom), as a printer driver writes it.
        const size_t stride = (160 * 3 + 3) & ~3;
        Bytes band(src.begin(), src.begin() + 40);
        band.insert(band.end(), src.begin() + 40 + 30 * long(stride), src.begin() + 40 + 90 * long(stride));
        b.record(emf::kSetDiBitsToDevice,
                 Fields{0, 0, -1, -1, 500, 300, 0, 0, 160, 120, 76, 40, 116, int32_t(band.size() - 40), 0, 30, 60}, band);
        return b.bytes();
    });
    // SETDIBITSTODEVICE of a top-down DIB: scans and the source's y count from the DIB's
    // bottom edge as for a bottom-up one (a source at y 0 too); a band keeps its rows in
    // memory order, the first given on top. Each case: source x, y, width, height, first
    // scan, scans.
    add("emf_setdibitstodevice_top_down", [] {
        EmfBuilder b(300, 200, 4);
        const Bytes down = topDown(64, 48, 24, {}, [](int x, int y) { return whereItIs(x, y, 64, 48); });
        for (size_t k = 0; k < std::size(kDibToDeviceCases); ++k) {
            const auto [sx, sy, cx, cy, start, scans] = kDibToDeviceCases[k];
            const Bytes band = scansOf(down, start, scans);
            b.record(emf::kSetDiBitsToDevice,
                     Fields{0, 0, -1, -1, 5 + int(k % 4) * 70, 5 + int(k / 4) * 60, sx, sy, cx, cy, 76, 40, 116,
                            int32_t(band.size() - 40), 0, start, scans},
                     band);
        }
        return b.bytes();
    });
    // Run-length coded DIBs through SETDIBITSTODEVICE and STRETCHDIBITS: the codes describe
    // the whole bitmap from its bottom row whatever band the record names (codes of the
    // whole bitmap, then of rows 16 to 31 alone, both named as that band), and a part of it.
    add("emf_setdibitstodevice_rle", [] {
        EmfBuilder b(W, H, 4);
        const int32_t info = int32_t(kInfoBytes(int(kBandColours.size())));
        const auto setDib = [&](const Bytes& d, int x, int y, int sx, int sy, int cx, int cy, int start, int scans) {
            b.record(emf::kSetDiBitsToDevice,
                     Fields{0, 0, -1, -1, x, y, sx, sy, cx, cy, 76, info, 76 + info, int32_t(d.size()) - info, 0, start, scans}, d);
        };
        for (const auto& [x, y, sx, sy, cx, cy, start, scans, from, to] : kRunLengthDibToDeviceCases)
            setDib(runLengthDib(64, 48, false, kBandColours, bandsAndDisc, from, to), x, y, sx, sy, cx, cy, start, scans);
        const Bytes four = runLengthDib(64, 48, true, kBandColours, bandsAndDisc);
        setDib(four, 55, 60, 0, 0, 64, 48, 0, 48);
        stretchDibits(b, 125, 60, 70, 80, four, int(kBandColours.size()), 64, 48, gdi::SRCCOPY);
        return b.bytes();
    });
    // Under a mapping with y up only the point moves: the bits still run down the device.
    add("emf_setdibitstodevice_y_up", [] {
        EmfBuilder b(800, 600, 4);
        b.record(emf::kSetMapMode, {8});
        b.record(emf::kSetWindowExtEx, {800, 600});
        b.record(emf::kSetViewportExtEx, {800, -600});
        b.record(emf::kSetViewportOrgEx, {0, 600});
        const Bytes src = picture24(160, 120);
        const int32_t bits = int32_t(src.size()) - 40;
        b.record(emf::kSetDiBitsToDevice, Fields{0, 0, -1, -1, 100, 500, 0, 0, 160, 120, 76, 40, 116, bits, 0, 0, 120}, src);
        return b.bytes();
    });
    return c;
}

// ---- the WMF files ------------------------------------------------------------------------

// Words of a WMF record from bytes (pairs, low first).
Fields words(const Bytes& bytes) {
    Fields w;
    for (size_t i = 0; i < bytes.size(); i += 2) w.push_back(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0));
    return w;
}

WmfBuilder page() { return WmfBuilder(0, 0, W, H, 96, 8); }

// META_TEXTOUT's words: count, the characters, y, x.
Fields textOutWords(int x, int y, const std::string& s) {
    Bytes chars(s.begin(), s.end());
    if (chars.size() % 2) chars.push_back(0);
    Fields t = {int32_t(s.size())};
    const Fields w = words(chars);
    t.insert(t.end(), w.begin(), w.end());
    t.insert(t.end(), {y, x});
    return t;
}

// META_SETDIBTODEV's words: usage, scans, first scan, source origin, size, destination, DIB.
Fields setDibToDev(int x, int y, int sx, int sy, int cx, int cy, int start, int scans, const Bytes& packed) {
    Fields f = {0, scans, start, sy, sx, cy, cx, y, x};
    const Fields d = words(packed);
    f.insert(f.end(), d.begin(), d.end());
    return f;
}

void wmfBrush(WmfBuilder& b, uint32_t colour, int style = 0, int hatch = 0) {
    b.record(wmf::kCreateBrushIndirect, {style, int32_t(colour & 0xFFFF), int32_t(colour >> 16), hatch});
}

void wmfSelect(WmfBuilder& b, int slot) { b.record(wmf::kSelectObject, {slot}); }

// Lines of META_EXTTEXTOUT at x 10, each in an Arial font of its character set.
Bytes wmfTextLines(int16_t height, bool transparent, const std::vector<std::tuple<int, int, std::string>>& lines) {
    WmfBuilder b = page();
    if (transparent) b.record(wmf::kSetBkMode, {1});
    for (const auto& [charSet, y, s] : lines) {
        Fields f = {height, 0, 0, 0, 400, 0, charSet << 8, 0, 0};
        Bytes name = {'A', 'r', 'i', 'a', 'l'};
        name.resize(32, 0);
        const Fields n = words(name);
        f.insert(f.end(), n.begin(), n.end());
        b.record(wmf::kCreateFontIndirect, f);
        wmfSelect(b, 0);
        // ExtTextOut: y, x, count, options, characters
        Bytes chars(s.begin(), s.end());
        if (chars.size() % 2) chars.push_back(0);
        Fields t = {y, 10, int32_t(s.size()), 0};
        const Fields w = words(chars);
        t.insert(t.end(), w.begin(), w.end());
        b.record(wmf::kExtTextOut, t);
        b.record(wmf::kDeleteObject, {0});
    }
    return b.bytes();
}

std::vector<Case> wmfCases() {
    std::vector<Case> c;
    const auto add = [&](std::string name, std::function<Bytes()> f) { c.push_back({std::move(name), std::move(f)}); };
    add("wmf_regions", [] {
        WmfBuilder b = page();
        wmfBrush(b, rgb(0, 128, 255));            // slot 0
        wmfBrush(b, rgb(200, 0, 0), 2, 4);        // slot 1
        b.record(wmf::kCreateRegion, wmfRegion({{10, 10, 90, 40}, {30, 40, 70, 70}}));      // 2
        b.record(wmf::kCreateRegion, wmfRegion({{110, 10, 190, 40}, {130, 40, 170, 70}}));  // 3
        b.record(wmf::kCreateRegion, wmfRegion({{10, 80, 90, 110}, {30, 110, 70, 140}}));   // 4
        b.record(wmf::kCreateRegion, wmfRegion({{110, 90, 190, 120}, {130, 120, 170, 140}}));  // 5
        // The system's field order: brush, region; height, width, brush, region.
        b.record(wmf::kFillRegion, {0, 2});
        b.record(wmf::kFrameRegion, {3, 4, 1, 3});
        wmfBrush(b, rgb(255, 200, 0));  // 6
        wmfSelect(b, 6);
        b.record(wmf::kPaintRegion, {4});
        b.record(wmf::kRectangle, {145, 195, 80, 100});
        b.record(wmf::kInvertRegion, {5});
        return b.bytes();
    });
    add("wmf_region_clip_and_offset", [] {
        WmfBuilder b = page();
        b.record(wmf::kCreateRegion, wmfRegion({{10, 10, 100, 60}, {40, 60, 160, 140}}));  // 0
        wmfBrush(b, rgb(0, 150, 80));  // 1
        wmfSelect(b, 1);
        b.record(wmf::kSelectClipRegion, {0});
        b.record(wmf::kEllipse, {150, 200, 0, 0});
        b.record(wmf::kOffsetClipRgn, {-5, 30});
        wmfBrush(b, rgb(200, 0, 200));  // 2
        wmfSelect(b, 2);
        b.record(wmf::kRectangle, {100, 200, 0, 100});
        return b.bytes();
    });
    add("wmf_pattern_brushes", [] {
        WmfBuilder b = page();
        // A DIB pattern brush: style, usage, then the DIB.
        const Bytes colours = dib(8, 8, 8, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF},
                                  [](int x, int y) { return uint32_t((x / 2 + y / 4) % 4); });
        Fields f = {5, 0};
        const Fields d = words(colours);
        f.insert(f.end(), d.begin(), d.end());
        b.record(wmf::kDibCreatePatternBrush, f);  // 0
        // An old monochrome pattern: bitmap header, pointer, 18 reserved bytes, rows.
        Fields old = {0, 8, 8, 2, 1 | (1 << 8), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int y = 0; y < 8; ++y) old.push_back(y % 2 ? 0xAA : 0x55);
        b.record(wmf::kCreatePatternBrush, old);  // 1
        b.record(wmf::kSetTextColor, {200, 0});
        b.record(wmf::kSetBkColor, {0xFFFF, 0x00A0});
        wmfSelect(b, 0);
        b.record(wmf::kRectangle, {70, 95, 5, 5});
        wmfSelect(b, 1);
        b.record(wmf::kEllipse, {145, 195, 80, 105});
        b.record(wmf::kPatBlt, {0x0021, 0x00F0, 60, 90, 10, 5});
        return b.bytes();
    });
    // META_DIBCREATEPATTERNBRUSH with BS_PATTERN: the brush of a monochrome bitmap, held as a
    // 1-bpp DIB. Its table gives the colours, not the text and background colours.
    add("wmf_mono_pattern_brush", [] {
        WmfBuilder b = page();
        const Bytes bricks = dib(8, 8, 1, {0x00A03010, 0x00F0E0C0}, [](int x, int y) {
            return uint32_t(y == 0 || y == 4 || (y < 4 ? x == 0 : x == 4) ? 0 : 1);
        });
        Fields f = {3, 0};  // BS_PATTERN, DIB_RGB_COLORS
        const Fields d = words(bricks);
        f.insert(f.end(), d.begin(), d.end());
        b.record(wmf::kDibCreatePatternBrush, f);  // 0
        b.record(wmf::kSetTextColor, {0x00FF, 0});
        b.record(wmf::kSetBkColor, {0xFF00, 0x0000});
        wmfSelect(b, 0);
        b.record(wmf::kRectangle, {140, 95, 10, 5});
        b.record(wmf::kEllipse, {140, 195, 10, 105});
        return b.bytes();
    });
    add("wmf_rop2_wide_pens", [] {
        WmfBuilder b = page();
        b.record(wmf::kCreatePenIndirect, {5, 0, 0, 0, 0});  // 0: the null pen
        for (const uint32_t colour : kRop2Bands) wmfBrush(b, colour);  // 1 to 3
        wmfBrush(b, rgb(0, 200, 100));  // 4
        for (int k = 0; k < 3; ++k) b.record(wmf::kCreatePenIndirect, {0, 1 << k, 0, 100 << 8 | 200, 0});  // 5 to 7
        wmfSelect(b, 0);
        for (int band = 0; band < 6; ++band) {
            wmfSelect(b, 1 + band % 3);
            b.record(wmf::kRectangle, {band * 25 + 24, W, band * 25, 0});
        }
        wmfSelect(b, 4);
        for (size_t m = 0; m < std::size(kRop2Modes); ++m) {
            b.record(wmf::kSetRop2, {kRop2Modes[m]});
            for (int k = 0; k < 3; ++k) {
                wmfSelect(b, 5 + k);
                const int x = 6 + int(m) * 32, y = 6 + k * 48;
                b.record(wmf::kRectangle, {y + 38, x + 24, y, x});
            }
        }
        return b.bytes();
    });
    add("wmf_old_bitmap_blits", [] {
        WmfBuilder b = page();
        // rop, source origin, size, destination, then a bitmap header and its rows
        Fields bitmap = {0, 16, 16, 2, 1 | (1 << 8)};
        for (int y = 0; y < 16; ++y) bitmap.push_back(y < 8 ? 0x0FF0 : 0xF00F);
        b.record(wmf::kSetTextColor, {0, 0x00C0});
        b.record(wmf::kSetBkColor, {0xFFFF, 0x0000});
        Fields blt = {0x0020, 0x00CC, 0, 0, 16, 16, 20, 10};
        blt.insert(blt.end(), bitmap.begin(), bitmap.end());
        b.record(wmf::kBitBlt, blt);
        Fields stretch = {0x0020, 0x00CC, 16, 16, 0, 0, 100, 120, 20, 70};
        stretch.insert(stretch.end(), bitmap.begin(), bitmap.end());
        b.record(wmf::kStretchBlt, stretch);
        return b.bytes();
    });
    add("wmf_text_spacing", [] {
        WmfBuilder b = page();
        Fields f = {-24, 0, 0, 0, 400, 0, 0, 0, 0};
        const std::string face = "Arial";
        Bytes name(face.begin(), face.end());
        name.resize(32, 0);
        const Fields n = words(name);
        f.insert(f.end(), n.begin(), n.end());
        b.record(wmf::kCreateFontIndirect, f);  // 0
        wmfSelect(b, 0);
        b.record(wmf::kSetBkMode, {1});
        const auto textOut = [&](int x, int y, const std::string& s) { b.record(wmf::kTextOut, textOutWords(x, y, s)); };
        textOut(10, 10, "Plain text");
        b.record(wmf::kSetTextCharExtra, {6});
        textOut(10, 50, "Char extra");
        b.record(wmf::kSetTextCharExtra, {0});
        b.record(wmf::kSetTextJustification, {2, 60});
        textOut(10, 90, "Justified a b");
        return b.bytes();
    });
    add("wmf_text_double_byte_edges", [] {
        return wmfTextLines(-22, true, {{128, 10, "\x81 EF \x85\x40GH"}, {134, 55, "\xd6\xd0" "CD \x81 GH"},
                                        {129, 100, "\xc7" "IJ \xc7\xd1"}});
    });
    add("wmf_text_code_pages", [] {
        return wmfTextLines(-24, false, {{0, 5, "M\x92sila d\xe9j\xe0"}, {204, 50, "\xcc\xee\xf1\xea\xe2\xe0"},
                                         {238, 95, "\xa3\xf3\x9f\xbc"}});
    });
    add("wmf_flood_fill", [] {
        WmfBuilder b = page();
        b.record(wmf::kCreatePenIndirect, {0, 3, 0, 0, 0});  // black, 3 wide: slot 0
        wmfSelect(b, 0);
        b.record(wmf::kRectangle, {140, 100, 10, 10});
        b.record(wmf::kEllipse, {130, 190, 30, 110});
        wmfBrush(b, rgb(0, 200, 80));  // 1
        wmfSelect(b, 1);
        b.record(wmf::kFloodFill, {0, 0, 75, 50});  // colour, y, x
        wmfBrush(b, rgb(200, 0, 160));  // 2
        wmfSelect(b, 2);
        b.record(wmf::kExtFloodFill, {int32_t(gdi::FLOODFILLSURFACE), 0xFFFF, 0x00FF, 75, 150});  // mode, colour, y, x
        return b.bytes();
    });
    // A creation record that fails its checks, between a red brush in slot 0 and a blue and
    // a green one: the left rectangle is drawn with slot 2 selected, the right one with
    // slot 3, and the failed record's object is never selected. Where the record takes
    // slot 1, they are blue and green; where it takes none, both are green (slot 3 is empty
    // and selecting it changes nothing).
    const auto failedCreation = [&](std::string name, uint16_t function, Fields failing) {
        add("wmf_object_slot_after_" + name, [function, failing] {
            WmfBuilder b = page();
            wmfBrush(b, rgb(220, 0, 0));  // 0
            wmfSelect(b, 0);
            b.record(function, failing);
            wmfBrush(b, rgb(0, 0, 220));
            wmfBrush(b, rgb(0, 180, 0));
            wmfSelect(b, 2);
            b.record(wmf::kRectangle, {130, 90, 20, 10});
            wmfSelect(b, 3);
            b.record(wmf::kRectangle, {130, 190, 20, 110});
            return b.bytes();
        });
    };
    failedCreation("bad_brush_style", wmf::kCreateBrushIndirect, {0x10, 0xFF, 0, 0});
    failedCreation("bad_hatch", wmf::kCreateBrushIndirect, {2, 0xFF, 0, 77});
    failedCreation("pen_cut_short", wmf::kCreatePenIndirect, {0});
    // A DIB of 7 bits per pixel, and an old bitmap of 7.
    failedCreation("broken_dib_pattern", wmf::kDibCreatePatternBrush,
                   [] {
                       Fields f = {5, 0, 40, 0, 8, 0, 8, 0, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                       f.resize(f.size() + 32, 0x5555);
                       return f;
                   }());
    failedCreation("broken_old_pattern", wmf::kCreatePatternBrush,
                   [] {
                       Fields f = {0, 8, 8, 2, 1 | (7 << 8), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                       f.resize(f.size() + 8, 0x55);
                       return f;
                   }());
    // Its one scan claims 40 x coordinates and the record holds 2.
    failedCreation("broken_region", wmf::kCreateRegion, {0, 6, 0, 0, 30, 1, 40, 10, 10, 90, 40, 40, 10, 40, 10, 90, 40});
    // The record ends before the face name, or after the height.
    failedCreation("font_without_face", wmf::kCreateFontIndirect, {-24, 0, 0, 0, 400, 0, 0, 0, 0});
    failedCreation("font_cut_short", wmf::kCreateFontIndirect, {-24});
    // Version 0x300 and 1,000 entries, of which the record holds one.
    failedCreation("broken_palette", wmf::kCreatePalette, {0x300, 1000, 0x00FF, 0});
    add("wmf_rop3_dibbitblt", [] {
        WmfBuilder b = page();
        wmfBrush(b, rgb(0, 200, 120));
        wmfSelect(b, 0);
        for (int y = 0; y < H; y += 20) b.record(wmf::kPatBlt, {0x0021, 0x00F0, 10, W, y, 0});
        wmfBrush(b, rgb(180, 0, 200), 2, 5);
        wmfSelect(b, 1);
        const Fields src = words(picture24(16, 16));
        for (size_t i = 0; i < std::size(rops); ++i) {
            const int x = 5 + int(i % 5) * 39, y = 5 + int(i / 5) * 48;
            // rop, source size and origin, destination size and origin, DIB
            Fields f = {int32_t(rops[i] & 0xFFFF), int32_t(rops[i] >> 16), 16, 16, 0, 0, 40, 34, y, x};
            f.insert(f.end(), src.begin(), src.end());
            b.record(wmf::kDibStretchBlt, f);
        }
        return b.bytes();
    });
    // The stretch modes as in EMF: META_STRETCHDIB (1 bpp) above, META_DIBSTRETCHBLT
    // (24 bpp) below.
    for (int mode = gdi::BLACKONWHITE; mode <= gdi::HALFTONE + 1; ++mode) {
        add("wmf_stretch_mode_" + stretchModeName(mode), [mode] {
            WmfBuilder b = page();
            setStretchMode(b, mode, {wmf::kSaveDc, wmf::kSetStretchBltMode, wmf::kRestoreDc});
            wmfBrush(b, rgb(255, 200, 0));
            wmfSelect(b, 0);
            b.record(wmf::kPatBlt, {0x0021, 0x00F0, H, W - 150, 0, 150});
            const Fields mono = words(scan(1)), colour = words(scan(24));
            scanPlacements([&](bool first, int x, int y, int cx, int cy, uint32_t rop) {
                // rop, [usage,] source size and origin, destination size and origin, DIB
                Fields f = {int32_t(rop & 0xFFFF), int32_t(rop >> 16)};
                if (first) f.push_back(0);
                f.insert(f.end(), {kScanSide, kScanSide, 0, 0, cy, cx, y, x});
                const Fields& d = first ? mono : colour;
                f.insert(f.end(), d.begin(), d.end());
                b.record(first ? wmf::kStretchDib : wmf::kDibStretchBlt, f);
            });
            return b.bytes();
        });
    }
    // The blits without a bitmap: the brush alone (PATCOPY) and the destination alone
    // (DSTINVERT). The BitBlt forms keep a reserved word before the size, the StretchBlt
    // forms none.
    add("wmf_blits_without_bitmap", [] {
        WmfBuilder b = page();
        wmfBrush(b, rgb(0, 120, 220));
        wmfSelect(b, 0);
        for (const uint16_t function : {wmf::kDibBitBlt, wmf::kBitBlt, wmf::kDibStretchBlt, wmf::kStretchBlt}) {
            const bool stretch = function == wmf::kDibStretchBlt || function == wmf::kStretchBlt;
            const int x = function == wmf::kDibBitBlt ? 10 : function == wmf::kBitBlt ? 60 : function == wmf::kDibStretchBlt ? 110 : 160;
            for (const uint32_t rop : {uint32_t(gdi::PATCOPY), uint32_t(gdi::DSTINVERT)}) {
                const int y = rop == gdi::PATCOPY ? 10 : 25;
                // rop, source size and origin, size, destination; or rop, source origin,
                // reserved, size, destination
                Fields f = {int32_t(rop & 0xFFFF), int32_t(rop >> 16)};
                const Fields source = stretch ? Fields{25, 40, 0, 0} : Fields{0, 0, 0};
                f.insert(f.end(), source.begin(), source.end());
                f.insert(f.end(), {25, 40, y, x});
                b.record(function, f);
            }
        }
        return b.bytes();
    });
    // As emf_palette_indices: META_STRETCHDIB and META_DIBCREATEPATTERNBRUSH with palette
    // indices, through the default palette and then one of the file's own.
    add("wmf_palette_indices", [] {
        WmfBuilder b = page();
        const Fields eight = words(paletteIndexedDib(8, 16)), one = words(paletteIndexedDib(1, 2));
        int slot = 0;
        const auto draw = [&](int y) {
            for (const auto& [x, d] : {std::pair{5, &eight}, std::pair{50, &one}}) {
                // rop, usage, source size and origin, destination size and origin, DIB
                Fields f = {0x0020, 0x00CC, 1, 16, 16, 0, 0, 40, 40, y, x};
                f.insert(f.end(), d->begin(), d->end());
                b.record(wmf::kStretchDib, f);
            }
            for (const auto& [x, d] : {std::pair{95, &eight}, std::pair{140, &one}}) {
                Fields f = {5, 1};  // BS_DIBPATTERN, DIB_PAL_COLORS
                f.insert(f.end(), d->begin(), d->end());
                b.record(wmf::kDibCreatePatternBrush, f);
                wmfSelect(b, slot++);
                b.record(wmf::kRectangle, {y + 40, x + 40, y, x});
            }
        };
        draw(5);
        // start, count, then red, green, blue and flags
        Fields palette = {0x300, 16};
        for (const uint32_t c : sixteenColours()) palette.insert(palette.end(), {int32_t(c & 0xFFFF), int32_t(c >> 16)});
        b.record(wmf::kCreatePalette, palette);
        b.record(wmf::kSelectPalette, {slot++});
        b.record(wmf::kRealizePalette, {});
        draw(60);
        return b.bytes();
    });
    add("wmf_setdibtodev", [] {
        WmfBuilder b(0, 0, 800, 600, 96, 4);
        // usage, scans, first scan, source origin, size, destination, DIB
        Fields f = {0, 120, 0, 0, 0, 120, 160, 100, 100};
        const Fields d = words(picture24(160, 120));
        f.insert(f.end(), d.begin(), d.end());
        b.record(wmf::kSetDibToDev, f);
        return b.bytes();
    });
    // As emf_setdibitstodevice_top_down, by META_SETDIBTODEV.
    add("wmf_setdibtodev_top_down", [] {
        WmfBuilder b(0, 0, 300, 200, 96, 4);
        const Bytes down = topDown(64, 48, 24, {}, [](int x, int y) { return whereItIs(x, y, 64, 48); });
        for (size_t k = 0; k < std::size(kDibToDeviceCases); ++k) {
            const auto [sx, sy, cx, cy, start, scans] = kDibToDeviceCases[k];
            b.record(wmf::kSetDibToDev, setDibToDev(5 + int(k % 4) * 70, 5 + int(k / 4) * 60, sx, sy, cx, cy, start, scans,
                                                    scansOf(down, start, scans)));
        }
        return b.bytes();
    });
    // As emf_setdibitstodevice_rle: run-length coded DIBs by META_SETDIBTODEV, and by
    // META_STRETCHDIB and META_DIBSTRETCHBLT.
    add("wmf_rle_bitmaps", [] {
        WmfBuilder b = page();
        for (const auto& [x, y, sx, sy, cx, cy, start, scans, from, to] : kRunLengthDibToDeviceCases)
            b.record(wmf::kSetDibToDev, setDibToDev(x, y, sx, sy, cx, cy, start, scans,
                                                    runLengthDib(64, 48, false, kBandColours, bandsAndDisc, from, to)));
        const Fields four = words(runLengthDib(64, 48, true, kBandColours, bandsAndDisc));
        // rop, usage, source size and origin, destination size and origin, DIB
        Fields f = {0x0020, 0x00CC, 0, 48, 64, 0, 0, 40, 50, 60, 55};
        f.insert(f.end(), four.begin(), four.end());
        b.record(wmf::kStretchDib, f);
        const Fields eight = words(runLengthDib(64, 48, false, kBandColours, bandsAndDisc));
        // rop, source size and origin, destination size and origin, DIB
        f = {0x0020, 0x00CC, 48, 64, 0, 0, 80, 70, 60, 125};
        f.insert(f.end(), eight.begin(), eight.end());
        b.record(wmf::kDibStretchBlt, f);
        return b.bytes();
    });
    return c;
}

// ---- drawings made in both formats ---------------------------------------------------------
// The same drawing recorded as an EMF (emf_NAME) and as a WMF (wmf_NAME) on pages of the same
// size, so that the WMF can be held to the EMF's reference where the reference plays the WMF
// wrongly. Each writer gives every object it makes the next slot, as the WMF's lowest free
// slot would be, and returns it.

class EmfTwin {
public:
    EmfTwin() : b_(W, H, 64) {}
    int brush(uint32_t colour, int style = 0, int hatch = 0) {
        b_.record(emf::kCreateBrushIndirect, {next_, style, int32_t(colour), hatch});
        return next_++;
    }
    int pen(uint32_t colour, int width, int style = 0) {
        b_.record(emf::kCreatePen, {next_, style, width, 0, int32_t(colour)});
        return next_++;
    }
    int font(int height) {
        Fields f = {next_, height, 0, 0, 0, 700, 0, 0};
        const Fields face = EmfBuilder::text(u"Arial");
        f.insert(f.end(), face.begin(), face.end());
        f.resize(8 + 16, 0);
        b_.record(emf::kExtCreateFontIndirectW, f);
        return next_++;
    }
    // Entries are red, green and blue with the flags in the high byte.
    int palette(const std::vector<uint32_t>& entries) {
        Fields f = {next_, int32_t(0x300 | entries.size() << 16)};
        f.insert(f.end(), entries.begin(), entries.end());
        b_.record(emf::kCreatePalette, f);
        return next_++;
    }
    void select(int slot) { b_.record(emf::kSelectObject, {slot}); }
    void selectPalette(int slot) {
        b_.record(emf::kSelectPalette, {slot});
        b_.record(emf::kRealizePalette, {});
    }
    void setPaletteEntries(int slot, int start, const std::vector<uint32_t>& entries) {
        Fields f = {slot, start, int32_t(entries.size())};
        f.insert(f.end(), entries.begin(), entries.end());
        b_.record(emf::kSetPaletteEntries, f);
    }
    // An EMF has no animation record: the entries made PC_RESERVED are set.
    void animatePalette(int slot, int start, const std::vector<uint32_t>& entries, const std::vector<bool>& reserved) {
        for (size_t k = 0; k < entries.size(); ++k)
            if (reserved[k]) setPaletteEntries(slot, start + int(k), {entries[k]});
    }
    void resizePalette(int slot, int count) { b_.record(emf::kResizePalette, {slot, count}); }
    void textColor(uint32_t c) { b_.record(emf::kSetTextColor, {int32_t(c)}); }
    void bkColor(uint32_t c) { b_.record(emf::kSetBkColor, {int32_t(c)}); }
    void saveDc() { b_.record(emf::kSaveDc, {}); }
    void restoreDc() { b_.record(emf::kRestoreDc, {-1}); }
    void rectangle(int l, int t, int r, int b) { b_.record(emf::kRectangle, {l, t, r, b}); }
    void text(int x, int y, const std::string& s) { emfText(b_, x, y, std::u16string(s.begin(), s.end())); }
    Bytes bytes() const { return b_.bytes(); }

private:
    EmfBuilder b_;
    int next_ = 1;
};

class WmfTwin {
public:
    WmfTwin() : b_(0, 0, W, H, 96, 64) {}
    int brush(uint32_t colour, int style = 0, int hatch = 0) {
        wmfBrush(b_, colour, style, hatch);
        return next_++;
    }
    int pen(uint32_t colour, int width, int style = 0) {
        b_.record(wmf::kCreatePenIndirect, {style, width, 0, int32_t(colour & 0xFFFF), int32_t(colour >> 16)});
        return next_++;
    }
    int font(int height) {
        Fields f = {height, 0, 0, 0, 700, 0, 0, 0, 0};
        Bytes name = {'A', 'r', 'i', 'a', 'l'};
        name.resize(32, 0);
        const Fields n = words(name);
        f.insert(f.end(), n.begin(), n.end());
        b_.record(wmf::kCreateFontIndirect, f);
        return next_++;
    }
    int palette(const std::vector<uint32_t>& entries) {
        b_.record(wmf::kCreatePalette, withEntries({0x300, int32_t(entries.size())}, entries));
        return next_++;
    }
    void select(int slot) { wmfSelect(b_, slot); }
    void selectPalette(int slot) {
        b_.record(wmf::kSelectPalette, {slot});
        b_.record(wmf::kRealizePalette, {});
    }
    // The WMF records change the selected palette.
    void setPaletteEntries(int, int start, const std::vector<uint32_t>& entries) {
        b_.record(wmf::kSetPalEntries, withEntries({start, int32_t(entries.size())}, entries));
    }
    void animatePalette(int, int start, const std::vector<uint32_t>& entries, const std::vector<bool>&) {
        b_.record(wmf::kAnimatePalette, withEntries({start, int32_t(entries.size())}, entries));
    }
    void resizePalette(int, int count) { b_.record(wmf::kResizePalette, {count}); }
    void textColor(uint32_t c) { b_.record(wmf::kSetTextColor, {int32_t(c & 0xFFFF), int32_t(c >> 16)}); }
    void bkColor(uint32_t c) { b_.record(wmf::kSetBkColor, {int32_t(c & 0xFFFF), int32_t(c >> 16)}); }
    void saveDc() { b_.record(wmf::kSaveDc, {}); }
    void restoreDc() { b_.record(wmf::kRestoreDc, {-1}); }
    void rectangle(int l, int t, int r, int b) { b_.record(wmf::kRectangle, {b, r, t, l}); }
    void text(int x, int y, const std::string& s) { b_.record(wmf::kTextOut, textOutWords(x, y, s)); }
    Bytes bytes() const { return b_.bytes(); }

private:
    static Fields withEntries(Fields head, const std::vector<uint32_t>& entries) {
        for (const uint32_t c : entries) head.insert(head.end(), {int32_t(c & 0xFFFF), int32_t(c >> 16)});
        return head;
    }
    WmfBuilder b_;
    int next_ = 0;
};

constexpr uint32_t paletteIndex(int i) { return 0x01000000u | uint32_t(i); }
constexpr uint32_t paletteRgb(int r, int g, int b) { return 0x02000000u | rgb(r, g, b); }
constexpr uint32_t kReserved = 0x01000000;  // PC_RESERVED in an entry's flags byte

// Eight entries of a palette of the file's own.
const std::vector<uint32_t> kOwnPalette = {rgb(230, 30, 30),  rgb(30, 160, 60),  rgb(40, 70, 220),  rgb(250, 200, 20),
                                           rgb(130, 50, 160), rgb(20, 190, 200), rgb(250, 130, 20), rgb(120, 120, 120)};

// Palette indices and palette-relative colours in brushes, pens, hatch backgrounds and
// text: the same objects drawn through the default palette above and through the file's
// own below. An index beyond the palette takes its first entry; a palette-relative colour
// is its own colour on a device of true colours.
template <class Twin>
Bytes paletteColours() {
    Twin t;
    const int noPen = t.pen(0, 0, 5), noBrush = t.brush(0, 1);
    std::vector<int> cells;
    for (const uint32_t c : {paletteIndex(1), paletteIndex(3), paletteIndex(4), paletteIndex(6), paletteIndex(9),
                             paletteIndex(40), paletteRgb(0x12, 0x34, 0x56), paletteRgb(200, 100, 50)})
        cells.push_back(t.brush(c));
    const int thick2 = t.pen(paletteIndex(2), 3), thick5 = t.pen(paletteIndex(5), 3);
    const int hatch = t.brush(paletteIndex(1), 2, 5);  // HS_DIAGCROSS
    const int font = t.font(-22);
    const auto draw = [&](int y) {
        t.select(noPen);
        for (size_t k = 0; k < cells.size(); ++k) {
            t.select(cells[k]);
            t.rectangle(5 + 24 * int(k), y, 25 + 24 * int(k), y + 20);
        }
        t.select(noBrush);
        t.select(thick2);
        t.rectangle(6, y + 26, 44, y + 56);
        t.select(thick5);
        t.rectangle(54, y + 26, 92, y + 56);
        t.select(noPen);
        t.select(hatch);
        t.bkColor(paletteIndex(3));
        t.rectangle(101, y + 25, 141, y + 57);
        t.select(font);
        t.textColor(paletteIndex(4));
        t.bkColor(paletteIndex(6));
        t.text(149, y + 28, "Ab");
    };
    draw(5);
    t.selectPalette(t.palette(kOwnPalette));
    draw(80);
    return t.bytes();
}

// A palette's entries changed while selected: set, animated (only the entries made
// PC_RESERVED change), shrunk and grown (its new entries black), and a second palette
// selected within a saved state, which the restore takes back.
template <class Twin>
Bytes paletteChanges() {
    Twin t;
    const int noPen = t.pen(0, 0, 5);
    std::vector<uint32_t> entries = kOwnPalette;
    for (int k : {4, 5, 6}) entries[size_t(k)] |= kReserved;
    std::vector<int> cells;
    for (int i = 0; i < 8; ++i) cells.push_back(t.brush(paletteIndex(i)));
    const int own = t.palette(entries);
    t.select(noPen);
    t.selectPalette(own);
    int y = 5;
    const auto row = [&] {
        for (size_t k = 0; k < cells.size(); ++k) {
            t.select(cells[k]);
            t.rectangle(5 + 24 * int(k), y, 25 + 24 * int(k), y + 18);
        }
        y += 21;
    };
    row();
    t.setPaletteEntries(own, 1, {rgb(255, 150, 200), rgb(90, 60, 30)});
    row();
    t.animatePalette(own, 3, {rgb(0, 0, 0), rgb(255, 255, 120), rgb(0, 100, 100), rgb(200, 0, 100), rgb(0, 0, 0)},
                     {false, true, true, true, false});
    row();
    t.resizePalette(own, 3);
    row();
    t.resizePalette(own, 8);
    row();
    t.saveDc();
    t.selectPalette(t.palette({rgb(0, 90, 0), rgb(60, 200, 255), rgb(255, 230, 200), rgb(90, 0, 0), rgb(0, 0, 90),
                               rgb(210, 210, 0), rgb(255, 0, 255), rgb(160, 160, 255)}));
    row();
    t.restoreDc();
    row();
    return t.bytes();
}

std::vector<Case> twinCases() {
    return {{"emf_palette_colours", paletteColours<EmfTwin>}, {"wmf_palette_colours", paletteColours<WmfTwin>},
            {"emf_palette_changes", paletteChanges<EmfTwin>}, {"wmf_palette_changes", paletteChanges<WmfTwin>}};
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_record_metafiles OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[argc - 1];
    int written = 0;
    for (const std::vector<Case>& cases : {emfCases(), wmfCases(), twinCases()})
        for (const Case& c : cases) {
            const Bytes bytes = c.make();
            const std::string path = folder + "/" + c.name + (c.name.rfind("wmf_", 0) == 0 ? ".wmf" : ".emf");
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            ++written;
        }
    std::printf("%d files written to %s\n", written, folder.c_str());
    return 0;
}
