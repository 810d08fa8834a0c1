#pragma once
// The second pass of a resize: rows of the first pass's values filtered across, into one
// output row.

#include <cstdint>

namespace resample {

// Output row `out` (width BGRA pixels) from `count` rows of the first pass (four 16-bit
// values a pixel, see horizontal_pass.h) and their weights: each channel's weighted sum
// rounded to a byte and clamped to 0..255; then each colour capped at its pixel's alpha, so
// a premultiplied pixel stays one where the kernel's lobes overshoot.
void filterColumns(const int16_t* const* rows, const int16_t* weights, int count, int width, uint32_t* out);

namespace detail {
void filterColumnsPlain(const int16_t* const* rows, const int16_t* weights, int count, int width, uint32_t* out,
                        int from = 0);
}  // namespace detail

}  // namespace resample
