// Pattern brushes and the brush origin: patterns of every depth and row order repeated
// from the brush origin by every fill, monochrome ones in the DC's colours of the moment.

#include <functional>
#include <string>

#include "canvas.h"
#include "packed_dib.h"
#include "platform/gdi/device_drawing.h"

using namespace gdi;
using namespace gdi::test;

namespace {

// Written into canvases before a draw, so pixels a draw must leave alone still read this value,
// top byte included.
constexpr uint32_t kUntouched = 0xFF123456;

// The test pattern is 3 x 2 cells, cell y * 3 + x; its colours (0x00RRGGBB) have channels
// of 0 or 255 only, so that 5-5-5 pixels hold them exactly. A 1-bpp pattern has room for
// the first two.
constexpr int kPatternWidth = 3, kPatternHeight = 2;
const uint32_t kCellColours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};

// Cells are numbered row by row: (2, 1) is cell 5.
int cellAt(int x, int y) { return y * kPatternWidth + x; }

// A 1-bpp pattern has only two colours, so cell n takes kCellColours[n % 2]: cell 3 is green.
uint32_t cellColour(int bpp, int cell) { return kCellColours[bpp == 1 ? cell % 2 : cell]; }

RGBQUAD quadOf(uint32_t rgb) { return quad(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }

// The pattern as a packed DIB of this depth; a 32-bpp one carries an alpha byte that
// must not be drawn.
PackedDib patternDib(int bpp, bool topDown) {
    // Only indexed depths carry a table: two entries for 1 bpp, six for 4 and 8 bpp, whose pixels
    // then hold the cell number as index.
    std::vector<RGBQUAD> table;
    if (bpp <= 8)
        for (int i = 0; i < (bpp == 1 ? 2 : 6); ++i) table.push_back(quadOf(kCellColours[i]));
    return packedDib(kPatternWidth, kPatternHeight, bpp, topDown, table, [bpp](int x, int y) -> uint32_t {
        const int cell = cellAt(x, y);
        if (bpp <= 8) return uint32_t(bpp == 1 ? cell % 2 : cell);
        const uint32_t c = kCellColours[cell];
        // Each full channel becomes a full 5-bit field: yellow 0xFFFF00 gives 0x7C00 | 0x03E0 =
        // 0x7FE0.
        if (bpp == 16) return (c & 0xFF0000 ? 0x7C00u : 0) | (c & 0xFF00 ? 0x03E0u : 0) | (c & 0xFF ? 0x001Fu : 0);
        // The top byte 0x80 is the alpha that expectedAt, with top byte 0, must not see drawn; 24
        // bpp takes the colour as it is.
        return bpp == 32 ? c | 0x80000000u : c;
    });
}

// What a pattern brush of the test pattern draws at (x, y) with the brush origin at o.
uint32_t expectedAt(int bpp, POINT o, int x, int y) {
    const auto wrap = [](int v, int m) { return ((v % m) + m) % m; };
    // The origin is subtracted before wrapping: origin (2, 1) and pixel (1, 1) give cell (wrap(-1,
    // 3), wrap(0, 2)) = (2, 0), blue.
    return cellColour(bpp, cellAt(wrap(x - o.x, kPatternWidth), wrap(y - o.y, kPatternHeight)));
}

// The test pattern in a 24-bpp bitmap of its size.
void paintPattern(Canvas& c) {
    for (int y = 0; y < kPatternHeight; ++y)
        for (int x = 0; x < kPatternWidth; ++x) c.set(x, y, kCellColours[cellAt(x, y)]);
}

// FillRect with the brush over a w x h canvas draws the test pattern from (0, 0).
void expectFillDrawsThePattern(HBRUSH brush, int w, int h) {
    // An ASSERT in a void helper only leaves the helper; the calling test goes on to its next
    // brush.
    ASSERT_NE(brush, 0u);
    Canvas c(w, h, 32);
    const RECT r{0, 0, w, h};
    FillRect(c.dc(), &r, brush);
    // The canvas is new, so its brush origin is (0, 0), as
    // BrushOrigin.IsKeptPerDcAndAnchorsHatches checks, and depth 24 means all six colours.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(c.at(x, y), expectedAt(24, {0, 0}, x, y)) << x << "," << y;
}

HBRUSH testPatternBrush(int bpp = 8) {
    const PackedDib dib = patternDib(bpp, false);
    // dib is destroyed on return, so the brush is usable only because it keeps its own copy, which
    // KeepTheirOwnCopyOfThePixels checks.
    return CreateDIBPatternBrushPt(dib.bytes.data(), DIB_RGB_COLORS);
}

}  // namespace

