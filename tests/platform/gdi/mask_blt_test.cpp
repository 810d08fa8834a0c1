// MaskBlt: the foreground or background raster operation, pixel by pixel as a
// monochrome mask says.

#include <random>

#include "canvas.h"
#include "truth_table.h"

using namespace gdi;
using namespace gdi::test;

namespace {

// Written into destinations before a draw, so any pixel the draw leaves alone still reads this
// value, top byte included; pixels that are drawn are expected with a top byte of 0.
constexpr uint32_t kUntouched = 0xFF123456;

// A w x h monochrome bitmap of random bits; bits(x, y) reads them back.
struct RandomMask {
    int w, h;
    std::vector<uint8_t> rows;  // WORD-aligned, top-down, as CreateBitmap takes them
    HBITMAP bitmap;
    RandomMask(int width, int height, std::mt19937& random) : w(width), h(height) {
        // Bytes per row, rounded up to a whole 16-bit word: width 5 gives (5 + 15) / 16 * 2 = 2
        // bytes, of which all but 5 bits are padding (random too).
        const int stride = (w + 15) / 16 * 2;
        rows.resize(size_t(stride * h));
        for (uint8_t& b : rows) b = uint8_t(random());
        // Built from rows after they are filled, and rows is kept, so bit() reads back the very
        // bits the bitmap was made from.
        bitmap = CreateBitmap(w, h, 1, 1, rows.data());
    }
    ~RandomMask() { DeleteObject(bitmap); }
    int bit(int x, int y) const {
        const int stride = (w + 15) / 16 * 2;
        return getPixel(rows.data() + size_t(y * stride), 1, x);
    }
};

// Modulo that stays non-negative for negative v: wrap(-1, 3) = ((-1 % 3) + 3) % 3 = 2.
int wrap(int v, int m) { return ((v % m) + m) % m; }

}  // namespace

// The mask repeats when it is smaller than the rectangle, as the reference renderer has it.
TEST(MaskBlt, TheMaskBitChoosesTheForegroundOrTheBackgroundOperation) {
    // Fixed seed, so every run draws the same source, mask and destinations.
    std::mt19937 random(5);
    Canvas src(16, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) src.set(x, y, uint32_t(random()) & 0xFFFFFF);
    // 5 x 3 is smaller than the 12 x 5 rectangle, so mask bits repeat in both directions.
    const RandomMask mask(5, 3, random);
    const uint32_t brushPixel = 0x3CA50F;
    // The last pair mirrors the first, so each of those two operations is seen under both mask
    // values.
    const struct {
        DWORD fore, back;
    } pairs[] = {{SRCCOPY, 0x00AA0029}, {SRCINVERT, PATCOPY}, {NOTSRCCOPY, PATINVERT}, {MERGECOPY, SRCPAINT},
                 {0x00AA0029, SRCCOPY}};
    for (const auto& pair : pairs) {
        Canvas dst(16, 8, 32);
        std::vector<uint32_t> before(16 * 8);
        // Full 32-bit random values, alpha included, so the expected values show whether alpha is
        // kept outside the rectangle and cleared inside.
        for (int i = 0; i < 16 * 8; ++i) dst.set(i % 16, i / 16, before[size_t(i)] = uint32_t(random()));
        Selected brush(dst.dc(), CreateSolidBrush(RGB(0x3C, 0xA5, 0x0F)));
        // my = -1 starts the mask above its first row, so the row index goes through wrap.
        const int x0 = 2, y0 = 1, w = 12, h = 5, sx = 1, sy = 2, mx = 3, my = -1;
        ASSERT_TRUE(MaskBlt(dst.dc(), x0, y0, w, h, src.dc(), sx, sy, mask.bitmap, mx, my, MAKEROP4(pair.fore, pair.back)));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t d = before[size_t(y * 16 + x)];
                uint32_t want = d;
                if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) {
                    const int i = x - x0, j = y - y0;
                    // Pixel (x0, y0) has i = j = 0 and reads mask bit (wrap(3, 5), wrap(-1, 3)) =
                    // (3, 2).
                    const DWORD rop = mask.bit(wrap(mx + i, mask.w), wrap(my + j, mask.h)) ? pair.fore : pair.back;
                    // The third byte of the raster-operation code is its truth-table index;
                    // ternary applies it to brush, source and old destination, and the top byte is
                    // cleared.
                    want = ternary(uint8_t(rop >> 16), brushPixel, src.at(sx + i, sy + j), d) & 0x00FFFFFF;
                }
                ASSERT_EQ(dst.at(x, y), want) << std::hex << pair.fore << "/" << pair.back << std::dec << " at " << x << "," << y;
            }
    }
}

TEST(MaskBlt, WithoutAMaskItIsBitBlt) {
    Canvas src(4, 2, 24), a(4, 2, 32), b(4, 2, 32);
    for (int x = 0; x < 4; ++x) src.set(x, 1, 0x102030u * uint32_t(x + 1));
    // Both destinations start equal, since SRCINVERT combines with what is already there.
    a.fill(kUntouched), b.fill(kUntouched);
    // A mask handle of 0: the foreground operation is expected everywhere and BLACKNESS never
    // applies.
    ASSERT_TRUE(MaskBlt(a.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 0, 0, 0, MAKEROP4(SRCINVERT, BLACKNESS)));
    ASSERT_TRUE(BitBlt(b.dc(), 0, 0, 4, 2, src.dc(), 0, 0, SRCINVERT));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
}

TEST(MaskBlt, RefusesWhatItCannotDraw) {
    Canvas dst(4, 4, 32), colourMask(4, 4, 24);
    // No bits are given; the comment below relies on them being 0.
    const HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
    dst.fill(kUntouched);
    EXPECT_FALSE(MaskBlt(dst.dc(), 0, 0, 4, 4, dst.dc(), 0, 0, colourMask.bitmap(), 0, 0, MAKEROP4(SRCCOPY, BLACKNESS)))
        << "a mask of more than one bit per pixel";
    EXPECT_FALSE(MaskBlt(dst.dc(), 0, 0, -4, 4, dst.dc(), 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, BLACKNESS)));
    EXPECT_FALSE(MaskBlt(dst.dc(), 0, 0, 4, 4, 0, 0, 0, mask, 0, 0, MAKEROP4(PATCOPY, SRCCOPY)))
        << "the background operation needs a source";
    // The three refused calls must not have drawn anything.
    EXPECT_EQ(dst.at(1, 1), kUntouched);
    // Neither operation reads a source: none is needed. All mask bits are 0: the background.
    ASSERT_TRUE(MaskBlt(dst.dc(), 0, 0, 4, 4, 0, 0, 0, mask, 0, 0, MAKEROP4(PATCOPY, BLACKNESS)));
    // BLACKNESS gives 0 with alpha 0 too.
    EXPECT_EQ(dst.at(1, 1), 0u);
    DeleteObject(mask);
}
