#include "platform/picture/deferred_jpeg.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/picture/dib_builder.h"
#include "platform/picture/jpeg_decode.h"
#include "platform/picture/limits.h"
#include "platform/picture/picture_object.h"

namespace picture::detail {

namespace {

// The scales libjpeg-turbo decodes at for a fraction of the whole decode's work.
constexpr int kReducedDenominators[] = {8, 4, 2};

// libjpeg's output side at 1/denominator: the side divided, rounded up.
int64_t reducedSide(int side, int denominator) { return (int64_t{side} + denominator - 1) / denominator; }

}  // namespace

void DeferredJpeg::decodeWhole(uint8_t* bits) {
    // The stream was checked at load; a failure here (no memory for libjpeg's own buffers)
    // leaves black rows from where it stopped, as a stream that ends early leaves grey.
    const JpegRows rows{bits, dibStride(width_, 24), width_, height_};
    std::string why;
    int done = 0;
    decodeJpeg(bytes_, 1, [&](const JpegOutline&) { return rows; }, why, &done);
    const size_t used = size_t(width_) * 3, stride = size_t(rows.stride);
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = rows.fromTop(y);
        if (y >= done) std::memset(row, 0, used);
        std::memset(row + used, 0, stride - used);
    }
    bytes_ = std::vector<uint8_t>();
}

Picture DeferredJpeg::reducedFor(int width, int height) {
    if (bytes_.empty()) return {};
    int denominator = 0;
    for (int d : kReducedDenominators) {
        if (reducedSide(width_, d) >= width && reducedSide(height_, d) >= height) {
            denominator = d;
            break;
        }
    }
    if (denominator == 0) return {};
    if (denominator == reducedDenominator_) return reduced_;
    std::optional<DibBuilder> dib;
    std::string why;
    const bool decoded = decodeJpeg(bytes_, denominator, [&](const JpegOutline& o) {
        dib.emplace(kJpegFormat, int64_t{o.width}, int64_t{o.height}, 24);
        return jpegRowsOf(*dib);
    }, why);
    if (!decoded) return {};
    reduced_ = makePicture(kPicTypeBitmap, dib->release(), true);
    reducedDenominator_ = denominator;
    return reduced_;
}

}  // namespace picture::detail