TEST(PatternBrushes, RepeatFromTheBrushOriginAtEveryDepthAndRowOrder) {
    // Six depths, two row orders and three origins: 36 brushes, each drawn and deleted in turn.
    for (int bpp : {1, 4, 8, 16, 24, 32})
        for (bool topDown : {false, true})
            for (POINT origin : {POINT{0, 0}, POINT{2, 1}, POINT{-4, -7}}) {
                SCOPED_TRACE(::testing::Message() << bpp << " bpp " << (topDown ? "top-down" : "bottom-up")
                                                  << " origin " << origin.x << "," << origin.y);
                const PackedDib dib = patternDib(bpp, topDown);
                const HBRUSH brush = CreateDIBPatternBrushPt(dib.bytes.data(), DIB_RGB_COLORS);
                ASSERT_NE(brush, 0u);
                Canvas c(8, 5, 32);
                c.fill(kUntouched);
                SetBrushOrgEx(c.dc(), origin.x, origin.y, nullptr);
                // The rectangle reaches the right and bottom edges, so only row 0 and column 0 are
                // left alone.
                const RECT r{1, 1, 8, 5};
                EXPECT_NE(FillRect(c.dc(), &r, brush), 0);
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < 8; ++x) {
                        const bool inside = x >= 1 && y >= 1;
                        ASSERT_EQ(c.at(x, y), inside ? expectedAt(bpp, origin, x, y) : kUntouched) << x << "," << y;
                    }
                DeleteObject(brush);
            }
}

TEST(PatternBrushes, MonochromeOnesTakeTheDcColoursAsTheyDraw) {
    // Bits 10 / 01, rows WORD-aligned for CreateBitmap and DWORD-aligned for the DIB.
    const uint8_t wordRows[4] = {0x80, 0, 0x40, 0};
    const HBITMAP bitmap = CreateBitmap(2, 2, 1, 1, wordRows);
    const HBRUSH fromBitmap = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);  // the brush keeps its own copy
    // A 1-bpp DIB whose table holds palette indices, as a monochrome metafile brush has it.
    std::vector<uint8_t> paletteDib(sizeof(BITMAPINFOHEADER) + 4 + 8, 0);
    // Negative height: top-down, so the first row after the table is the top row.
    const BITMAPINFO header = dibInfo(2, -2, 1);
    std::memcpy(paletteDib.data(), &header.bmiHeader, sizeof(BITMAPINFOHEADER));
    // The table starts at byte 40, just past the 40-byte BITMAPINFOHEADER.
    paletteDib[40] = 0, paletteDib[42] = 1;  // indices 0 and 1
    // Rows start at bytes 44 and 48, with the same bits as wordRows.
    paletteDib[44] = 0x80, paletteDib[48] = 0x40;
    const HBRUSH fromPaletteDib = CreateDIBPatternBrushPt(paletteDib.data(), DIB_PAL_COLORS);
    // With DIB_RGB_COLORS a 1-bpp DIB keeps the colours of its own table.
    const PackedDib ownColours = packedDib(2, 2, 1, false, {quad(200, 0, 0), quad(0, 0, 200)},
                                           [](int x, int y) { return uint32_t(x == y ? 1 : 0); });
    const HBRUSH fromRgbDib = CreateDIBPatternBrushPt(ownColours.bytes.data(), DIB_RGB_COLORS);
    ASSERT_NE(fromBitmap, 0u);
    ASSERT_NE(fromPaletteDib, 0u);
    ASSERT_NE(fromRgbDib, 0u);

    Canvas c(4, 2, 32);
    const RECT r{0, 0, 4, 2};
    // Two colour pairs with the same brushes: a brush that kept the colours of the first pass
    // fails the second.
    for (auto [text, back] : {std::pair{RGB(10, 20, 30), RGB(200, 210, 220)}, {RGB(255, 0, 0), RGB(0, 0, 255)}}) {
        SetTextColor(c.dc(), text);
        SetBkColor(c.dc(), back);
        for (HBRUSH brush : {fromBitmap, fromPaletteDib}) {
            c.fill(kUntouched);
            FillRect(c.dc(), &r, brush);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x) {
                    // The 2 x 2 pattern repeats across 4 columns: (0, 0) and (1, 1) have their bit
                    // set, as do (2, 0) and (3, 1).
                    const bool one = (x % 2) == y;  // bit set: the background colour
                    const COLORREF want = one ? back : text;
                    // COLORREF keeps red in its low byte, while at() gives 0x00RRGGBB, so the
                    // expected value is rebuilt channel by channel.
                    EXPECT_EQ(c.at(x, y), uint32_t(GetRValue(want) << 16 | GetGValue(want) << 8 | GetBValue(want)))
                        << x << "," << y;
                }
        }
        c.fill(kUntouched);
        FillRect(c.dc(), &r, fromRgbDib);
        // Checked under both colour pairs: the DIB's own table wins over the text and background
        // colours.
        EXPECT_EQ(c.at(1, 1), 0x0000C8u) << "entry 1 of the DIB's own table";
        EXPECT_EQ(c.at(1, 0), 0xC80000u) << "entry 0 of the DIB's own table";
    }
    for (HBRUSH brush : {fromBitmap, fromPaletteDib, fromRgbDib}) DeleteObject(brush);
}

