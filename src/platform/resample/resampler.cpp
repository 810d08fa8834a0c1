#include "platform/resample/resampler.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/resample/horizontal_pass.h"
#include "platform/resample/vertical_pass.h"
#include "platform/sys/row_bands.h"

namespace resample {

namespace {

// The most memory one band may hold between its passes. Only a picture squeezed to a small
// fraction of its height at a great width needs more; it is refused rather than allocated.
constexpr int64_t kMostRingBytes = int64_t{256} << 20;

}  // namespace

Resampler::Resampler(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight)
    : sourceHeight_(sourceHeight), across_(sourceWidth, outputWidth), down_(sourceHeight, outputHeight) {}

void Resampler::band(const RowReader& rows, uint32_t* output, ptrdiff_t outputStride, int first, int count) const {
    const int width = across_.outputLength(), taps = down_.taps();
    const int ringRows = std::min(taps, sourceHeight_);
    const size_t ringRowValues = size_t(width) * 4;
    std::vector<int16_t> ring(size_t(ringRows) * ringRowValues);
    std::vector<uint32_t> scratch(size_t(across_.sourceLength()));
    std::vector<const int16_t*> window(static_cast<size_t>(taps));
    auto ringRow = [&](int y) { return ring.data() + size_t(y % ringRows) * ringRowValues; };
    int next = down_.first(first);  // the next source row to filter along
    for (int y = first; y < first + count; ++y) {
        const int top = down_.first(y);
        const int used = std::min(taps, sourceHeight_ - top);
        // Runs only move down the picture, and each is at most the ring's height.
        next = std::max(next, top);
        for (; next < top + used; ++next) filterRow(across_, rows(next, scratch.data()), ringRow(next));
        for (int k = 0; k < used; ++k) window[size_t(k)] = ringRow(top + k);
        filterColumns(window.data(), down_.weights(y), used, width,
                      reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(output) + ptrdiff_t(y) * outputStride));
    }
}

bool Resampler::run(const RowReader& rows, uint32_t* output, ptrdiff_t outputStride, bool rowsOnAnyThread) const {
    const int width = across_.outputLength(), height = down_.outputLength();
    if (width <= 0 || height <= 0 || across_.sourceLength() <= 0 || sourceHeight_ <= 0) return false;
    if (int64_t{std::min(down_.taps(), sourceHeight_)} * width * 8 > kMostRingBytes) return false;
    try {
        if (!rowsOnAnyThread) {
            band(rows, output, outputStride, 0, height);
            return true;
        }
        // A band is worth a thread when its output rows read some megapixel of source.
        const int64_t sourcePixelsPerRow =
            int64_t{across_.sourceLength()} * ((int64_t{sourceHeight_} + height - 1) / height);
        sys::forEachRowBand(height, sys::minimumBandRows(sourcePixelsPerRow), [&](int64_t first, int64_t count) {
            band(rows, output, outputStride, int(first), int(count));
        });
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool Resampler::run(const uint32_t* source, ptrdiff_t sourceStride, uint32_t* output, ptrdiff_t outputStride) const {
    const auto* bytes = reinterpret_cast<const char*>(source);
    return run([&](int y, uint32_t*) { return reinterpret_cast<const uint32_t*>(bytes + ptrdiff_t(y) * sourceStride); },
               output, outputStride, true);
}

}  // namespace resample
