// BitBlt, StretchBlt: raster operations, format conversions, alpha byte, clipping; every
// blit and fill within the DC's clip.

#include <functional>
#include <random>

#include "canvas.h"
#include "truth_table.h"

using namespace gdi;
using namespace gdi::test;

TEST(BitBlt, AlphaByteCopiedFrom32ZeroedFrom24DroppedInto24) {
    Canvas src32(2, 1, 32), src24(2, 1, 24), dst32(2, 1, 32), dst24(2, 1, 24);
    src32.set(0, 0, 0x80112233);
    src32.set(1, 0, 0x00445566);
    src24.set(0, 0, 0x00778899);
    src24.set(1, 0, 0x00AABBCC);

    dst32.fill(0xFFFFFFFF);
    ASSERT_TRUE(BitBlt(dst32.dc(), 0, 0, 2, 1, src32.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(dst32.at(0, 0), 0x80112233u);
    EXPECT_EQ(dst32.at(1, 0), 0x00445566u);

    dst32.fill(0xFFFFFFFF);
    ASSERT_TRUE(BitBlt(dst32.dc(), 0, 0, 2, 1, src24.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(dst32.at(0, 0), 0x00778899u);
    EXPECT_EQ(dst32.at(1, 0), 0x00AABBCCu);

    ASSERT_TRUE(BitBlt(dst24.dc(), 0, 0, 2, 1, src32.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(dst24.at(0, 0), 0x00112233u);
    EXPECT_EQ(dst24.at(1, 0), 0x00445566u);
    // Other operations from a 32-bpp source combine all 32 bits.
    dst32.fill(0x0F0F0F0F);
    ASSERT_TRUE(BitBlt(dst32.dc(), 0, 0, 1, 1, src32.dc(), 0, 0, SRCINVERT));
    EXPECT_EQ(dst32.at(0, 0), 0x80112233u ^ 0x0F0F0F0Fu);
}

// Rows between 24 and 32 bpp move their colour bytes in place; the pixels beside the
// rectangle, and the last pixel of each row, keep to their own bytes: narrow rectangles, and
// wide ones whose rows are moved many pixels at a time, ending at every remainder.
TEST(BitBlt, TrueColourRowsBetween24And32KeepToTheRectangle) {
    std::mt19937 random(6);
    struct Case {
        int width, x, w, sx;
    };
    const Case cases[] = {{9, 2, 5, 3}, {60, 1, 16, 0}, {60, 3, 18, 5}, {60, 0, 19, 2}, {60, 7, 35, 1}, {60, 2, 50, 9}};
    for (const Case& c : cases)
        for (auto [from, to] : {std::pair{32, 24}, {24, 32}}) {
            SCOPED_TRACE(::testing::Message() << from << " to " << to << ", " << c.w << " pixels");
            Canvas src(c.width, 3, from), dst(c.width, 3, to);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < c.width; ++x) {
                    src.set(x, y, uint32_t(random()) & (from == 32 ? 0xFFFFFFFFu : 0x00FFFFFFu));
                    dst.set(x, y, uint32_t(random()) & (to == 32 ? 0xFFFFFFFFu : 0x00FFFFFFu));
                }
            std::vector<uint32_t> before;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < c.width; ++x) before.push_back(dst.at(x, y));
            ASSERT_TRUE(BitBlt(dst.dc(), c.x, 1, c.w, 2, src.dc(), c.sx, 0, SRCCOPY));
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const bool inside = x >= c.x && x < c.x + c.w && y >= 1;
                    ASSERT_EQ(dst.at(x, y), inside ? src.at(x - c.x + c.sx, y - 1) & 0x00FFFFFFu
                                                   : before[size_t(y * c.width + x)])
                        << x << "," << y;
                }
        }
}

TEST(BitBlt, TernaryOperationsMatchTheTruthTable) {
    const DWORD named[] = {SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE,
                           MERGECOPY, MERGEPAINT, PATCOPY, PATPAINT, PATINVERT, DSTINVERT,
                           BLACKNESS, WHITENESS};
    std::vector<uint8_t> codes;
    for (DWORD rop : named) codes.push_back(uint8_t(rop >> 16));
    for (int code = 0; code < 256; code += 7) codes.push_back(uint8_t(code));
    std::mt19937 rng(11);
    Canvas src(16, 1, 32), dst(16, 1, 32);
    const COLORREF brushColor = RGB(0x3C, 0xA5, 0x0F);
    const uint32_t p = 0x003CA50F;  // the brush as a pixel: alpha 0
    Selected brush(dst.dc(), CreateSolidBrush(brushColor));
    for (uint8_t code : codes) {
        std::vector<uint32_t> s(16), d(16);
        for (int x = 0; x < 16; ++x) {
            s[x] = rng(), d[x] = rng();
            src.set(x, 0, s[x]);
            dst.set(x, 0, d[x]);
        }
        // The low word of a ternary code is not used for evaluation.
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 16, 1, src.dc(), 0, 0, DWORD(code) << 16 | 0x1234));
        const bool usesSource = ((code >> 2) ^ code) & 0x33;
        for (int x = 0; x < 16; ++x) {
            uint32_t expected = ternary(code, p, s[x], d[x]);
            if (!usesSource) expected &= 0x00FFFFFF;  // no 32-bpp source: alpha 0
            ASSERT_EQ(dst.at(x, 0), expected) << "code " << std::hex << int(code);
        }
    }
}

TEST(BitBlt, ColourToMonochromeUsesTheSourceBackgroundColour) {
    Canvas src(4, 1, 32);
    src.set(0, 0, 0x00FF00FF);  // magenta
    src.set(1, 0, 0x00FE00FF);
    src.set(2, 0, 0xFFFF00FF);  // magenta, alpha set: colour decides
    src.set(3, 0, 0x00FFFFFF);
    SetBkColor(src.dc(), RGB(255, 0, 255));
    const HDC mono = CreateCompatibleDC(0);
    const HBITMAP bmp = CreateCompatibleBitmap(mono, 4, 1);
    const HGDIOBJ old = SelectObject(mono, bmp);
    ASSERT_TRUE(BitBlt(mono, 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY));
    const COLORREF white = RGB(255, 255, 255), black = 0;
    EXPECT_EQ(GetPixel(mono, 0, 0), white);
    EXPECT_EQ(GetPixel(mono, 1, 0), black);
    EXPECT_EQ(GetPixel(mono, 2, 0), white);
    EXPECT_EQ(GetPixel(mono, 3, 0), black) << "white is not the background colour here";

    // Monochrome to colour: 0 bits take the destination's text colour, 1 bits its
    // background colour; the alpha byte is 0.
    Canvas dst(4, 1, 32);
    dst.fill(0xFFFFFFFF);
    SetTextColor(dst.dc(), RGB(200, 0, 0));
    SetBkColor(dst.dc(), RGB(0, 0, 200));
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, mono, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), 0x000000C8u);
    EXPECT_EQ(dst.at(1, 0), 0x00C80000u);
    EXPECT_EQ(dst.at(2, 0), 0x000000C8u);
    EXPECT_EQ(dst.at(3, 0), 0x00C80000u);
    SelectObject(mono, old);
    DeleteObject(bmp);
    DeleteDC(mono);
}

