// PlgBlt: a source rectangle mapped onto a parallelogram, nearest source pixel to each
// destination pixel's centre.

#include <climits>
#include <cmath>
#include <functional>
#include <random>

#include "canvas.h"

using namespace gdi;
using namespace gdi::test;

namespace {

constexpr uint32_t kUntouched = 0xFF123456;

// A source whose pixels all differ: 0x00RRGGBB with the coordinates in red and green.
void fillDistinct(Canvas& c) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.set(x, y, uint32_t(0x100000 * (x + 1) + 0x1000 * (y + 1) + 0x55));
}

}  // namespace

// Parallelograms with the rectangle's own angles: each source pixel lands on whole
// destination pixels, as the turn or mirror says.
TEST(PlgBlt, RightAngledParallelogramsMoveWholePixels) {
    Canvas src(5, 3, 24);
    fillDistinct(src);
    const struct {
        const char* what;
        POINT points[3];
        // The destination pixels of source pixel (u, v): top-left corner, and size.
        std::function<RECT(int, int)> lands;
    } cases[] = {
        {"in place", {{2, 1}, {7, 1}, {2, 4}}, [](int u, int v) { return RECT{2 + u, 1 + v, 3 + u, 2 + v}; }},
        {"twice the size", {{0, 0}, {10, 0}, {0, 6}}, [](int u, int v) { return RECT{2 * u, 2 * v, 2 * u + 2, 2 * v + 2}; }},
        {"mirrored", {{7, 1}, {2, 1}, {7, 4}}, [](int u, int v) { return RECT{6 - u, 1 + v, 7 - u, 2 + v}; }},
        {"upside down", {{2, 4}, {7, 4}, {2, 1}}, [](int u, int v) { return RECT{2 + u, 3 - v, 3 + u, 4 - v}; }},
        // Rows run upwards, columns to the right.
        {"a quarter turn", {{2, 6}, {2, 1}, {5, 6}}, [](int u, int v) { return RECT{2 + v, 5 - u, 3 + v, 6 - u}; }},
    };
    for (const auto& k : cases) {
        Canvas dst(12, 8, 32);
        dst.fill(kUntouched);
        ASSERT_TRUE(PlgBlt(dst.dc(), k.points, src.dc(), 0, 0, 5, 3, 0, 0, 0));
        std::vector<uint32_t> want(12 * 8, kUntouched);
        for (int v = 0; v < 3; ++v)
            for (int u = 0; u < 5; ++u) {
                const RECT r = k.lands(u, v);
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x) want[size_t(y * 12 + x)] = src.at(u, v);
            }
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) ASSERT_EQ(dst.at(x, y), want[size_t(y * 12 + x)]) << k.what << " at " << x << "," << y;
    }
}

// A sheared parallelogram, its inverse map worked out by hand: p = a (4, 0) + b (2, 4)
// gives b = y / 4 and a = (x - y / 2) / 4, sampled at pixel centres.
TEST(PlgBlt, ShearedParallelogramsSampleAtPixelCentres) {
    Canvas src(4, 4, 24), dst(8, 6, 32);
    fillDistinct(src);
    dst.fill(kUntouched);
    const POINT points[3] = {{0, 0}, {4, 0}, {2, 4}};
    ASSERT_TRUE(PlgBlt(dst.dc(), points, src.dc(), 0, 0, 4, 4, 0, 0, 0));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const int v = int(std::floor(cy)), u = int(std::floor(cx - cy / 2));
            const bool inside = u >= 0 && u < 4 && v >= 0 && v < 4;
            ASSERT_EQ(dst.at(x, y), inside ? src.at(u, v) : kUntouched) << x << "," << y;
        }
}

TEST(PlgBlt, TheMaskChoosesThePixelsAndAlphaFollowsTheSource) {
    std::mt19937 random(9);
    Canvas src24(6, 4, 24), src32(6, 4, 32);
    fillDistinct(src24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) src32.set(x, y, src24.at(x, y) | 0x80000000u);
    const uint8_t maskRows[6] = {0xA4, 0, 0x5C, 0, 0x38, 0};  // 3 rows of 6 bits, repeated
    const HBITMAP mask = CreateBitmap(6, 3, 1, 1, maskRows);
    const POINT points[3] = {{1, 1}, {7, 1}, {1, 5}};
    for (Canvas* src : {&src24, &src32}) {
        Canvas dst(8, 6, 32);
        dst.fill(kUntouched);
        ASSERT_TRUE(PlgBlt(dst.dc(), points, src->dc(), 0, 0, 6, 4, mask, 2, 1));
        for (int v = 0; v < 4; ++v)
            for (int u = 0; u < 6; ++u) {
                const int mx = (u + 2) % 6, my = (v + 1) % 3;
                const bool bit = (maskRows[2 * my] >> (7 - mx)) & 1;
                EXPECT_EQ(dst.at(1 + u, 1 + v), bit ? src->at(u, v) : kUntouched) << u << "," << v;
            }
    }
    DeleteObject(mask);
}

TEST(PlgBlt, RefusesOrDrawsNothingWhereItCannot) {
    Canvas src(4, 4, 24), dst(8, 8, 32), colourMask(4, 4, 24);
    fillDistinct(src);
    dst.fill(kUntouched);
    const POINT square[3] = {{0, 0}, {4, 0}, {0, 4}};
    EXPECT_FALSE(PlgBlt(dst.dc(), square, src.dc(), 0, 0, 0, 4, 0, 0, 0));
    EXPECT_FALSE(PlgBlt(dst.dc(), nullptr, src.dc(), 0, 0, 4, 4, 0, 0, 0));
    EXPECT_FALSE(PlgBlt(dst.dc(), square, src.dc(), 0, 0, 4, 4, colourMask.bitmap(), 0, 0));
    const POINT flat[3] = {{0, 0}, {4, 4}, {2, 2}};
    EXPECT_TRUE(PlgBlt(dst.dc(), flat, src.dc(), 0, 0, 4, 4, 0, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(dst.at(x, y), kUntouched);
    // Source pixels beyond the source's edge are not drawn.
    ASSERT_TRUE(PlgBlt(dst.dc(), square, src.dc(), 2, 0, 4, 4, 0, 0, 0));
    EXPECT_EQ(dst.at(1, 1), src.at(3, 1));
    EXPECT_EQ(dst.at(2, 1), kUntouched);
    // Corners far outside: only the surface's pixels are worked out.
    const POINT huge[3] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
    ASSERT_TRUE(PlgBlt(dst.dc(), huge, src.dc(), 0, 0, 4, 4, 0, 0, 0));
    EXPECT_NE(dst.at(7, 7), kUntouched);
}
