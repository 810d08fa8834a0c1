// The scan-line filters on their own: the predictors as the PNG standard defines them, and
// the least-signed-sum choice row by row as libpng makes it (libpng writes the same rows with
// its default filters; the filter bytes of its stream are the oracle).

#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "codecs/libpng_memory_io.h"
#include "platform/deflate/scanline_filters.h"
#include "platform/sys/row_bands.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Rows of RGB samples, top first.
struct Picture {
    size_t width = 0, height = 0;
    Bytes samples;
    uint8_t* row(size_t y) { return samples.data() + y * width * 3; }
};

// The filter type of every row of scan lines (height x (1 + rowBytes) bytes).
std::vector<int> filterTypes(const uint8_t* scanlines, size_t rowBytes, size_t height) {
    std::vector<int> types;
    for (size_t y = 0; y < height; ++y) types.push_back(scanlines[y * (rowBytes + 1)]);
    return types;
}

std::vector<int> oursOf(const Picture& p) {
    const flate::LargeBuffer filtered = flate::PngFilterScanlines(p.samples.data(), p.width * 3, p.height, 3,
                                                                  flate::PngFilterChoiceLeastSignedSum);
    return filterTypes(filtered.data(), p.width * 3, p.height);
}

// libpng's filter choice for the same rows, with every default.
std::vector<int> libpngsOf(const Picture& p) {
    Bytes png;
    png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(write);
    if (setjmp(png_jmpbuf(write))) {
        png_destroy_write_struct(&write, &info);
        ADD_FAILURE() << "libpng refused the rows";
        return {};
    }
    png_set_write_fn(write, &png, libpngmemory::write, libpngmemory::flush);
    png_set_IHDR(write, info, png_uint_32(p.width), png_uint_32(p.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write, info);
    for (size_t y = 0; y < p.height; ++y) png_write_row(write, p.samples.data() + y * p.width * 3);
    png_write_end(write, nullptr);
    png_destroy_write_struct(&write, &info);
    const Bytes stream = libpngmemory::joinedIdat(png);
    Bytes raw(p.height * (1 + p.width * 3));
    uLongf size = uLongf(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, stream.data(), uLong(stream.size())), Z_OK);
    return filterTypes(raw.data(), p.width * 3, p.height);
}

class ScanlineFilters : public ::testing::Test {
protected:
    void TearDown() override {
        sys::setRowBandThreads(0);
        sys::setMinimumBandPixels(0);
    }
};

TEST_F(ScanlineFilters, PaethPredictorBreaksTiesTowardsAThenB) {
    const struct {
        int16_t a, b, c, predictor;
    } rows[] = {
        {10, 10, 10, 10}, {0, 255, 0, 255}, {255, 0, 0, 255}, {100, 50, 60, 100},
        {3, 7, 5, 5},     {7, 3, 5, 5},     {50, 60, 55, 55},
    };
    for (const auto& r : rows)
        EXPECT_EQ(flate::PngWriterPaethPredictor(r.a, r.b, r.c), r.predictor) << r.a << " " << r.b << " " << r.c;
}

// Rows that each suit one filter: the choice follows the rows, not one filter for all.
TEST_F(ScanlineFilters, EachRowTakesTheFilterWithTheLeastSignedSum) {
    Picture p{40, 6, Bytes(40 * 6 * 3)};
    std::mt19937 random(3);
    for (size_t x = 0; x < p.width * 3; ++x) p.row(0)[x] = uint8_t(x * 2);  // a ramp: Sub
    std::copy(p.row(0), p.row(1), p.row(1));                                 // the row above again: Up
    // Small, and every sample unlike the one a pixel to its left: None.
    for (size_t x = 0; x < p.width * 3; ++x) p.row(2)[x] = x % 2 ? 0 : 3;
    for (size_t x = 0; x < p.width * 3; ++x) p.row(3)[x] = 200;                     // flat: Sub
    // Each sample the mean of its left neighbour and the sample above: Average.
    for (size_t x = 0; x < p.width * 3; ++x)
        p.row(4)[x] = uint8_t(((x < 3 ? 0 : p.row(4)[x - 3]) + p.row(3)[x]) / 2);
    // Noise on a slope across and down: Paeth.
    for (size_t x = 0; x < p.width * 3; ++x) p.row(5)[x] = uint8_t(p.row(4)[x] + 37 + random() % 3);
    const std::vector<int> ours = oursOf(p);
    EXPECT_EQ(ours, (std::vector<int>{1, 2, 0, 1, 3, ours[5]}));
    EXPECT_EQ(ours, libpngsOf(p));
}

// Photo-like rows and noise, on one thread and on several: every row as libpng chooses it.
TEST_F(ScanlineFilters, ChoosesAsLibpngDoesOnPhotosAndNoise) {
    sys::setMinimumBandPixels(64);
    std::mt19937 random(11);
    for (const int noise : {0, 4, 40, 256}) {
        SCOPED_TRACE(noise);
        Picture p{157, 90, Bytes(157 * 90 * 3)};
        for (size_t y = 0; y < p.height; ++y)
            for (size_t x = 0; x < p.width; ++x)
                for (size_t c = 0; c < 3; ++c)
                    p.row(y)[x * 3 + c] = uint8_t((x * (c + 1) + y * 2 + (x * y) / 37) % 256 +
                                                  (noise ? random() % unsigned(noise) : 0));
        const std::vector<int> expected = libpngsOf(p);
        for (int threads : {1, 4}) {
            sys::setRowBandThreads(threads);
            EXPECT_EQ(oursOf(p), expected) << threads << " threads";
        }
    }
}

}  // namespace
