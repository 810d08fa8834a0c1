#pragma once
// The first pass of a resize: one source row filtered along its length.

#include <cstdint>

#include "platform/resample/tap_table.h"

namespace resample {

// Fraction bits of the values between the passes: 0..255 becomes 0..255 << 7, which keeps
// the rounding of the first pass far below a level of the result and fits 16 bits.
inline constexpr int kBetweenBits = 7;
inline constexpr int kBetweenMax = 255 << kBetweenBits;

// Each output pixel of `table` from `row` (table.sourceLength() BGRA pixels): per channel
// the weighted sum of its run, rounded to kBetweenBits fraction bits and clamped to 0..255
// (the kernel's negative lobes overshoot at edges), as four 16-bit values in `out`.
void filterRow(const TapTable& table, const uint32_t* row, int16_t* out);

namespace detail {
// The plain loop, which every vector loop matches value for value.
void filterRowPlain(const TapTable& table, const uint32_t* row, int16_t* out);
}  // namespace detail

}  // namespace resample