TEST(BitBlt, MonochromeFromBitsAndIntoIndexedColour) {
    // 8 pixels 1011 0010, a WORD-aligned row.
    const uint8_t bits[2] = {0xB2, 0x00};
    const HBITMAP bmp = CreateBitmap(8, 1, 1, 1, bits);
    const HDC mono = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(mono, bmp);
    Canvas dst(8, 1, 8, true, {quad(0, 0, 0), quad(250, 0, 0), quad(0, 0, 250), quad(255, 255, 255)});
    SetTextColor(dst.dc(), RGB(240, 10, 0));  // nearest: index 1
    SetBkColor(dst.dc(), RGB(0, 0, 255));     // nearest: index 2
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 8, 1, mono, 0, 0, SRCCOPY));
    const uint32_t expected[8] = {2, 1, 2, 2, 1, 1, 2, 1};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.at(x, 0), expected[x]) << x;
    SelectObject(mono, old);
    DeleteObject(bmp);
    DeleteDC(mono);
}

TEST(BitBlt, TrueColourIntoEightBitTakesTheNearestEntry) {
    const std::vector<RGBQUAD> table = {quad(0, 0, 0), quad(200, 0, 0), quad(0, 180, 0),
                                        quad(255, 255, 255), quad(200, 0, 0)};
    Canvas src(6, 1, 24), dst(6, 1, 8, false, table);
    const uint32_t colours[6] = {0x650000, 0x640000, 0x0A960A, 0xC8C8C8, 0xC80000, 0x00005A};
    // By hand: (101,0,0) red 9801 < black 10201; (100,0,0) tie -> lower index 0;
    // green; white; exact red at 1 (not its duplicate at 4); blue-ish -> black.
    const uint32_t expected[6] = {1, 0, 2, 3, 1, 0};
    for (int x = 0; x < 6; ++x) src.set(x, 0, colours[x]);
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 6, 1, src.dc(), 0, 0, SRCCOPY));
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.at(x, 0), expected[x]) << x;
    // Back to true colour through the table.
    Canvas back(6, 1, 32);
    back.fill(0xFFFFFFFF);
    ASSERT_TRUE(BitBlt(back.dc(), 0, 0, 6, 1, dst.dc(), 0, 0, SRCCOPY));
    const uint32_t viaTable[6] = {0xC80000, 0, 0x00B400, 0xFFFFFF, 0xC80000, 0};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(back.at(x, 0), viaTable[x]) << x;
}