TEST(PatternBrushes, KeepTheirOwnCopyOfThePixels) {
    PackedDib dib = patternDib(24, false);
    const HBRUSH fromDib = CreateDIBPatternBrushPt(dib.bytes.data(), DIB_RGB_COLORS);
    // Zeroes the pixel bytes only; header and table stay, since they describe the pattern.
    std::fill(dib.bytes.begin() + ptrdiff_t(dib.bitsOffset), dib.bytes.end(), 0);

    Canvas source(kPatternWidth, kPatternHeight, 24);
    paintPattern(source);
    const HBRUSH fromBitmap = CreatePatternBrush(source.bitmap());
    // Clears the bitmap the second brush was made from, after the brush exists.
    source.fill(0);

    for (HBRUSH brush : {fromDib, fromBitmap}) {
        expectFillDrawsThePattern(brush, 6, 4);
        DeleteObject(brush);
    }
}

TEST(PatternBrushes, GetObjectGivesTheirLogBrushAndCreateBrushIndirectMakesThemAgain) {
    const PackedDib dib = patternDib(4, true);
    const HBRUSH fromDib = CreateDIBPatternBrushPt(dib.bytes.data(), DIB_RGB_COLORS);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObject(fromDib, sizeof(lb), &lb), int(sizeof(lb)));
    EXPECT_EQ(lb.lbStyle, BS_DIBPATTERNPT);
    EXPECT_EQ(lb.lbColor, DIB_RGB_COLORS);
    ASSERT_NE(lb.lbHatch, 0u);
    // Compares the whole packed DIB, header and colour table included, against the brush's copy.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(lb.lbHatch), dib.bytes.data(), dib.bytes.size()), 0)
        << "the brush's copy of the DIB as it was handed in";
    const HBRUSH again = CreateBrushIndirect(&lb);

    Canvas source(kPatternWidth, kPatternHeight, 24);
    paintPattern(source);
    const HBRUSH fromBitmap = CreatePatternBrush(source.bitmap());
    // lb is reused; the pattern-brush fields replace the DIB-brush ones.
    ASSERT_EQ(GetObject(fromBitmap, sizeof(lb), &lb), int(sizeof(lb)));
    EXPECT_EQ(lb.lbStyle, BS_PATTERN);
    // For BS_PATTERN the hatch field holds the bitmap handle, so bitmapAgain needs source still
    // alive, as it is until the test ends.
    EXPECT_EQ(lb.lbHatch, uintptr_t(source.bitmap()));
    const HBRUSH bitmapAgain = CreateBrushIndirect(&lb);

    // Only the recreated brushes are drawn; the 4-bpp table holds all six colours, so depth 24 in
    // expectedAt fits.
    for (HBRUSH brush : {again, bitmapAgain}) expectFillDrawsThePattern(brush, 5, 3);
    for (HBRUSH brush : {fromDib, again, fromBitmap, bitmapAgain}) DeleteObject(brush);
}

