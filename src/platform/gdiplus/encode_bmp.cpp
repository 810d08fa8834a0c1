// BMP: opaque images as 24 bits; with transparency 32 bits of straight alpha under a
// version 5 header whose masks name the alpha byte, the one header that says the byte is
// alpha. The rows are made side by side a few megabytes at a time into one reused buffer,
// which is written while it is still in the cache: a buffer of the whole file would cost its
// page faults and a second pass through memory.

#include <algorithm>
#include <vector>

#include "platform/deflate/large_buffer.h"
#include "platform/gdiplus/encoders.h"
#include "platform/picture/byte_writer.h"

namespace gdiplus::detail {

namespace {

using picture::detail::put16;
using picture::detail::put32;

// Big enough that the sink writes it as it is, small enough to stay in the cache.
constexpr uint64_t kChunkBytes = uint64_t{4} << 20;

std::vector<uint8_t> header(int width, int height, bool alpha, uint32_t imageBytes) {
    const uint32_t headerSize = alpha ? 124 : 40;
    std::vector<uint8_t> out;
    out.push_back('B'), out.push_back('M');
    put32(out, 14 + headerSize + imageBytes);
    put32(out, 0);
    put32(out, 14 + headerSize);
    put32(out, headerSize);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));  // bottom-up
    put16(out, 1);
    put16(out, alpha ? 32 : 24);
    put32(out, alpha ? 3 : 0);  // BI_BITFIELDS : BI_RGB
    put32(out, imageBytes);
    put32(out, 3780), put32(out, 3780);  // 96 DPI
    put32(out, 0), put32(out, 0);
    if (alpha) {
        put32(out, 0x00FF0000), put32(out, 0x0000FF00), put32(out, 0x000000FF), put32(out, 0xFF000000);
        put32(out, 0x73524742);  // LCS_sRGB
        for (int i = 0; i < 12; ++i) put32(out, 0);  // endpoints, gamma
        put32(out, 4);  // LCS_GM_IMAGES
        put32(out, 0), put32(out, 0), put32(out, 0);
    }
    return out;
}

}  // namespace

Status encodeBmp(const EncoderSource& source, const EncoderParameters*, ByteSink& out) {
    const int width = source.width(), height = source.height();
    const bool alpha = source.alpha();
    const size_t pixelBytes = alpha ? 4 : 3;
    const uint64_t rowBytes = (uint64_t(width) * pixelBytes + 3) / 4 * 4;
    const uint64_t imageBytes = rowBytes * uint64_t(height);
    if (14 + 124 + imageBytes > 0x7FFFFFFF) return ValueOverflow;
    out.write(header(width, height, alpha, uint32_t(imageBytes)));
    // The file's rows run from the bottom up: file row r is the picture's row height - 1 - r.
    const int64_t chunkRows = std::clamp<int64_t>(int64_t(kChunkBytes / rowBytes), 1, height);
    flate::LargeBuffer chunk(size_t(chunkRows * rowBytes));
    for (int64_t firstRow = 0; firstRow < height; firstRow += chunkRows) {
        const int64_t rows = std::min<int64_t>(chunkRows, height - firstRow);
        forEachSourceRow(source, height - firstRow - rows, rows, [&](int64_t y, const uint8_t* bgra, uint8_t*) {
            uint8_t* d = chunk.data() + size_t((height - 1 - y - firstRow) * rowBytes);
            writeSamples(bgra, width, SampleOrder::Bgr, alpha ? SampleAlpha::Straight : SampleAlpha::None, d);
            std::fill(d + size_t(width) * pixelBytes, d + rowBytes, uint8_t(0));
        });
        out.write({chunk.data(), size_t(rows * rowBytes)});
    }
    return Ok;
}

}  // namespace gdiplus::detail