TEST(BitBlt, ClipsToBothSurfaces) {
    Canvas src(4, 4, 32), dst(6, 6, 32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.set(x, y, 0x00010000u * (x + 1) + 0x100u * (y + 1));
    dst.fill(0xEEEEEEEE);
    // Destination starts left of the surface; the source runs past its right edge.
    ASSERT_TRUE(BitBlt(dst.dc(), -1, 3, 6, 5, src.dc(), 0, 1, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const int sx = x + 1, sy = y - 3 + 1;
            const bool drawn = y >= 3 && sx < 4 && sy < 4;
            EXPECT_EQ(dst.at(x, y), drawn ? src.at(sx, sy) : 0xEEEEEEEEu) << x << "," << y;
        }
    EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, -1, 1, src.dc(), 0, 0, SRCCOPY));
}

TEST(BitBlt, OverlapWithinOneBitmapBehavesAsMemmove) {
    for (int bpp : {32, 24, 8, 4}) {
        for (auto [dx, dy] : {std::pair{2, 1}, {-2, -1}, {3, 0}, {-1, 0}, {0, 2}}) {
            Canvas c(9, 7, bpp, bpp != 4);
            const uint32_t mask = bpp == 32 ? 0xFFFFFFFF : bpp == 24 ? 0xFFFFFF : (1u << bpp) - 1;
            std::vector<uint32_t> before(9 * 7);
            for (int i = 0; i < 9 * 7; ++i) {
                before[i] = (uint32_t(i) * 2654435761u) & mask;
                c.set(i % 9, i / 9, before[i]);
            }
            const int sx = 2, sy = 2, w = 5, h = 4;
            ASSERT_TRUE(BitBlt(c.dc(), sx + dx, sy + dy, w, h, c.dc(), sx, sy, SRCCOPY));
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x) {
                    const bool inside = x >= sx + dx && x < sx + dx + w && y >= sy + dy && y < sy + dy + h;
                    const uint32_t expected = inside ? before[(y - dy) * 9 + (x - dx)] : before[y * 9 + x];
                    ASSERT_EQ(c.at(x, y), expected) << bpp << "bpp shift " << dx << "," << dy << " at " << x << "," << y;
                }
        }
    }
}

