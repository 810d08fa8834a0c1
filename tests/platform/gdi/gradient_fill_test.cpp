// GradientFill: rectangles and triangles against pictures drawn by the reference renderer,
// their coverage, the index checks, the clip and indexed surfaces.

#include <climits>
#include <random>
#include <string>

#include "canvas.h"

using namespace gdi;
using namespace gdi::test;

namespace {

// The colour every canvas starts from; the expected shades below all have a zero top byte, so a
// pixel still equal to this one was never written by GradientFill.
constexpr uint32_t kUntouched = 0xFF123456;

// Channels are 16-bit with the colour in the top byte, so 0xFF00 is full intensity; alpha is
// always 0 here.
TRIVERTEX vertex(LONG x, LONG y, COLOR16 r, COLOR16 g, COLOR16 b) { return {x, y, r, g, b, 0}; }

}  // namespace

// Each case was drawn by the reference renderer; the rows list the pixels of one row it
// drew, from the left edge of the rectangle, 0xRRGGBB.
TEST(GradientFill, RectanglesShadeAcrossOrDownAsTheReferenceDoes) {
    const struct {
        const char* what;
        std::vector<TRIVERTEX> vertices;
        ULONG mode;
        RECT covered;
        // One entry per column (horizontal mode) or row (vertical mode) of covered, from its left
        // or top edge. In "across", red runs 0 to 0xFF over 10 columns: column 1 is 255 * 1 / 10 =
        // 25.5, kept as 25 = 0x19, and blue falls to 229.5, kept as 0xE5. The far vertex's colour
        // never shows, since covered stops before it.
        std::vector<uint32_t> shades;  // along the shading axis
    } cases[] = {
        {"across", {vertex(1, 0, 0x0000, 0x1000, 0xFF00), vertex(11, 2, 0xFF00, 0x1000, 0x0000)}, GRADIENT_FILL_RECT_H,
         {1, 0, 11, 2},
         {0x0010FF, 0x1910E5, 0x3310CC, 0x4C10B2, 0x661099, 0x7F107F, 0x991066, 0xB2104C, 0xCC1033, 0xE51019}},
        {"down", {vertex(0, 4, 0xFF00, 0, 0), vertex(5, 8, 0, 0, 0xFF00)}, GRADIENT_FILL_RECT_V, {0, 4, 5, 8},
         {0xFF0000, 0xBF003F, 0x7F007F, 0x3F00BF}},
        {"upper-left vertex on the right: the colours follow the positions",
         {vertex(10, 0, 0xFF00, 0, 0), vertex(0, 3, 0, 0, 0xFF00)}, GRADIENT_FILL_RECT_H, {0, 0, 10, 3},
         {0x0000FF, 0x1900E5, 0x3300CC, 0x4C00B2, 0x660099, 0x7F007F, 0x990066, 0xB2004C, 0xCC0033, 0xE50019}},
        {"16-bit channels rounded down before their top byte is taken",
         {vertex(0, 0, 767, 0x02FF, 0x0100), vertex(3, 3, 0, 0, 0x0400)}, GRADIENT_FILL_RECT_H, {0, 0, 3, 3},
         {0x020201, 0x010102, 0x000003}},
    };
    // In the 16-bit case, red starts at 767 = 0x2FF and column 1 holds 767 * 2 / 3 = 511, or
    // 0x1FF, whose top byte is 1; this is why the shades read 2, 1, 0 and not a rounded 3 / 2 / 1.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas c(12, 10, 32);
        c.fill(kUntouched);
        // Indices of the two corner vertices; every case has exactly two, and in the third case
        // vertex 0 is the right-hand one.
        const GRADIENT_RECT mesh{0, 1};
        ASSERT_TRUE(GradientFill(c.dc(), k.vertices.data(), ULONG(k.vertices.size()), &mesh, 1, k.mode));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                // covered is half-open, like the pixel-centre rule: right and bottom edges are
                // out.
                const bool inside = x >= k.covered.left && x < k.covered.right && y >= k.covered.top && y < k.covered.bottom;
                const size_t along = size_t(k.mode == GRADIENT_FILL_RECT_H ? x - k.covered.left : y - k.covered.top);
                // Outside covered the pixel must be exactly kUntouched, so a stray write of any
                // colour fails.
                ASSERT_EQ(c.at(x, y), inside ? k.shades[along] : kUntouched) << x << "," << y;
            }
    }
}

