/*
 * Compares a rendering against a reference pixel by pixel and draws the result. A pixel counts
 * only when its colour fails to match the other image anywhere in the 3 x 3 neighbourhood, checked
 * in both directions. compareImages fills one kExtra/kMissing mark per reference pixel, and
 * differenceImage turns those marks into colours over a faded reference.
 */
#include "image_difference.h"

#include <algorithm>
#include <cstdlib>

namespace picture::test {
namespace {

// Only the first three channels are compared, so alpha is ignored. With tolerance 64, a channel of
// 100 against 164 passes and against 165 fails.
bool near(const uint8_t* a, const uint8_t* b, int tolerance) {
    return std::abs(a[0] - b[0]) <= tolerance && std::abs(a[1] - b[1]) <= tolerance &&
           std::abs(a[2] - b[2]) <= tolerance;
}

// Whether some pixel of `image` within one pixel of (x, y) is near `colour`.
bool nearAround(const Rgba& image, int x, int y, const uint8_t* colour, int tolerance) {
    // Bounds are clamped to the image, so a corner pixel checks only a 2 x 2 block.
    for (int ny = std::max(0, y - 1); ny <= std::min(image.height - 1, y + 1); ++ny)
        for (int nx = std::max(0, x - 1); nx <= std::min(image.width - 1, x + 1); ++nx)
            if (near(image.at(nx, ny), colour, tolerance)) return true;
    return false;
}

}  // namespace

ImageDifference compareImages(const Rgba& ours, const Rgba& reference, int tolerance) {
    ImageDifference d;
    d.width = reference.width;
    d.height = reference.height;
    // Negative sizes count as zero, so the product cannot wrap around.
    const size_t count = size_t(std::max(0, d.width)) * size_t(std::max(0, d.height));
    if (ours.width != reference.width || ours.height != reference.height) {
        // When the sizes differ, every pixel carries both marks, sized to the reference.
        d.marks.assign(count, ImageDifference::kExtra | ImageDifference::kMissing);
        d.differing = int64_t(count);
        return d;
    }
    d.marks.assign(count, 0);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const uint8_t* mine = ours.at(x, y);
            const uint8_t* theirs = reference.at(x, y);
            // The pixel itself is within both neighbourhoods: when it matches, both hold.
            if (near(mine, theirs, tolerance)) continue;
            uint8_t mark = 0;
            if (!nearAround(reference, x, y, mine, tolerance)) mark |= ImageDifference::kExtra;
            if (!nearAround(ours, x, y, theirs, tolerance)) mark |= ImageDifference::kMissing;
            d.marks[size_t(y) * d.width + x] = mark;
            // A mismatch that both neighbourhood checks excuse stays 0 and is not counted.
            d.differing += mark != 0;
        }
    return d;
}

Rgba differenceImage(const ImageDifference& difference, const Rgba& reference) {
    Rgba out{difference.width, difference.height, {}};
    out.pixels.resize(difference.marks.size() * 4);
    // Without a reference of the same size, unmarked pixels use grey 255.
    const bool sameSize = reference.width == difference.width && reference.height == difference.height;
    for (size_t i = 0; i < difference.marks.size(); ++i) {
        uint8_t* p = &out.pixels[i * 4];
        const uint8_t mark = difference.marks[i];
        if (mark == (ImageDifference::kExtra | ImageDifference::kMissing)) {
            p[0] = 255, p[1] = 0, p[2] = 255;
        } else if (mark == ImageDifference::kExtra) {
            p[0] = 255, p[1] = 0, p[2] = 0;
        } else if (mark == ImageDifference::kMissing) {
            p[0] = 0, p[1] = 0, p[2] = 255;
        } else {
            const uint8_t* r = sameSize ? &reference.pixels[i * 4] : nullptr;
            // The weights sum to 100, so grey stays between 0 and 255, and 192 + grey / 4 gives
            // 192 to 255.
            const int grey = r ? (r[0] * 30 + r[1] * 59 + r[2] * 11) / 100 : 255;
            p[0] = p[1] = p[2] = uint8_t(192 + grey / 4);
        }
        p[3] = 255;
    }
    return out;
}

}  // namespace picture::test