// The pixels COLORONCOLOR keeps, as the reference draws them: growing, the nearest;
// shrinking, the last of each block across and the first down, blocks bounded at
// round(i * S / D), halves up. A negative extent runs back from its point, which it does
// not cover, and keeps the same pixels in the reverse order.
TEST(StretchBlt, ColourOnColourKeepsThePixelsTheSystemKeeps) {
    Canvas src(7, 1, 32), dst(7, 1, 32);
    for (int x = 0; x < 7; ++x) src.set(x, 0, uint32_t(x));
    SetStretchBltMode(dst.dc(), COLORONCOLOR);
    const struct { int xd, dw, xs, sw; std::vector<uint32_t> expected; } cases[] = {
        {0, 7, 0, 3, {0, 0, 1, 1, 1, 2, 2}},  // floor((2i + 1) * 3 / 14)
        {7, -7, 0, 3, {2, 2, 1, 1, 1, 0, 0}},  // the same from x = 7 back to 0
        {0, 3, 0, 7, {1, 4, 6}},               // blocks [0, 2), [2, 5), [5, 7)
        {0, 4, 0, 6, {1, 2, 4, 5}},            // blocks [0, 2), [2, 3), [3, 5), [5, 6): 1.5 and 4.5 round up
        {0, 4, 4, -4, {3, 2, 1, 0}},           // the source from x = 4 back to 0
        {3, -3, 0, 7, {6, 4, 1}},              // shrunk from x = 3 back: the blocks' last pixels
    };
    for (const auto& k : cases) {
        dst.fill(0xEEEEEEEE);
        ASSERT_TRUE(StretchBlt(dst.dc(), k.xd, 0, k.dw, 1, src.dc(), k.xs, 0, k.sw, 1, SRCCOPY));
        for (size_t i = 0; i < k.expected.size(); ++i)
            EXPECT_EQ(dst.at(int(i), 0), k.expected[i]) << k.dw << "/" << k.sw << " i " << i;
    }
    // Down a column the first pixel of each block: 6 rows into 4 keep rows 0, 2, 3 and 5.
    Canvas col(1, 6, 32), out(1, 4, 32);
    for (int y = 0; y < 6; ++y) col.set(0, y, uint32_t(10 + y));
    SetStretchBltMode(out.dc(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(out.dc(), 0, 0, 1, 4, col.dc(), 0, 0, 1, 6, SRCCOPY));
    for (const auto& [y, v] : {std::pair{0, 10u}, {1, 12u}, {2, 13u}, {3, 15u}}) EXPECT_EQ(out.at(0, y), v) << y;
    // Flipped: rows 3 up to 0, row 3 taking the first block's pixel.
    ASSERT_TRUE(StretchBlt(out.dc(), 0, 4, 1, -4, col.dc(), 0, 0, 1, 6, SRCCOPY));
    for (const auto& [y, v] : {std::pair{3, 10u}, {2, 12u}, {1, 13u}, {0, 15u}}) EXPECT_EQ(out.at(0, y), v) << y;
}

TEST(StretchBlt, SourceOutsideItsSurfaceIsNotDrawn) {
    Canvas src(2, 1, 32), dst(4, 1, 32);
    src.fill(0x00ABCDEF);
    dst.fill(0xEEEEEEEE);
    // Source span x = -1 .. 0 (one pixel of it outside) stretched onto 4 pixels.
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 1, src.dc(), -1, 0, 2, 1, SRCCOPY));
    // Source index floor((2i + 1) * 2 / 8) - 1 = -1, -1, 0, 0.
    EXPECT_EQ(dst.at(0, 0), 0xEEEEEEEEu);
    EXPECT_EQ(dst.at(1, 0), 0xEEEEEEEEu);
    EXPECT_EQ(dst.at(2, 0), 0x00ABCDEFu);
    EXPECT_EQ(dst.at(3, 0), 0x00ABCDEFu);
}

