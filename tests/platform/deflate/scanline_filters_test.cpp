// The scan-line filters on their own: the predictors as the PNG standard defines them.

#include <gtest/gtest.h>

#include "platform/deflate/scanline_filters.h"

namespace {

TEST(ScanlineFilters, PaethPredictorBreaksTiesTowardsAThenB) {
    const struct {
        int16_t a, b, c, predictor;
    } rows[] = {
        {10, 10, 10, 10}, {0, 255, 0, 255}, {255, 0, 0, 255}, {100, 50, 60, 100},
        {3, 7, 5, 5},     {7, 3, 5, 5},     {50, 60, 55, 55},
    };
    for (const auto& r : rows)
        EXPECT_EQ(flate::PngWriterPaethPredictor(r.a, r.b, r.c), r.predictor) << r.a << " " << r.b << " " << r.c;
}

}  // namespace
