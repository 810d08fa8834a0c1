// TransparentBlt: a stretched copy that leaves the destination where the source pixel has
// the transparent colour.

#include <functional>

#include "canvas.h"

using namespace gdi;
using namespace gdi::test;

namespace {

constexpr uint32_t kUntouched = 0xFF123456;
constexpr uint32_t kKey = 0x00FF00;  // 0x00RRGGBB of the transparent colour

}  // namespace

TEST(TransparentBlt, LeavesTheDestinationWhereTheSourceHasTheColour) {
    // 4 x 3 source, the key colour on a diagonal and in a corner.
    Canvas src(4, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) src.set(x, y, x == y || (x == 3 && y == 2) ? kKey : 0x010101u * uint32_t(16 * y + x + 1));
    const struct {
        const char* what;
        int w, h;  // destination size from (1, 1); the source is the whole 4 x 3
        std::function<std::pair<int, int>(int, int)> from;  // destination offset -> source pixel
    } cases[] = {
        {"same size", 4, 3, [](int i, int j) { return std::pair{i, j}; }},
        {"twice the size", 8, 6, [](int i, int j) { return std::pair{i / 2, j / 2}; }},
        // Shrinking takes the source pixel under each destination pixel's centre.
        {"half the width", 2, 3, [](int i, int j) { return std::pair{2 * i + 1, j}; }},
    };
    for (const auto& k : cases) {
        Canvas dst(10, 8, 32);
        dst.fill(kUntouched);
        ASSERT_TRUE(TransparentBlt(dst.dc(), 1, 1, k.w, k.h, src.dc(), 0, 0, 4, 3, RGB(0, 255, 0)));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                uint32_t want = kUntouched;
                if (x >= 1 && x < 1 + k.w && y >= 1 && y < 1 + k.h) {
                    const auto [sx, sy] = k.from(x - 1, y - 1);
                    if (src.at(sx, sy) != kKey) want = src.at(sx, sy);
                }
                ASSERT_EQ(dst.at(x, y), want) << k.what << " at " << x << "," << y;
            }
    }
}

TEST(TransparentBlt, IndexedSourcesCompareTheirTablesColour) {
    // Entries 1 and 3 are both the key colour.
    Canvas src(4, 1, 8, true, {quad(255, 0, 0), quad(0, 255, 0), quad(0, 0, 255), quad(0, 255, 0)});
    for (int x = 0; x < 4; ++x) src.set(x, 0, uint32_t(x));
    Canvas dst(4, 1, 32);
    dst.fill(kUntouched);
    ASSERT_TRUE(TransparentBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 4, 1, RGB(0, 255, 0)));
    const uint32_t want[4] = {0xFF0000, kUntouched, 0x0000FF, kUntouched};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.at(x, 0), want[x]) << x;
    EXPECT_FALSE(TransparentBlt(dst.dc(), 4, 0, -4, 1, src.dc(), 0, 0, 4, 1, 0)) << "no mirroring";
    EXPECT_FALSE(TransparentBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 4, 0, -4, 1, 0));
    EXPECT_FALSE(TransparentBlt(dst.dc(), 0, 0, 4, 1, 0, 0, 0, 4, 1, 0));
}