TEST(StretchBlt, HalftoneAveragesWhenShrinkingAndInterpolatesWhenEnlarging) {
    Canvas src(2, 2, 24), dst(4, 1, 24);
    src.set(0, 0, 0x0A141E);
    src.set(1, 0, 0x140000);
    src.set(0, 1, 0x1E0000);
    src.set(1, 1, 0x290000);
    SetStretchBltMode(dst.dc(), HALFTONE);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 2, SRCCOPY));
    // Red (10 + 20 + 30 + 41) / 4 = 25.25 -> 25; green 20 / 4 = 5; blue 30 / 4 = 7.5 -> 8.
    EXPECT_EQ(dst.at(0, 0), 0x190508u);

    // Enlarging 2 -> 4 samples at source x = -0.25, 0.25, 0.75, 1.25 (edges clamped).
    Canvas row(2, 1, 24);
    row.set(0, 0, 0x000000);
    row.set(1, 0, 0xC80000);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 1, row.dc(), 0, 0, 2, 1, SRCCOPY));
    const uint32_t expected[4] = {0x000000, 0x320000, 0x960000, 0xC80000};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.at(x, 0), expected[x]) << x;
}

TEST(StretchBlt, BlackOnWhiteKeepsBlackWhenShrinkingMonochrome) {
    // 16 pixels 1011 1111 1111 1110: black at 1 and 15, shrunk to 8 by pairs.
    const uint8_t bits[2] = {0xBF, 0xFE};
    const HBITMAP srcBmp = CreateBitmap(16, 1, 1, 1, bits);
    const HBITMAP dstBmp = CreateBitmap(8, 1, 1, 1, nullptr);
    const HDC s = CreateCompatibleDC(0), d = CreateCompatibleDC(0);
    const HGDIOBJ os = SelectObject(s, srcBmp), od = SelectObject(d, dstBmp);
    ASSERT_TRUE(StretchBlt(d, 0, 0, 8, 1, s, 0, 0, 16, 1, SRCCOPY));  // BLACKONWHITE by default
    EXPECT_EQ(GetPixel(d, 0, 0), 0u);  // pixels 0, 1 = 1, 0: black wins
    EXPECT_EQ(GetPixel(d, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(d, 7, 0), 0u);
    SetStretchBltMode(d, WHITEONBLACK);
    ASSERT_TRUE(StretchBlt(d, 0, 0, 8, 1, s, 0, 0, 16, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(d, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(d, 7, 0), RGB(255, 255, 255));
    SelectObject(s, os);
    SelectObject(d, od);
    DeleteObject(srcBmp);
    DeleteObject(dstBmp);
    DeleteDC(s);
    DeleteDC(d);
}

// A scan's thin dark lines shrunk between colour surfaces: BLACKONWHITE ANDs the pixels of
// each block, WHITEONBLACK ORs them, each along the axes that shrink; an axis that grows
// takes the nearest pixel, mirrored or not, and the raster operation applies to the result.
TEST(StretchBlt, BlackOnWhiteAndWhiteOnBlackCombineTheBlocksOfColourPixels) {
    // Four columns a block: 0x0F0F0F and 0xF0F0F0 meet in black (AND) or white (OR).
    Canvas src(8, 2, 24);
    const uint32_t columns[8] = {0xFFFFFF, 0x0F0F0F, 0xFFFFFF, 0xF0F0F0, 0x336699, 0x336699, 0x336699, 0x336699};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) src.set(x, y, columns[x]);
    const struct {
        int mode, dw, dh;
        DWORD rop;
        std::vector<uint32_t> row;  // the first destination row
    } cases[] = {
        {BLACKONWHITE, 2, 1, SRCCOPY, {0x000000, 0x336699}},
        {WHITEONBLACK, 2, 1, SRCCOPY, {0xFFFFFF, 0x336699}},
        {COLORONCOLOR, 2, 1, SRCCOPY, {0xF0F0F0, 0x336699}},   // the last pixel of each block
        {BLACKONWHITE, -2, 1, SRCCOPY, {0x336699, 0x000000}},  // mirrored
        {BLACKONWHITE, 2, 3, SRCCOPY, {0x000000, 0x336699}},   // shrunk across, grown down
        {BLACKONWHITE, 8, 1, SRCCOPY, {0xFFFFFF, 0x0F0F0F, 0xFFFFFF, 0xF0F0F0, 0x336699, 0x336699, 0x336699, 0x336699}},
        {BLACKONWHITE, 2, 1, SRCAND, {0x000000, 0x224488}},    // with the destination 0xAACCEE
        {WHITEONBLACK, 2, 1, SRCINVERT, {0x553311, 0x99AA77}},
    };
    for (const auto& c : cases) {
        Canvas dst(8, 3, 32);
        dst.fill(0xAACCEE);
        SetStretchBltMode(dst.dc(), c.mode);
        const int x = c.dw < 0 ? -c.dw : 0;
        ASSERT_TRUE(StretchBlt(dst.dc(), x, 0, c.dw, c.dh, src.dc(), 0, 0, 8, 2, c.rop));
        for (int y = 0; y < c.dh; ++y)
            for (size_t i = 0; i < c.row.size(); ++i)
                EXPECT_EQ(dst.at(int(i), y) & 0xFFFFFF, c.row[i])
                    << "mode " << c.mode << " " << c.dw << "x" << c.dh << " rop " << std::hex << c.rop << " at " << i << "," << y;
    }
    // Down the scan: a one-row line among four survives BLACKONWHITE only.
    Canvas column(1, 8, 24), dst(1, 2, 32);
    for (int y = 0; y < 8; ++y) column.set(0, y, y == 1 ? 0x000000 : 0xFFFFFF);
    for (const int mode : {BLACKONWHITE, COLORONCOLOR}) {
        SetStretchBltMode(dst.dc(), mode);
        ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 1, 2, column.dc(), 0, 0, 1, 8, SRCCOPY));
        EXPECT_EQ(dst.at(0, 0) & 0xFFFFFF, mode == BLACKONWHITE ? 0x000000u : 0xFFFFFFu) << mode;
        EXPECT_EQ(dst.at(0, 1) & 0xFFFFFF, 0xFFFFFFu) << mode;
    }
}