// Two triangles as the reference renderer drew them: which pixels each row holds
// (pixel centres on a left or top edge in, on a right or bottom edge out), and some of
// their colours.
TEST(GradientFill, TrianglesMixTheirCornersAsTheReferenceDoes) {
    const TRIVERTEX v[4] = {vertex(1, 1, 0xFF00, 0, 0), vertex(9, 1, 0, 0xFF00, 0), vertex(1, 9, 0, 0, 0xFF00),
                            vertex(11, 11, 0, 0, 0)};
    // The two triangles share the edge from (9, 1) to (1, 9), so the rows below show their union
    // across it.
    const GRADIENT_TRIANGLE mesh[2] = {{0, 1, 2}, {1, 3, 2}};
    Canvas c(12, 12, 32);
    c.fill(kUntouched);
    ASSERT_TRUE(GradientFill(c.dc(), v, 4, mesh, 2, GRADIENT_FILL_TRIANGLE));
    // Row 1 stops at x = 8 because (9, 1) lies on a right edge; in row 10 the edge from (1, 9) to
    // (11, 11) passes x = 6, a left edge, so 6 is in; row 11 lies on the bottom edge and is empty.
    const char* rows[12] = {
        "............", ".########...", ".#########..", ".#########..", ".#########..", ".#########..",
        ".#########..", ".##########.", ".##########.", ".##########.", "......#####.", "............",
    };
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(c.at(x, y) != kUntouched, rows[y][x] == '#') << x << "," << y;
    // (1, 1) and (1, 9) are vertices 0 and 2 themselves, so they carry their pure colours.
    const struct {
        int x, y;
        uint32_t colour;
    } samples[] = {{1, 1, 0xFF0000}, {2, 2, 0xBF1F1F}, {8, 1, 0x1FDF00}, {9, 2, 0x00E405}, {5, 5, 0x007F7F},
                   {10, 7, 0x006405}, {1, 9, 0x0000FF}, {6, 10, 0x00007F}, {10, 10, 0x001515}, {7, 9, 0x001F5F}};
    for (const auto& s : samples) EXPECT_EQ(c.at(s.x, s.y), s.colour) << s.x << "," << s.y;
}

// Triangles that tile a rectangle cover each of its pixels exactly once, whatever their
// shapes: drawn one by one, the coverage adds up to one everywhere.
TEST(GradientFill, TrianglesThatTileARectangleCoverEachPixelOnce) {
    // A fixed seed, so every run checks the same twenty fans.
    std::mt19937 random(4);
    for (int round = 0; round < 20; ++round) {
        // A fan around an inner point over the rectangle's corners and some edge points.
        const int w = 23, h = 17;
        // Drawn from 1 .. w-1 and 1 .. h-1, so the centre is strictly inside and each edge point
        // lies strictly between two corners.
        std::uniform_int_distribution<int> px(1, w - 1), py(1, h - 1);
        const TRIVERTEX centre = vertex(px(random), py(random), 0, 0, 0);
        const std::vector<TRIVERTEX> ring = {vertex(0, 0, 0, 0, 0), vertex(px(random), 0, 0, 0, 0), vertex(w, 0, 0, 0, 0),
                                             vertex(w, py(random), 0, 0, 0), vertex(w, h, 0, 0, 0),
                                             vertex(px(random), h, 0, 0, 0), vertex(0, h, 0, 0, 0),
                                             vertex(0, py(random), 0, 0, 0)};
        // Each triangle gets a fresh canvas, so a pixel drawn by two triangles counts twice
        // instead of being hidden by the overlap.
        std::vector<int> count(size_t(w * h), 0);
        for (size_t i = 0; i < ring.size(); ++i) {
            // The modulo wraps the last ring point back to the first, closing the fan; neighbours
            // share an edge through the centre, which is what tests the tie rule.
            const TRIVERTEX v[3] = {centre, ring[i], ring[(i + 1) % ring.size()]};
            const GRADIENT_TRIANGLE mesh{0, 1, 2};
            Canvas c(w, h, 32);
            c.fill(kUntouched);
            ASSERT_TRUE(GradientFill(c.dc(), v, 3, &mesh, 1, GRADIENT_FILL_TRIANGLE));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) count[size_t(y * w + x)] += c.at(x, y) != kUntouched;
        }
        // A count of 0 is a gap between triangles, 2 a shared edge drawn by both.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(count[size_t(y * w + x)], 1) << "round " << round << " at " << x << "," << y;
    }
}

