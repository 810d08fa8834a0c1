#pragma once
// Ternary raster operations evaluated bit by bit from their truth tables, for tests to
// compare the blits' results with.

#include <cstdint>

namespace gdi::test {

// One result bit per (P, S, D) bit triple: bit (P << 2 | S << 1 | D) of the code.
inline uint32_t ternary(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (int bit = 0; bit < 32; ++bit) {
        const int index = int(((p >> bit) & 1) << 2 | ((s >> bit) & 1) << 1 | ((d >> bit) & 1));
        r |= uint32_t((code >> index) & 1) << bit;
    }
    return r;
}

}  // namespace gdi::test
