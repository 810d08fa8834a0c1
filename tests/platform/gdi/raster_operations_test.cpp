// The named raster operations as a metafile draws them, a DIB source through StretchDIBits
// and no source through PatBlt, with a solid, a hatched and a pattern brush, against the
// operations' truth tables.

#include <functional>
#include <random>

#include "canvas.h"
#include "packed_dib.h"
#include "truth_table.h"

using namespace gdi;
using namespace gdi::test;

namespace {

// Checks that each named raster code draws what its truth table gives, through StretchDIBits with
// a 24-bit source (unstretched and doubled) and through PatBlt, with a solid, a hatched and a 3×2
// pattern brush. Each brush case pairs a maker with a function giving the brush's colour at a
// pixel, relative to the brush origin kOrigin. The test fills a canvas with random pixels, draws,
// and compares each pixel with ternary() of the code, brush, source and earlier destination.
struct NamedRop {
    const char* name;
    DWORD rop;
};
const NamedRop kNamed[] = {{"SRCPAINT", SRCPAINT},     {"SRCAND", SRCAND},         {"SRCINVERT", SRCINVERT},
                           {"SRCERASE", SRCERASE},     {"NOTSRCCOPY", NOTSRCCOPY}, {"NOTSRCERASE", NOTSRCERASE},
                           {"MERGECOPY", MERGECOPY},   {"MERGEPAINT", MERGEPAINT}, {"PATCOPY", PATCOPY},
                           {"PATPAINT", PATPAINT},     {"PATINVERT", PATINVERT},   {"DSTINVERT", DSTINVERT},
                           {"BLACKNESS", BLACKNESS},   {"WHITENESS", WHITENESS}};

constexpr POINT kOrigin{1, 2};
constexpr uint32_t kBrushColour = 0x3CA50F, kBackground = 0x14C85A;
const std::vector<RGBQUAD> kPatternTable = {quad(255, 0, 0), quad(0, 255, 0), quad(0, 0, 255),
                                            quad(17, 34, 51), quad(200, 100, 0), quad(0, 128, 255)};

// Remainder kept non-negative, so pixels left of or above the brush origin still land in the
// pattern: wrap(-1, 8) = ((-1 % 8) + 8) % 8 = 7.
int wrap(int v, int m) { return ((v % m) + m) % m; }

// Packs a table entry as 0x00RRGGBB, e.g. quad(17, 34, 51) gives 0x112233.
uint32_t tableColour(int i) {
    const RGBQUAD& q = kPatternTable[size_t(i)];
    return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
}

struct BrushCase {
    const char* name;
    std::function<HBRUSH()> make;
    std::function<uint32_t(int, int)> pattern;  // the brush at a pixel, 0x00RRGGBB
};

const BrushCase kBrushes[] = {
    {"solid", [] { return CreateSolidBrush(RGB(0x3C, 0xA5, 0x0F)); }, [](int, int) { return kBrushColour; }},
    {"hatched", [] { return CreateHatchBrush(HS_HORIZONTAL, RGB(0x3C, 0xA5, 0x0F)); },
     [](int, int y) { return wrap(y - kOrigin.y, 8) == 3 ? kBrushColour : kBackground; }},
    {"pattern",
     [] {
         // Pixel (x, y) of the pattern DIB is index y * 3 + x, which the expected-colour lambda
         // below rebuilds from offsets to kOrigin.
         const PackedDib dib = packedDib(3, 2, 8, false, kPatternTable, [](int x, int y) { return uint32_t(y * 3 + x); });
         return CreateDIBPatternBrushPt(dib.bytes.data(), DIB_RGB_COLORS);
     },
     [](int x, int y) { return tableColour(wrap(y - kOrigin.y, 2) * 3 + wrap(x - kOrigin.x, 3)); }},
};

}  // namespace

TEST(RasterOperations, NamedCodesMatchTheirTruthTablesWithEveryBrush) {
    constexpr int kW = 16, kH = 6;
    std::mt19937 random(21);
    // A 24-bit source: what the blits write has alpha 0.
    const PackedDib source = packedDib(kW, kH, 24, true, {}, [&](int, int) { return uint32_t(random()) & 0xFFFFFF; });
    const auto sourceAt = [&](int x, int y) { return getPixel(source.bits() + size_t(y) * dibStride(kW, 24), 24, x); };
    const struct {
        const char* name;
        bool usesSource;  // false: PatBlt, for the codes that take no source
        int scale;        // destination pixels per source pixel
    } paths[] = {{"StretchDIBits", true, 1}, {"StretchDIBits stretched", true, 2}, {"PatBlt", false, 1}};

    for (const BrushCase& brush : kBrushes)
        for (const auto& path : paths)
            for (const NamedRop& named : kNamed) {
                // The ternary code sits in bits 16 to 23 of the raster operation.
                const uint8_t code = uint8_t(named.rop >> 16);
                // Compares each truth-table bit taken with the source clear (mask 0x33) against
                // the one two places up, taken with it set; PATCOPY's 0xF0 gives (0x3C ^ 0xF0) &
                // 0x33 = 0, so it runs through PatBlt too.
                const bool ropUsesSource = ((code >> 2) ^ code) & 0x33;
                if (!path.usesSource && ropUsesSource) continue;
                SCOPED_TRACE(::testing::Message() << named.name << " " << path.name << " " << brush.name);
                Canvas c(kW, kH, 32);
                std::vector<uint32_t> before(size_t(kW * kH));
                // The random destination is kept in before, as the third input of the truth table.
                for (int i = 0; i < kW * kH; ++i) c.set(i % kW, i / kW, before[size_t(i)] = uint32_t(random()));
                // Origin and background colour must match kOrigin and kBackground, which the brush
                // pattern functions assume.
                SetBrushOrgEx(c.dc(), kOrigin.x, kOrigin.y, nullptr);
                SetBkColor(c.dc(), RGB(0x14, 0xC8, 0x5A));
                Selected selected(c.dc(), brush.make());
                if (path.usesSource)
                    ASSERT_NE(StretchDIBits(c.dc(), 0, 0, kW, kH, 0, 0, kW / path.scale, kH / path.scale, source.bits(),
                                            source.info(), DIB_RGB_COLORS, named.rop),
                              0);
                else
                    ASSERT_TRUE(PatBlt(c.dc(), 0, 0, kW, kH, named.rop));
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        // With scale 2 the source rectangle is half size, so destination x = 5
                        // reads source column 2.
                        const uint32_t s = sourceAt(x / path.scale, y / path.scale);
                        const uint32_t want = ternary(code, brush.pattern(x, y), s, before[size_t(y * kW + x)]) & 0x00FFFFFF;
                        ASSERT_EQ(c.at(x, y), want) << x << "," << y;
                    }
            }
}
