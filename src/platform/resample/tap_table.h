#pragma once
// The Lanczos-3 taps of one axis of a resize: for every output pixel, the run of source
// pixels it is made of and their weights in 14-bit fixed point.
//
// Each output pixel's centre sits at (i + 0.5) x source/output in the source. Shrinking,
// the kernel is widened by the factor (support 3 x factor each side), so it is a low-pass
// filter at the output's sampling rate; enlarging, it keeps its support of 3. Where the
// window crosses the picture's edge the weights left inside are scaled up to sum to one:
// nothing outside the picture is imagined. The fixed-point weights of each pixel sum to
// exactly 1 << kWeightBits, so a flat colour, and an opaque alpha, comes out unchanged.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace resample {

class TapTable {
public:
    static constexpr int kWeightBits = 14;

    TapTable(int sourceLength, int outputLength);

    int outputLength() const { return int(first_.size()); }
    int sourceLength() const { return sourceLength_; }
    // Weights per output pixel: the most any pixel has, rounded up to a multiple of 4 so that
    // the vector loops take four at a time; a pixel with fewer has zeros after its own.
    int taps() const { return taps_; }
    // The first source pixel of output pixel i. Runs never reach past the source's end: one
    // that would starts earlier, with zeros before its own weights, unless the source is
    // shorter than taps() (only the plain loops then run: see fitsSource()).
    int first(int i) const { return first_[size_t(i)]; }
    const int16_t* weights(int i) const { return weights_.data() + size_t(i) * size_t(taps_); }
    // Whether every run of taps() source pixels lies inside the source.
    bool fitsSource() const { return taps_ <= sourceLength_; }

    // The Lanczos-3 kernel, sinc(x) sinc(x / 3) within |x| < 3.
    static double lanczos3(double x);

private:
    int sourceLength_;
    int taps_ = 0;
    std::vector<int> first_;
    std::vector<int16_t> weights_;
};

}  // namespace resample