TEST(PatternBrushes, RefuseWhatTheyCannotHold) {
    // Only headers: a refused DIB must be refused before its bits are read.
    const struct {
        const char* what;
        std::function<void(BITMAPINFOHEADER&)> spoil;
        UINT usage;
    } cases[] = {
        {"header size", [](BITMAPINFOHEADER& h) { h.biSize = 12; }, DIB_RGB_COLORS},
        {"planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }, DIB_RGB_COLORS},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, DIB_RGB_COLORS},
        {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }, DIB_RGB_COLORS},
        {"depth", [](BITMAPINFOHEADER& h) { h.biBitCount = 2; }, DIB_RGB_COLORS},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }, DIB_RGB_COLORS},
        {"palette indices above 1 bpp", [](BITMAPINFOHEADER&) {}, DIB_PAL_COLORS},
        {"unknown usage", [](BITMAPINFOHEADER&) {}, 7},
        {"2^24 + 4096 pixels", [](BITMAPINFOHEADER& h) { h.biWidth = 4097, h.biHeight = 4096, h.biBitCount = 1; }, DIB_RGB_COLORS},
        {"2^24 + 1 pixels, top-down", [](BITMAPINFOHEADER& h) { h.biWidth = 16777217, h.biHeight = -1, h.biBitCount = 1; }, DIB_RGB_COLORS},
    };
    for (const auto& k : cases) {
        // Each case starts from a valid 4 x 4, 8-bpp header and spoils one thing, usage apart.
        BITMAPINFO info = dibInfo(4, 4, 8);
        k.spoil(info.bmiHeader);
        EXPECT_EQ(CreateDIBPatternBrushPt(&info, k.usage), 0u) << k.what;
    }
    EXPECT_EQ(CreateDIBPatternBrushPt(nullptr, DIB_RGB_COLORS), 0u);
    // Exactly 2^24 pixels is the largest pattern.
    const BITMAPINFO largestInfo = dibInfo(4096, 4096, 1, {quad(0, 0, 0), quad(255, 255, 255)});
    // Header, two table entries (8 bytes), then 4096 rows of dibStride(4096, 1) bytes; the bits
    // stay zero.
    std::vector<uint8_t> largest(sizeof(BITMAPINFOHEADER) + 8 + size_t(dibStride(4096, 1)) * 4096, 0);
    std::memcpy(largest.data(), &largestInfo, sizeof(BITMAPINFOHEADER) + 8);
    const HBRUSH accepted = CreateDIBPatternBrushPt(largest.data(), DIB_RGB_COLORS);
    EXPECT_NE(accepted, 0u);
    DeleteObject(accepted);
    EXPECT_EQ(CreatePatternBrush(0), 0u);
    // 4097 x 4097 pixels is more than 2^24, so the bitmap route is refused too.
    const HBITMAP tooLarge = CreateBitmap(4097, 4097, 1, 1, nullptr);
    EXPECT_EQ(CreatePatternBrush(tooLarge), 0u);
    DeleteObject(tooLarge);
    // A DIB pattern style whose hatch field holds no DIB pointer.
    const LOGBRUSH noDib{BS_DIBPATTERNPT, DIB_RGB_COLORS, 0};
    EXPECT_EQ(CreateBrushIndirect(&noDib), 0u);
}

TEST(BrushOrigin, IsKeptPerDcAndAnchorsHatches) {
    Canvas c(16, 16, 32);
    // Preset to 9, 9 so the check sees GetBrushOrgEx overwrite it; previous below likewise.
    POINT o{9, 9};
    ASSERT_TRUE(GetBrushOrgEx(c.dc(), &o));
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 0);
    POINT previous{9, 9};
    ASSERT_TRUE(SetBrushOrgEx(c.dc(), 3, 2, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    ASSERT_TRUE(GetBrushOrgEx(c.dc(), &o));
    EXPECT_EQ(o.x, 3);
    EXPECT_EQ(o.y, 2);
    EXPECT_FALSE(SetBrushOrgEx(0, 1, 1, nullptr));
    EXPECT_FALSE(GetBrushOrgEx(c.dc(), nullptr));

    // The reference renderer moves hatches with the brush origin as well.
    const HBRUSH cross = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    // The gaps between the hatch lines are expected in this colour.
    SetBkColor(c.dc(), RGB(0, 0, 255));
    const RECT r{0, 0, 16, 16};
    FillRect(c.dc(), &r, cross);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // With origin (3, 2), x = 7 and 15 lie on vertical lines and y = 5 and 13 on
            // horizontal ones; for x < 3 the negative remainder is never 4, and no line falls
            // there.
            const bool line = (x - 3) % 8 == 4 || (y - 2) % 8 == 3;
            ASSERT_EQ(c.at(x, y), line ? 0xFF0000u : 0x0000FFu) << x << "," << y;
        }
    DeleteObject(cross);
}

