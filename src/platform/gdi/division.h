#pragma once
// Integer division rounded down or up rather than toward zero, on 128 bits so that
// products of 64-bit coordinates divide without overflow; and the remainder that goes
// with rounding down, for tiling.

#include <cstdint>

namespace gdi::detail {

constexpr __int128 floorDiv(__int128 a, __int128 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

constexpr __int128 ceilDiv(__int128 a, __int128 b) {
    return a / b + ((a % b != 0) && ((a < 0) == (b < 0)));
}

// a mod m in [0, m), m > 0.
constexpr int64_t floorMod(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

}  // namespace gdi::detail