TEST(GradientFill, ABadIndexFailsTheCallBeforeAnythingIsDrawn) {
    Canvas c(4, 4, 32);
    c.fill(kUntouched);
    const TRIVERTEX v[3] = {vertex(0, 0, 0, 0, 0), vertex(4, 4, 0, 0, 0), vertex(0, 4, 0, 0, 0)};
    // Vertices run 0 .. 2. The first rectangle is valid, so an untouched canvas at the end shows
    // the whole mesh is checked before drawing starts.
    const GRADIENT_RECT rects[2] = {{0, 1}, {1, 3}};  // the second names a vertex past the end
    EXPECT_FALSE(GradientFill(c.dc(), v, 3, rects, 2, GRADIENT_FILL_RECT_H));
    const GRADIENT_TRIANGLE triangles[2] = {{0, 1, 2}, {0, 1, 0xFFFFFFFF}};
    EXPECT_FALSE(GradientFill(c.dc(), v, 3, triangles, 2, GRADIENT_FILL_TRIANGLE));
    EXPECT_FALSE(GradientFill(c.dc(), v, 3, rects, 1, 3)) << "no such mode";
    EXPECT_FALSE(GradientFill(c.dc(), nullptr, 3, rects, 1, GRADIENT_FILL_RECT_H));
    EXPECT_FALSE(GradientFill(0, v, 3, rects, 1, GRADIENT_FILL_RECT_H));
    // An empty mesh succeeds even with a null pointer.
    EXPECT_TRUE(GradientFill(c.dc(), v, 3, nullptr, 0, GRADIENT_FILL_RECT_H)) << "nothing to draw";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(c.at(x, y), kUntouched);
}

TEST(GradientFill, KeepsWithinTheClipAndTakesTheNearestEntriesOnIndexedSurfaces) {
    // Vertical shading from (200, 0, 0) on row 0 to (200, 255, 255) at y = 4, which is never
    // reached.
    const TRIVERTEX v[2] = {vertex(0, 0, 0xC800, 0, 0), vertex(8, 4, 0xC800, 0xFF00, 0xFF00)};
    const GRADIENT_RECT mesh{0, 1};
    Canvas c(8, 4, 32);
    c.fill(kUntouched);
    ExcludeClipRect(c.dc(), 2, 1, 5, 3);
    ASSERT_TRUE(GradientFill(c.dc(), v, 2, &mesh, 1, GRADIENT_FILL_RECT_V));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool clipped = x >= 2 && x < 5 && y >= 1 && y < 3;
            ASSERT_EQ(c.at(x, y) == kUntouched, clipped) << x << "," << y;
        }
    // Row 0 takes the top vertex's colour exactly.
    EXPECT_EQ(c.at(0, 0), 0xC80000u);

    // Rows from (200, 0, 0) towards (200, 255, 255): red, then nearer to white.
    Canvas indexed(8, 4, 8, true, {quad(0, 0, 0), quad(200, 0, 0), quad(0, 180, 0), quad(255, 255, 255)});
    // Row 3 is about (200, 191, 191): white (entry 3) is nearer than the red entry 1, which row 0
    // matches exactly.
    ASSERT_TRUE(GradientFill(indexed.dc(), v, 2, &mesh, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(indexed.at(3, 0), 1u);
    EXPECT_EQ(indexed.at(3, 3), 3u);
}

TEST(GradientFill, VerticesFarOutsideCostOnlyWhatTheSurfaceShows) {
    // Coordinates at the ends of the LONG range; both the triangle and the rectangle from vertex 0
    // to 3 cover the whole 16 by 16 surface.
    const TRIVERTEX v[4] = {vertex(INT_MIN, INT_MIN, 0xFF00, 0, 0), vertex(INT_MAX, INT_MIN, 0, 0xFF00, 0),
                            vertex(0, INT_MAX, 0, 0, 0xFF00), vertex(INT_MAX, INT_MAX, 0, 0, 0)};
    const GRADIENT_TRIANGLE triangle{0, 1, 2};
    const GRADIENT_RECT rect{0, 3};
    Canvas c(16, 16, 32);
    for (ULONG mode : {GRADIENT_FILL_TRIANGLE, GRADIENT_FILL_RECT_H}) {
        c.fill(kUntouched);
        const void* mesh = mode == GRADIENT_FILL_TRIANGLE ? static_cast<const void*>(&triangle) : &rect;
        ASSERT_TRUE(GradientFill(c.dc(), v, 4, mesh, 1, mode));
        // Every pixel must be written despite spans of about 2^32 units.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_NE(c.at(x, y), kUntouched) << x << "," << y;
    }
}