// The cell of each hatch style as the reference renderer draws it from the brush origin
// ('#' the line). The documents leave the lines' places in the cell open.
TEST(HatchBrushes, CellsAreTheReferenceRenderersCells) {
    const struct {
        int style;
        const char* rows[8];
    } cells[] = {
        {HS_HORIZONTAL, {"........", "........", "........", "########", "........", "........", "........", "........"}},
        {HS_VERTICAL, {"....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#..."}},
        {HS_FDIAGONAL, {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
        {HS_BDIAGONAL, {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."}},
        {HS_CROSS, {"....#...", "....#...", "....#...", "########", "....#...", "....#...", "....#...", "....#..."}},
        {HS_DIAGCROSS, {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"}},
    };
    for (const POINT origin : {POINT{0, 0}, POINT{3, 5}})
        for (const auto& cell : cells) {
            Canvas c(16, 16, 32);
            SetBrushOrgEx(c.dc(), origin.x, origin.y, nullptr);
            // White gaps and black lines make each pixel either 0xFFFFFF or 0.
            SetBkColor(c.dc(), RGB(255, 255, 255));
            const HBRUSH hatch = CreateHatchBrush(cell.style, RGB(0, 0, 0));
            const RECT r{0, 0, 16, 16};
            FillRect(c.dc(), &r, hatch);
            DeleteObject(hatch);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    // Adding 8 keeps the index non-negative, as y and x are never less than origin
                    // - 8: origin (3, 5) at pixel (0, 0) reads row 3, column 5.
                    const bool line = cell.rows[(y - origin.y + 8) % 8][(x - origin.x + 8) % 8] == '#';
                    ASSERT_EQ(c.at(x, y), line ? 0u : 0xFFFFFFu)
                        << "style " << cell.style << " origin " << origin.x << "," << origin.y << " at " << x << "," << y;
                }
        }
}

// Each fill paints the brush's pattern, anchored at the brush origin, with alpha 0, on
// the pixels it covers (at least the rectangle [4, 4) - (8, 7) inside every shape).
TEST(PatternBrushes, EveryFillPaintsThem) {
    const struct {
        const char* name;
        std::function<BOOL(HDC)> fill;
    } fills[] = {
        {"FillRect", [](HDC dc) {
             const RECT r{2, 2, 12, 10};
             return BOOL(FillRect(dc, &r, HBRUSH(GetCurrentObject(dc, OBJ_BRUSH))) != 0);
         }},
        {"PatBlt", [](HDC dc) { return PatBlt(dc, 2, 2, 10, 8, PATCOPY); }},
        {"BitBlt", [](HDC dc) { return BitBlt(dc, 2, 2, 10, 8, 0, 0, 0, PATCOPY); }},
        {"StretchBlt", [](HDC dc) { return StretchBlt(dc, 12, 10, -10, -8, 0, 0, 0, 0, 0, PATCOPY); }},
        {"StretchDIBits", [](HDC dc) {
             const BITMAPINFO info = dibInfo(1, 1, 24);
             // No bits and a 1 x 1 header: PATCOPY reads no source pixels.
             return BOOL(StretchDIBits(dc, 2, 2, 10, 8, 0, 0, 1, 1, nullptr, &info, DIB_RGB_COLORS, PATCOPY) != 0);
         }},
        {"Rectangle", [](HDC dc) { return Rectangle(dc, 2, 2, 12, 10); }},
        {"Ellipse", [](HDC dc) { return Ellipse(dc, 1, 1, 12, 10); }},
        {"Polygon", [](HDC dc) {
             const POINT p[4] = {{6, 0}, {12, 5}, {6, 11}, {0, 5}};
             return Polygon(dc, p, 4);
         }},
        {"RoundRect", [](HDC dc) { return RoundRect(dc, 2, 2, 12, 10, 4, 4); }},
        {"FillFigures", [](HDC dc) { return FillFigures(dc, {{{2.5, 2.5}, {11.5, 2.5}, {11.5, 9.5}, {2.5, 9.5}}}, WINDING); }},
    };
    const POINT origin{1, -1};
    for (const auto& f : fills) {
        SCOPED_TRACE(f.name);
        Canvas c(14, 12, 32);
        c.fill(kUntouched);
        SetBrushOrgEx(c.dc(), origin.x, origin.y, nullptr);
        Selected brush(c.dc(), testPatternBrush());
        // No outline, so every pixel a shape touches must come from the brush.
        SelectObject(c.dc(), GetStockObject(NULL_PEN));
        ASSERT_TRUE(f.fill(c.dc()));
        int painted = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 14; ++x) {
                // Core pixels are checked even when left alone; others only once painted.
                const bool core = x >= 4 && x < 8 && y >= 4 && y < 7;
                if (c.at(x, y) == kUntouched && !core) continue;
                ++painted;
                // expectedAt has a top byte of 0, so painted pixels must have alpha 0 as well.
                ASSERT_EQ(c.at(x, y), expectedAt(8, origin, x, y)) << x << "," << y;
            }
        // The core is only 12 pixels, so a fill that painted little more than it fails here.
        EXPECT_GE(painted, 40);
        // Puts a stock pen back in place of NULL_PEN.
        SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    }
}

TEST(PatternBrushes, ShapeFillsCombineThemInTheDrawMode) {
    const struct {
        int mode;
        std::function<uint32_t(uint32_t, uint32_t)> combine;  // of pattern and destination
    } modes[] = {
        {R2_XORPEN, [](uint32_t p, uint32_t d) { return p ^ d; }},
        {R2_MASKPEN, [](uint32_t p, uint32_t d) { return p & d; }},
        {R2_NOTCOPYPEN, [](uint32_t p, uint32_t) { return ~p; }},
    };
    // Alpha 0xFF at the start; the expected values clear it after combining.
    const uint32_t start = 0xFF5A6B7C;
    for (const auto& m : modes) {
        Canvas c(6, 4, 32);
        c.fill(start);
        SetROP2(c.dc(), m.mode);
        Selected brush(c.dc(), testPatternBrush());
        // Half-pixel corners span the whole 6 x 4 canvas, so every pixel is checked against the
        // draw mode.
        ASSERT_TRUE(FillFigures(c.dc(), {{{-0.5, -0.5}, {5.5, -0.5}, {5.5, 3.5}, {-0.5, 3.5}}}, ALTERNATE));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(c.at(x, y), m.combine(expectedAt(8, {0, 0}, x, y), start) & 0x00FFFFFF)
                    << "mode " << m.mode << " at " << x << "," << y;
    }
}

TEST(PatternBrushes, IndexedDestinationsTakeTheNearestEntries) {
    const std::vector<RGBQUAD> four = {quad(0, 0, 0), quad(200, 0, 0), quad(0, 180, 0), quad(255, 255, 255)};
    // 24-bpp pattern: (190, 10, 10) -> entry 1, (240, 240, 240) -> entry 3, (0, 100, 0) -> entry 2.
    const PackedDib dib = packedDib(3, 1, 24, true, {}, [](int x, int) {
        const uint32_t colours[3] = {0xBE0A0A, 0xF0F0F0, 0x006400};
        return colours[x];
    });
    const HBRUSH brush = CreateDIBPatternBrushPt(dib.bytes.data(), DIB_RGB_COLORS);
    // An 8-bpp canvas with the four-entry table; at() then gives entry indices, not colours.
    Canvas c(6, 2, 8, true, four);
    const RECT r{0, 0, 6, 2};
    FillRect(c.dc(), &r, brush);
    const uint32_t expected[3] = {1, 3, 2};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(c.at(x, y), expected[x % 3]) << x << "," << y;
    DeleteObject(brush);
}

// In the transparent background mode a hatch leaves its gaps alone in blits as in the
// other fills, as the reference renderer does for PatBlt.
TEST(HatchBrushes, TransparentBackgroundLeavesTheGapsInBlitsToo) {
    for (int mode : {OPAQUE, TRANSPARENT})
        for (DWORD rop : {PATCOPY, PATINVERT}) {
            // Nine rows: y = 3 is the only hatch line, and row 8 starts the next cell.
            Canvas c(4, 9, 32);
            c.fill(kUntouched);
            SetBkMode(c.dc(), mode);
            SetBkColor(c.dc(), RGB(0, 0, 255));
            Selected brush(c.dc(), CreateHatchBrush(HS_HORIZONTAL, RGB(255, 0, 0)));
            ASSERT_TRUE(PatBlt(c.dc(), 0, 0, 4, 9, rop));
            // PATINVERT XORs with the old pixel and clears alpha: 0xFF0000 ^ 0xFF123456 gives
            // 0xED3456.
            const auto drawn = [&](uint32_t p) { return rop == PATCOPY ? p : (p ^ kUntouched) & 0x00FFFFFF; };
            for (int y = 0; y < 9; ++y) {
                const bool line = y % 8 == 3;
                // In transparent mode the gaps keep kUntouched, alpha included, under both raster
                // operations.
                const uint32_t want = line ? drawn(0xFF0000) : mode == OPAQUE ? drawn(0x0000FF) : kUntouched;
                EXPECT_EQ(c.at(2, y), want) << "mode " << mode << " rop " << std::hex << rop << " row " << y;
            }
        }
}
