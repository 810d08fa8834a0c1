#pragma once
// How far a rendering is from a reference rendering of the same size, forgiving what two
// rasterisers legitimately disagree on: a pixel's worth of shift and small colour changes
// (anti-aliasing, rounding), while a shape drawn in the wrong colour, at the wrong place,
// or not at all still counts.

#include <cstdint>
#include <string>
#include <vector>

#include "oracles.h"

namespace picture::test {

struct ImageDifference {
    int width = 0, height = 0;
    int64_t differing = 0;
    // Per pixel: kExtra when our colour is nowhere near the reference there, kMissing when
    // the reference's colour is nowhere near ours there (both may be set).
    static constexpr uint8_t kExtra = 1, kMissing = 2;
    std::vector<uint8_t> marks;

    double share() const { return width > 0 && height > 0 ? double(differing) / (double(width) * height) : 1.0; }
};

// A pixel differs when its colour is more than `tolerance` away in some channel from every
// reference pixel within one pixel of it (its 3 x 3 neighbourhood), or the reference pixel's
// colour is that far from every one of ours within one pixel: so a thin line we leave out
// counts as much as one we add. Alpha is not compared. Images of different sizes differ
// everywhere.
ImageDifference compareImages(const Rgba& ours, const Rgba& reference, int tolerance = 64);

// The reference faded to light grey with the differing pixels marked: red where ours has a
// colour the reference lacks, blue where ours lacks the reference's colour, magenta both.
Rgba differenceImage(const ImageDifference& difference, const Rgba& reference);

}  // namespace picture::test
