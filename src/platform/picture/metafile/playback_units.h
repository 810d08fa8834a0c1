#pragma once
// Small conversions the parts of the playback share: logical sizes and rectangles to
// device pixels, kept within ranges the gdi layer draws.

#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi.h"

namespace picture::detail {

class Playback;

inline gdi::LONG roundedCoordinate(double v) {
    return gdi::LONG(std::llround(std::clamp(v, -double(1 << 28), double(1 << 28))));
}

// Fonts are drawn at most this many pixels high or wide.
constexpr double kMaxFontPixels = 4096;

// A logical font size along an axis the mapping scales by `scale`, in device pixels:
// unrounded, within the largest drawn.
inline double fontPixels(gdi::LONG logical, double scale) {
    return std::clamp(logical * scale, -kMaxFontPixels, kMaxFontPixels);
}

// The device box around a logical rectangle, rounded to pixels.
gdi::RECT deviceRect(Playback& p, double l, double t, double r, double b);

}  // namespace picture::detail