// A destination row is the same whether it is drawn after the rows above it, which may
// hand it the source rows they took, or alone (the surface one row high, the stretch
// moved up so that only that row lands on it).
TEST(StretchBlt, EachRowIsTheSameDrawnAloneAsAmongTheOthers) {
    Canvas src(37, 9, 24);
    std::mt19937 rng(7);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x) src.set(x, y, rng() & 0xFFFFFF);
    const struct { int w, h; } sizes[] = {{11, 29}, {11, 4}, {-11, 29}, {50, -29}, {37, 9}};
    for (const int mode : {BLACKONWHITE, WHITEONBLACK, HALFTONE})
        for (const auto& size : sizes) {
            const int height = size.h < 0 ? -size.h : size.h, width = size.w < 0 ? -size.w : size.w;
            const int x = size.w < 0 ? width : 0, y = size.h < 0 ? height : 0;
            Canvas whole(width, height, 32);
            SetStretchBltMode(whole.dc(), mode);
            ASSERT_TRUE(StretchBlt(whole.dc(), x, y, size.w, size.h, src.dc(), 1, 2, 35, 6, SRCCOPY));
            for (int row = 0; row < height; ++row) {
                Canvas alone(width, 1, 32);
                SetStretchBltMode(alone.dc(), mode);
                ASSERT_TRUE(StretchBlt(alone.dc(), x, y - row, size.w, size.h, src.dc(), 1, 2, 35, 6, SRCCOPY));
                for (int i = 0; i < width; ++i)
                    ASSERT_EQ(alone.at(i, 0), whole.at(i, row))
                        << "mode " << mode << " " << size.w << "x" << size.h << " at " << i << "," << row;
            }
        }
}

