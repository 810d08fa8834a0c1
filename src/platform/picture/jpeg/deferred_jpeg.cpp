#include "platform/picture/jpeg/deferred_jpeg.h"

#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "platform/picture/dib_builder.h"
#include "platform/picture/jpeg/jpeg_decode.h"
#include "platform/picture/limits.h"
#include "platform/picture/picture_object.h"
#include "platform/picture/jpeg/reduced_jpeg.h"
#include "platform/sys/work_ahead.h"

namespace picture::detail {

namespace {

// The scales a reduced decode makes for a fraction of the whole decode's work.
constexpr int kReducedDenominators[] = {8, 4, 2};
// How much larger than the drawing a reduced decode must be, so that shrinking it with a
// prefilter loses nothing a shrink of the whole picture keeps.
constexpr int64_t kReducedMargin = 2;

// libjpeg's output side at 1/denominator: the side divided, rounded up.
int64_t reducedSide(int side, int denominator) { return (int64_t{side} + denominator - 1) / denominator; }

// The decode at 1/denominator into a bitmap made for it: our own where it takes the
// stream, else libjpeg-turbo's; false when it fails.
bool decodeInto(std::span<const uint8_t> bytes, int denominator, const DibBuilder& dib) {
    if (decodeReducedJpeg(bytes, denominator, jpegRowsOf(dib))) return true;
    std::string why;
    return decodeJpeg(bytes, denominator, [&](const JpegOutline&) { return jpegRowsOf(dib); }, why);
}

}  // namespace

// A smaller decode under way on a helper thread, into a bitmap made on the owner's thread
// (the gdi handles are the owner's; the helper only writes the bits).
struct DeferredJpeg::Ahead {
    int denominator;
    DibBuilder dib;
    bool decoded = false;
    sys::WorkAhead work;

    Ahead(int d, int64_t width, int64_t height) : denominator(d), dib(kJpegFormat, width, height, 24) {}
};

DeferredJpeg::DeferredJpeg(int width, int height) : width_(width), height_(height) {}
DeferredJpeg::~DeferredJpeg() = default;

int DeferredJpeg::denominatorFor(int width, int height) const {
    for (int d : kReducedDenominators)
        if (reducedSide(width_, d) >= kReducedMargin * width && reducedSide(height_, d) >= kReducedMargin * height)
            return d;
    return 0;
}

void DeferredJpeg::decodeWhole(uint8_t* bits) {
    ahead_.reset();  // it reads the stream that goes below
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
    bytes_ = sys::UnfilledBytes();
    reduced_ = Picture();
    reducedDenominator_ = 0;
}

void DeferredJpeg::decodeAheadFor(int width, int height) {
    const int denominator = denominatorFor(width, height);
    if (bytes_.empty() || denominator == 0 || denominator == reducedDenominator_ ||
        (ahead_ && ahead_->denominator == denominator))
        return;
    try {
        ahead_ = std::make_unique<Ahead>(denominator, reducedSide(width_, denominator),
                                         reducedSide(height_, denominator));
    } catch (const std::exception&) {  // no memory for it now: drawn as it comes
        ahead_.reset();
        return;
    }
    Ahead* ahead = ahead_.get();
    ahead->work = sys::WorkAhead([this, ahead] { ahead->decoded = decodeInto(bytes_, ahead->denominator, ahead->dib); });
}

Picture DeferredJpeg::reducedFor(int width, int height) {
    if (bytes_.empty()) return {};
    const int denominator = denominatorFor(width, height);
    if (denominator == 0) return {};
    if (denominator == reducedDenominator_) return reduced_;
    if (ahead_ && ahead_->denominator == denominator) {
        const std::unique_ptr<Ahead> ahead = std::move(ahead_);
        try {
            ahead->work.finish();
        } catch (const std::exception&) {
            return {};
        }
        if (!ahead->decoded) return {};
        reduced_ = makePicture(kPicTypeBitmap, ahead->dib.release(), true);
    } else {
        std::optional<DibBuilder> dib;
        try {
            dib.emplace(kJpegFormat, reducedSide(width_, denominator), reducedSide(height_, denominator), 24);
        } catch (const std::exception&) {
            return {};
        }
        if (!decodeInto(bytes_, denominator, *dib)) return {};
        reduced_ = makePicture(kPicTypeBitmap, dib->release(), true);
    }
    reducedDenominator_ = denominator;
    return reduced_;
}

}  // namespace picture::detail
