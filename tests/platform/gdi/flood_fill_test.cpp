// Flood fills: the region a border colour bounds, the region of one colour, and what
// stops a fill before it starts.

#include <gtest/gtest.h>

#include "canvas.h"
#include "platform/gdi/regions.h"

namespace gdi::test {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFF, kBlack = 0x00000000, kRed = 0x00FF0000;

// A 12 x 8 white picture with a black frame around [2, 9) x [2, 6) and a gap in it at
// (8, 3) when asked.
void drawFrame(Canvas& c, bool gap) {
    c.fill(kWhite);
    for (int x = 2; x < 9; ++x) c.set(x, 2, kBlack), c.set(x, 5, kBlack);
    for (int y = 2; y < 6; ++y) c.set(2, y, kBlack), c.set(8, y, kBlack);
    if (gap) c.set(8, 3, kWhite);
}

int countOf(const Canvas& c, uint32_t colour) {
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) n += (c.at(x, y) & 0xFFFFFF) == colour;
    return n;
}

TEST(FloodFill, BorderAndSurfaceModes) {
    struct Case {
        const char* what;
        bool gap;
        UINT type;
        COLORREF colour;
        int x, y;
        BOOL result;
        int red;  // pixels filled
    };
    const Case cases[] = {
        {"inside the frame, bounded by black", false, FLOODFILLBORDER, RGB(0, 0, 0), 4, 3, TRUE, 10},
        {"through a gap in the frame: everything white", true, FLOODFILLBORDER, RGB(0, 0, 0), 4, 3, TRUE, 96 - 17},
        {"the white surface inside", false, FLOODFILLSURFACE, RGB(255, 255, 255), 4, 3, TRUE, 10},
        {"the black frame itself as a surface", false, FLOODFILLSURFACE, RGB(0, 0, 0), 2, 2, TRUE, 18},
        {"starting on the border fills nothing", false, FLOODFILLBORDER, RGB(0, 0, 0), 2, 2, FALSE, 0},
        {"starting off the surface colour fills nothing", false, FLOODFILLSURFACE, RGB(0, 0, 0), 4, 3, FALSE, 0},
        {"starting outside the picture", false, FLOODFILLBORDER, RGB(0, 0, 0), 12, 3, FALSE, 0},
    };
    for (const Case& c : cases) {
        Canvas canvas(12, 8, 32);
        drawFrame(canvas, c.gap);
        Selected brush(canvas.dc(), CreateSolidBrush(RGB(255, 0, 0)));
        EXPECT_EQ(ExtFloodFill(canvas.dc(), c.x, c.y, c.colour, c.type), c.result) << c.what;
        EXPECT_EQ(countOf(canvas, kRed), c.red) << c.what;
    }
}

TEST(FloodFill, KeepsWithinTheClipAndWritesAlphaZero) {
    Canvas canvas(12, 8, 32);
    drawFrame(canvas, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) canvas.set(x, y, canvas.at(x, y) | 0xFF000000u);
    Selected brush(canvas.dc(), CreateSolidBrush(RGB(255, 0, 0)));
    const HRGN clip = CreateRectRgn(0, 0, 6, 8);
    SelectClipRgn(canvas.dc(), clip);
    EXPECT_TRUE(ExtFloodFill(canvas.dc(), 4, 3, RGB(0, 0, 0), FLOODFILLBORDER));
    EXPECT_EQ(canvas.at(3, 3), kRed);              // inside the clip, alpha 0
    EXPECT_EQ(canvas.at(7, 3), 0xFF000000u | kWhite);  // beyond it, untouched
    // A start outside the clip fills nothing.
    EXPECT_FALSE(ExtFloodFill(canvas.dc(), 7, 4, RGB(0, 0, 0), FLOODFILLBORDER));
    SelectClipRgn(canvas.dc(), 0);
    DeleteObject(clip);
}

}  // namespace
}  // namespace gdi::test
