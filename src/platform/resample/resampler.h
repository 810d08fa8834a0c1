#pragma once
// Resampler: a picture drawn at another size through a Lanczos-3 filter (a sinc windowed by
// a wider sinc, three lobes each side). Shrinking, the kernel widens with the factor, so
// detail finer than the output can hold is filtered away instead of folding back as moiré;
// an axis that grows keeps the kernel's own width. Separable: each source row is first
// filtered along its length into a ring of rows of the output's width, and output rows are
// filtered across that ring, so no more than the kernel's height of rows is held between
// the passes.
//
// Pixels are 32-bit BGRA with premultiplied colours (an opaque picture has alpha 255
// everywhere, and keeps it exactly). Weights are 14-bit fixed point summing to exactly one;
// results are rounded, clamped to 0..255 and capped at their alpha. Every vector level
// (AVX2, SSSE3, none) gives the same bytes. Big work is split into bands of output rows over
// the row bands' threads (sys::forEachRowBand); the bytes do not depend on the split.
//
// Speed: bench/resize/bench_shrink measures it beside libvips' Lanczos-3.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/resample/tap_table.h"

namespace resample {

class Resampler {
public:
    Resampler(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight);

    // Source row y (0 the top) as sourceWidth pixels: a pointer to them, or to `scratch`
    // (sourceWidth pixels) after filling it.
    using RowReader = std::function<const uint32_t*(int y, uint32_t* scratch)>;

    // Writes the output's rows, `outputStride` bytes apart, from the source's rows as `rows`
    // reads them. With rowsOnAnyThread the reader may be called on several threads at once
    // (for different rows), and big work is shared out; otherwise every call is on the
    // calling thread. False (the output partly written) when sizes are not positive or the
    // working memory cannot be had.
    bool run(const RowReader& rows, uint32_t* output, ptrdiff_t outputStride, bool rowsOnAnyThread) const;

    // The same from rows in memory, `sourceStride` bytes apart.
    bool run(const uint32_t* source, ptrdiff_t sourceStride, uint32_t* output, ptrdiff_t outputStride) const;

private:
    void band(const RowReader& rows, uint32_t* output, ptrdiff_t outputStride, int first, int count) const;

    int sourceHeight_;
    TapTable across_, down_;
};

}  // namespace resample
