#include "platform/resample/tap_table.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace resample {

namespace {

constexpr double kSupport = 3;

double sinc(double x) {
    if (x == 0) return 1;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

}  // namespace

double TapTable::lanczos3(double x) {
    if (x <= -kSupport || x >= kSupport) return 0;
    return sinc(x) * sinc(x / kSupport);
}

TapTable::TapTable(int sourceLength, int outputLength) : sourceLength_(sourceLength) {
    if (sourceLength <= 0 || outputLength <= 0) return;
    const double scale = double(sourceLength) / outputLength;
    const double widening = std::max(scale, 1.0);
    const double support = kSupport * widening;

    // First the runs in floating point, as wide as the widest needs.
    struct Run {
        int low;
        std::vector<double> weights;
    };
    std::vector<Run> runs(static_cast<size_t>(outputLength));
    int widest = 1;
    for (int i = 0; i < outputLength; ++i) {
        const double centre = (i + 0.5) * scale;
        const int low = std::max(0, int(std::floor(centre - support + 0.5)));
        const int high = std::min(sourceLength, int(std::floor(centre + support + 0.5)));
        Run& run = runs[size_t(i)];
        run.low = low;
        double sum = 0;
        for (int j = low; j < high; ++j) {
            const double w = lanczos3((j + 0.5 - centre) / widening);
            run.weights.push_back(w);
            sum += w;
        }
        if (run.weights.empty() || sum == 0) {
            // Only when the window holds no source pixel's centre inside its lobes: the
            // nearest pixel stands in.
            run.low = std::clamp(int(centre), 0, sourceLength - 1);
            run.weights.assign(1, 1.0);
            sum = 1;
        }
        for (double& w : run.weights) w /= sum;
        widest = std::max(widest, int(run.weights.size()));
    }

    taps_ = (widest + 3) / 4 * 4;
    first_.resize(size_t(outputLength));
    weights_.assign(size_t(outputLength) * size_t(taps_), 0);
    constexpr int one = 1 << kWeightBits;
    for (int i = 0; i < outputLength; ++i) {
        const Run& run = runs[size_t(i)];
        // A run that would reach past the end starts earlier, its weights shifted along.
        const int start = fitsSource() ? std::min(run.low, sourceLength - taps_) : run.low;
        first_[size_t(i)] = start;
        int16_t* w = weights_.data() + size_t(i) * size_t(taps_) + (run.low - start);
        int total = 0, biggest = 0;
        for (size_t k = 0; k < run.weights.size(); ++k) {
            w[k] = int16_t(std::lrint(run.weights[k] * one));
            total += w[k];
            if (std::abs(w[k]) > std::abs(w[biggest])) biggest = int(k);
        }
        // The rounding's remainder goes to the heaviest weight, so the weights sum to one.
        w[biggest] = int16_t(w[biggest] + (one - total));
    }
}

}  // namespace resample
