// What the encoders read: the image's rows where they lie, and samples made from them.

#include <array>
#include <cstring>
#include <vector>

#include "platform/gdiplus/encoders.h"
#include "platform/sys/row_bands.h"

namespace gdiplus::detail {

// scratch_ is declared before view_, so it already exists when premultipliedView fills it for
// memory that is not premultiplied.
EncoderSource::EncoderSource(const GpImage& image)
    : view_(premultipliedView(image, scratch_)), alpha_(hasTransparency(image)) {}

const uint8_t* EncoderSource::row(int y, uint8_t* buffer) const {
    const uint8_t* first = view_.at(0, y);
    // An xstep of 4 means the pixels sit side by side, so the row is returned in place. Otherwise,
    // as for a turned image, each 4-byte pixel is copied into `buffer`.
    if (view_.xstep == 4) return first;
    for (int x = 0; x < view_.width; ++x) std::memcpy(buffer + size_t(x) * 4, view_.at(x, y), 4);
    return buffer;
}

void forEachSourceRow(const EncoderSource& source, int64_t first, int64_t count,
                      const std::function<void(int64_t y, const uint8_t* bgra, uint8_t* scratch)>& write) {
    const int width = source.width();
    const int64_t threadRows = sys::minimumBandRows(width);
    // Rows worth several threads go in several bands a thread, so that helpers that join late
    // on a busy machine find rows left; fewer stay on the calling thread.
    const int bandsPerThread = count >= 2 * threadRows ? 4 : 1;
    // Band offsets count from 0, so `first` is added to each one.
    sys::forEachRowBand(count, threadRows, bandsPerThread, [&](int64_t bandFirst, int64_t bandRows) {
        // Each band has its own buffers, so threads never share them.
        std::vector<uint8_t> gathered(size_t(width) * 4), scratch(size_t(width) * 4);
        for (int64_t y = first + bandFirst; y < first + bandFirst + bandRows; ++y)
            write(y, source.row(int(y), gathered.data()), scratch.data());
    });
}

namespace {

// unpremultiply(c, a) for every colour and alpha, at [a * 256 + c].
const std::array<uint8_t, 65536>& straightTable() {
    // A function-local static is built once, on first use, and the language makes that first use
    // thread-safe. The table is 64 KiB.
    static const std::array<uint8_t, 65536> table = [] {
        std::array<uint8_t, 65536> t{};
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c) t[a * 256 + c] = unpremultiply(c, a);
        return t;
    }();
    return table;
}

template <SampleOrder order, SampleAlpha alpha>
void samplesOf(const uint8_t* s, int width, uint8_t* d) {
    // BGRA holds red at index 2, so Rgb reads s[2] first. For example, bytes 10, 20, 30, 255
    // become 30, 20, 10 for Rgb and 10, 20, 30 for Bgr.
    constexpr int first = order == SampleOrder::Rgb ? 2 : 0, last = 2 - first;
    const uint8_t* straight = alpha == SampleAlpha::Straight ? straightTable().data() : nullptr;
    for (int x = 0; x < width; ++x, s += 4) {
        if constexpr (alpha == SampleAlpha::Straight) {
            // This pixel's alpha picks one 256-entry row of the table, and the three colours look
            // up their straight values in it.
            const uint8_t* column = straight + size_t(s[3]) * 256;
            d[0] = column[s[first]], d[1] = column[s[1]], d[2] = column[s[last]], d[3] = s[3];
            d += 4;
        } else {
            d[0] = s[first], d[1] = s[1], d[2] = s[last];
            if constexpr (alpha == SampleAlpha::Premultiplied) {
                d[3] = s[3];
                d += 4;
            } else {
                d += 3;
            }
        }
    }
}

}  // namespace

// Chooses one of six instantiations, so the per-pixel loop has no branches on order or alpha.
// `out` gets 3 bytes a pixel for None and 4 otherwise.
void writeSamples(const uint8_t* bgra, int width, SampleOrder order, SampleAlpha alpha, uint8_t* out) {
    const bool rgb = order == SampleOrder::Rgb;
    switch (alpha) {
        case SampleAlpha::None:
            return rgb ? samplesOf<SampleOrder::Rgb, SampleAlpha::None>(bgra, width, out)
                       : samplesOf<SampleOrder::Bgr, SampleAlpha::None>(bgra, width, out);
        case SampleAlpha::Straight:
            return rgb ? samplesOf<SampleOrder::Rgb, SampleAlpha::Straight>(bgra, width, out)
                       : samplesOf<SampleOrder::Bgr, SampleAlpha::Straight>(bgra, width, out);
        case SampleAlpha::Premultiplied:
            return rgb ? samplesOf<SampleOrder::Rgb, SampleAlpha::Premultiplied>(bgra, width, out)
                       : samplesOf<SampleOrder::Bgr, SampleAlpha::Premultiplied>(bgra, width, out);
    }
}

}  // namespace gdiplus::detail
