// PNG: RGB, or RGBA with straight alpha (rounded back from premultiplied); 8 bits a sample,
// not interlaced, each row's filter chosen as libpng chooses it (the least sum of the
// magnitudes of the filtered bytes read as signed), and the scan lines in one IDAT as one
// zlib stream at libpng's default level, 6. Encoded once: the samples, the filtered rows
// and the stream are each made side by side on every core, the stream by
// flate::BlockDeflate (libdeflate where it is installed, else zlib) in blocks of whole
// rows, and written to the sink as it stands.

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "platform/deflate/block_deflate.h"
#include "platform/deflate/large_buffer.h"
#include "platform/deflate/scanline_filters.h"
#include "platform/gdiplus/encoders.h"

namespace gdiplus::detail {

namespace {

constexpr int kLevel = 6;
// Rows deflated together: enough blocks for every core and to spare on a 12-megapixel
// picture, few enough that the flushes between them cost nothing worth counting.
constexpr size_t kBlockBytes = size_t{512} << 10;
// The system's zlib by its own name: GDI+ carries its deflate, and does not go missing
// when the program's "zlib1.dll" does.
constexpr const char* kZlib = "libz.so.1";
constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Length, type, CRC.
constexpr size_t kChunkFrame = 12;

void putBigEndian32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (24 - 8 * i));
}

// A chunk whose type and data are at frame + 4 .. + 8 + dataBytes: its length and CRC filled in.
void frameChunk(uint8_t* frame, size_t dataBytes) {
    putBigEndian32(frame, uint32_t(dataBytes));
    const uLong crc = crc32(crc32(0, nullptr, 0), frame + 4, uInt(4 + dataBytes));
    putBigEndian32(frame + 8 + dataBytes, uint32_t(crc));
}

// The signature, IHDR and the frame of the IDAT that follows: what goes before the stream.
std::vector<uint8_t> fileStart(int width, int height, bool alpha) {
    std::vector<uint8_t> start(std::begin(kSignature), std::end(kSignature));
    const size_t ihdr = start.size();
    start.resize(ihdr + kChunkFrame + 13);
    uint8_t* chunk = start.data() + ihdr;
    std::memcpy(chunk + 4, "IHDR", 4);
    putBigEndian32(chunk + 8, uint32_t(width));
    putBigEndian32(chunk + 12, uint32_t(height));
    const uint8_t fields[5] = {8, uint8_t(alpha ? 6 : 2), 0, 0, 0};  // depth, colour type, methods
    std::memcpy(chunk + 16, fields, 5);
    frameChunk(chunk, 13);
    return start;
}

}  // namespace

Status encodePng(const EncoderSource& source, const EncoderParameters*, ByteSink& out) {
    const int width = source.width(), height = source.height();
    const bool alpha = source.alpha();
    const int channels = alpha ? 4 : 3;
    const size_t rowBytes = size_t(width) * size_t(channels), filteredRow = rowBytes + 1;
    if (uint64_t(height) * filteredRow > uint64_t(INT32_MAX)) return ValueOverflow;

    flate::BlockDeflate deflate;
    if (!deflate.Bind(kZlib)) return GenericError;
    flate::LargeBuffer filtered;
    {
        flate::LargeBuffer samples(size_t(height) * rowBytes);
        forEachSourceRow(source, 0, height, [&](int64_t y, const uint8_t* bgra, uint8_t*) {
            writeSamples(bgra, width, SampleOrder::Rgb, alpha ? SampleAlpha::Straight : SampleAlpha::None,
                         samples.data() + size_t(y) * rowBytes);
        });
        filtered = flate::PngFilterScanlines(samples.data(), rowBytes, size_t(height), channels,
                                              flate::PngFilterChoiceLeastSignedSum);
    }

    const size_t blockBytes = std::max<size_t>(1, kBlockBytes / filteredRow) * filteredRow;
    const flate::BlockDeflate::Engine engine = deflate.Fastest();
    const int64_t capacity = deflate.Capacity(filtered.size(), blockBytes, engine, kLevel);
    if (capacity < 0) return OutOfMemory;
    // The IDAT whole: its length and type, the stream, its CRC.
    flate::LargeBuffer idat(kChunkFrame + size_t(capacity));
    std::memcpy(idat.data() + 4, "IDAT", 4);
    const int64_t streamBytes = deflate.Compress(filtered.data(), filtered.size(), blockBytes, engine, kLevel,
                                                 idat.data() + 8, size_t(capacity));
    if (streamBytes < 0) return GenericError;
    if (streamBytes > INT32_MAX) return ValueOverflow;
    frameChunk(idat.data(), size_t(streamBytes));

    out.write(fileStart(width, height, alpha));
    out.write({idat.data(), kChunkFrame + size_t(streamBytes)});
    uint8_t iend[kChunkFrame] = {0, 0, 0, 0, 'I', 'E', 'N', 'D'};
    frameChunk(iend, 0);
    out.write(iend);
    return Ok;
}

}  // namespace gdiplus::detail
