// Our own reduced JPEG decode on hostile bytes, at 1/8, 1/4 and 1/2: whatever it takes, it
// decodes without a fault, and the same bytes on one thread in one piece as split into
// small pieces decoded speculatively on several.
//
// Pictures are capped at a million pixels here to keep each run fast.

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/picture/jpeg/jpeg_decode.h"
#include "platform/picture/jpeg/jpeg_frame.h"
#include "platform/picture/jpeg/jpeg_scan_decode.h"
#include "platform/picture/jpeg/reduced_jpeg.h"
#include "platform/sys/row_bands.h"

using namespace picture::detail;

namespace {

constexpr int64_t kMostPixels = 1 << 20;

// The decode into rows of its size, or nothing where it leaves the stream to libjpeg.
std::vector<uint8_t> decode(std::span<const uint8_t> data, int denominator, int width, int height, bool split) {
    sys::setRowBandThreads(split ? 4 : 1);
    setScanPieceBytes(split ? 16 : 0);
    const int64_t stride = (int64_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bits(size_t(stride * height), 0xCD);
    if (!decodeReducedJpeg(data, denominator, {bits.data(), stride, width, height})) {
        for (const uint8_t b : bits)
            if (b != 0xCD) __builtin_trap();  // it said no after writing
        return {};
    }
    return bits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto frame = readSequentialFrame(bytes);
    if (!frame || int64_t(frame->width) * frame->height > kMostPixels) return 0;
    for (const int d : {8, 4, 2}) {
        const int w = (frame->width + d - 1) / d, h = (frame->height + d - 1) / d;
        const std::vector<uint8_t> one = decode(bytes, d, w, h, false);
        if (decode(bytes, d, w, h, true) != one) __builtin_trap();
    }
    sys::setRowBandThreads(0);
    setScanPieceBytes(0);
    return 0;
}
