#pragma once
// One libjpeg-turbo decode of a JPEG stream into the rows of a bottom-up 24-bpp DIB, whole
// or at 1/2, 1/4 or 1/8 of its size (libjpeg-turbo's scaled decodes, a fraction of the
// work): what the JPEG reader runs at load and a deferred JPEG when it is drawn or read.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/picture/dib_builder.h"

namespace picture::detail {

constexpr char kJpegFormat[] = "JPEG";

// Where decoded rows go: a bottom-up 24-bpp DIB's bits, or none to stop once the decode
// has started (the stream checked as far as the decode can fail).
struct JpegRows {
    uint8_t* bits = nullptr;
    int64_t stride = 0;
    int width = 0, height = 0;
    uint8_t* fromTop(int64_t y) const { return bits + (height - 1 - y) * stride; }
};

// The rows of a bottom-up 24-bpp DIB a reader is building.
inline JpegRows jpegRowsOf(const DibBuilder& dib) { return {dib.bits(), dib.stride(), dib.width(), dib.height()}; }

// What the decode learnt from the header: the output size at the scale asked for, and
// whether the picture comes in several scans.
struct JpegOutline {
    int width, height;
    bool severalScans;
};

// Decodes at 1/denominator of the size; `rowsFor` is called once the output size is known
// (and may throw InvalidPicture for a size beyond the limits, before any pixel memory
// exists) and gives the rows to fill. False, with libjpeg's reason, when the library gave
// up. rowsDone: the rows written, from the top.
bool decodeJpeg(std::span<const uint8_t> data, int denominator,
                const std::function<JpegRows(const JpegOutline&)>& rowsFor, std::string& why,
                int* rowsDone = nullptr);

}  // namespace picture::detail
