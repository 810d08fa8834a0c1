// The records' DIBs made ready for gdi: surfaces turned over for mirrored blits.

#include <gtest/gtest.h>

#include "platform/picture/metafile/record_dib.h"

namespace picture::detail {
namespace {

using gdi::DibSurface;

// The value of pixel x of a row, at any depth (1 and 4 bpp: the first pixel in the high bits).
uint32_t pixel(const DibSurface& s, int x, int y) {
    const uint8_t* row = s.row(y);
    const int bpp = s.bitsPerPixel();
    if (bpp < 8) return (row[x * bpp / 8] >> (8 - bpp - x * bpp % 8)) & ((1u << bpp) - 1);
    uint32_t v = 0;
    for (int k = bpp / 8 - 1; k >= 0; --k) v = v << 8 | row[x * (bpp / 8) + k];
    return v;
}

void setPixel(DibSurface& s, int x, int y, uint32_t v) {
    uint8_t* row = s.row(y);
    const int bpp = s.bitsPerPixel();
    if (bpp < 8) {
        const int shift = 8 - bpp - x * bpp % 8;
        uint8_t& byte = row[x * bpp / 8];
        byte = uint8_t((byte & ~(((1u << bpp) - 1) << shift)) | v << shift);
        return;
    }
    for (int k = 0; k < bpp / 8; ++k) row[x * (bpp / 8) + k] = uint8_t(v >> 8 * k);
}

TEST(RecordDib, MirrorSurfaceTurnsRowsAndColumnsOverAtEveryDepth) {
    // Odd and even widths, so that a middle pixel stays and 1 and 4 bpp rows end inside a byte;
    // both row orders in memory.
    for (const int bpp : {1, 4, 8, 24, 32})
        for (const int width : {1, 6, 9})
            for (const bool bottomUp : {false, true})
                for (const auto [across, down] : {std::pair{true, false}, {false, true}, {true, true}}) {
                    SCOPED_TRACE(::testing::Message() << bpp << " bpp, " << width << " wide, bottom-up " << bottomUp
                                                    << ", across " << across << ", down " << down);
                    const int height = 5;
                    DibSurface surface(width, height, bpp, bottomUp);
                    ASSERT_TRUE(surface.valid());
                    const uint32_t mask = bpp == 32 ? 0xFFFFFFFFu : (1u << bpp) - 1;
                    const auto value = [&](int x, int y) { return (uint32_t(x * 7 + y * 13 + 1) * 0x01030507u) & mask; };
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x) setPixel(surface, x, y, value(x, y));
                    mirrorSurface(surface, across, down);
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x)
                            ASSERT_EQ(pixel(surface, x, y),
                                      value(across ? width - 1 - x : x, down ? height - 1 - y : y))
                                << "at " << x << ", " << y;
                }
}

}  // namespace
}  // namespace picture::detail