// Every blit and fill keeps within the DC's clip, a rectangle with a hole here: outside
// it no pixel changes, inside it every pixel the call covers does.
TEST(Blits, EveryOneKeepsWithinTheClip) {
    Canvas src(12, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) src.set(x, y, 0x0A0B0C + 0x010000u * uint32_t(x) + 0x000100u * uint32_t(y));
    const BITMAPINFO srcInfo = dibInfo(12, -8, 24);
    const HBITMAP mask = CreateBitmap(12, 8, 1, 1, nullptr);  // all 0: the background operation
    const struct {
        const char* name;
        std::function<BOOL(HDC)> draw;
    } calls[] = {
        {"BitBlt", [&](HDC dc) { return BitBlt(dc, 0, 0, 12, 8, src.dc(), 0, 0, SRCCOPY); }},
        {"StretchBlt", [&](HDC dc) { return StretchBlt(dc, 0, 0, 12, 8, src.dc(), 0, 0, 6, 4, NOTSRCCOPY); }},
        {"PatBlt", [](HDC dc) { return PatBlt(dc, 0, 0, 12, 8, DSTINVERT); }},
        {"FillRect", [](HDC dc) {
             const RECT r{0, 0, 12, 8};
             return BOOL(FillRect(dc, &r, HBRUSH(GetStockObject(GRAY_BRUSH))));
         }},
        {"StretchDIBits", [&](HDC dc) {
             return BOOL(StretchDIBits(dc, 0, 0, 12, 8, 0, 0, 12, 8, src.bits(), &srcInfo, DIB_RGB_COLORS, SRCCOPY) != 0);
         }},
        {"SetDIBitsToDevice", [&](HDC dc) {
             return BOOL(SetDIBitsToDevice(dc, 0, 0, 12, 8, 0, 0, 0, 8, src.bits(), &srcInfo, DIB_RGB_COLORS) != 0);
         }},
        {"AlphaBlend", [&](HDC dc) { return AlphaBlend(dc, 0, 0, 12, 8, src.dc(), 0, 0, 12, 8, {AC_SRC_OVER, 0, 128, 0}); }},
        {"MaskBlt", [&](HDC dc) { return MaskBlt(dc, 0, 0, 12, 8, src.dc(), 0, 0, mask, 0, 0, MAKEROP4(BLACKNESS, SRCCOPY)); }},
        {"PlgBlt", [&](HDC dc) {
             const POINT p[3] = {{0, 0}, {12, 0}, {0, 8}};
             return PlgBlt(dc, p, src.dc(), 0, 0, 12, 8, 0, 0, 0);
         }},
        {"TransparentBlt", [&](HDC dc) { return TransparentBlt(dc, 0, 0, 12, 8, src.dc(), 0, 0, 12, 8, RGB(1, 2, 3)); }},
        {"GradientFill", [](HDC dc) {
             const TRIVERTEX v[2] = {{0, 0, 0x1000, 0x2000, 0x3000, 0}, {12, 8, 0x9000, 0xA000, 0xB000, 0}};
             const GRADIENT_RECT r{0, 1};
             return GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
         }},
    };
    constexpr uint32_t kUntouched = 0xFF123456;
    for (const auto& call : calls) {
        Canvas dst(12, 8, 32);
        dst.fill(kUntouched);
        IntersectClipRect(dst.dc(), 2, 1, 11, 7);
        ExcludeClipRect(dst.dc(), 4, 3, 7, 5);
        ASSERT_TRUE(call.draw(dst.dc())) << call.name;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inClip = x >= 2 && x < 11 && y >= 1 && y < 7 && !(x >= 4 && x < 7 && y >= 3 && y < 5);
                ASSERT_EQ(dst.at(x, y) != kUntouched, inClip) << call.name << " at " << x << "," << y;
            }
    }
    DeleteObject(mask);
}
