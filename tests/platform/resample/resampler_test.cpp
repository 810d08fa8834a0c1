// The resampler: against ImageMagick's Lanczos resize as an oracle (photos at the pane's and
// the thumbnails' sizes, a zone plate), fine patterns that must come out flat instead of as
// moiré, premultiplied alpha, and the same bytes from every vector level and any split
// into bands.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "lanczos_oracle.h"
#include "platform/resample/resampler.h"
#include "platform/resample/tap_table.h"
#include "platform/sys/cpu_features.h"
#include "platform/sys/row_bands.h"
#include "support/noise_pictures.h"
#include "support/test_environment.h"

namespace {

using resampletest::Pixels;
using resampletest::psnr;
using resampletest::resampled;

std::string corpus(const char* relative) { return std::string(testsupport::corporaFolder()) + "/" + relative; }

// cos(k r^2) around the centre, reaching the source's Nyquist rate at the edges' middles:
// every frequency up to the highest, in every direction.
Pixels zonePlate(int size) {
    Pixels p(size, size);
    const double k = std::numbers::pi / size, c = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double r2 = (x + 0.5 - c) * (x + 0.5 - c) + (y + 0.5 - c) * (y + 0.5 - c);
            const uint32_t v = uint32_t(std::lrint(127.5 + 127.5 * std::cos(k * r2)));
            p.at(x, y) = 0xFF000000u | v * 0x010101u;
        }
    return p;
}

Pixels noise(int width, int height, uint32_t seed, bool withAlpha) {
    Pixels p(width, height);
    for (uint32_t& pixel : p.data) {
        const uint32_t a = withAlpha ? testsupport::noiseByte(seed) : 255;
        pixel = a << 24;
        for (int shift = 0; shift < 24; shift += 8) pixel |= uint32_t(testsupport::noiseByte(seed) * a / 255) << shift;
    }
    return p;
}

TEST(Resampler, PhotosComeOutAsImageMagicksLanczosDoes) {
    if (!resampletest::haveImageMagick()) GTEST_SKIP() << "no /usr/bin/convert";
    struct Case {
        const char* photo;
        int width, height;
        double goal;  // dB
    };
    const Case cases[] = {
        {"photos/harvesters.png", 361, 266, 40},   // the pane
        {"photos/IMG0003.png", 541, 361, 40},      // the pane
        {"photos/IMG0004.png", 700, 1050, 40},     // a tall photo, by a factor near 1.5
        {"photos/IMG0015.png", 150, 100, 35},      // a thumbnail
        {"photos/IMG0022.png", 97, 65, 35},        // a small thumbnail
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photo);
        const auto photo = resampletest::readWithImageMagick(corpus(c.photo));
        ASSERT_TRUE(photo);
        const auto expected = resampletest::imageMagickLanczos(*photo, c.width, c.height);
        ASSERT_TRUE(expected);
        const Pixels ours = resampled(*photo, c.width, c.height);
        EXPECT_GE(psnr(ours, *expected), c.goal) << c.width << " x " << c.height;
    }
}

TEST(Resampler, AZonePlateComesOutAsImageMagicksLanczosDoes) {
    if (!resampletest::haveImageMagick()) GTEST_SKIP() << "no /usr/bin/convert";
    const Pixels plate = zonePlate(512);
    for (const int size : {361, 256, 150, 67}) {
        SCOPED_TRACE(size);
        const auto expected = resampletest::imageMagickLanczos(plate, size, size);
        ASSERT_TRUE(expected);
        EXPECT_GE(psnr(resampled(plate, size, size), *expected), 36.0);
    }
}

// Patterns finer than the output can hold are filtered away: what is left is their mean,
// not a coarser pattern that was never there. The outermost pixels, whose kernels are cut by
// the picture's edge, keep part of the pattern's phase there (ImageMagick's alike).
TEST(Resampler, PatternsTooFineForTheOutputComeOutFlatGrey) {
    struct Case {
        const char* name;
        int cell;        // pixels a square or stripe
        bool checker;    // else vertical stripes
        int width, height, outWidth, outHeight;
    };
    const Case cases[] = {
        {"1-pixel checker to the pane", 1, true, 1000, 750, 361, 271},
        {"1-pixel checker by 1.7", 1, true, 612, 408, 360, 240},
        {"1-pixel stripes by 2.3", 1, false, 690, 300, 300, 130},
        {"3-pixel checker by 4.7", 3, true, 1410, 940, 300, 200},
        {"3-pixel stripes by 6.3", 3, false, 945, 630, 150, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels p(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const bool white = c.checker ? (x / c.cell + y / c.cell) % 2 : (x / c.cell) % 2;
                p.at(x, y) = white ? 0xFFFFFFFFu : 0xFF000000u;
            }
        const Pixels out = resampled(p, c.outWidth, c.outHeight);
        constexpr int kEdge = 3;
        int lowest = 255, highest = 0;
        for (int y = kEdge; y < c.outHeight - kEdge; ++y)
            for (int x = kEdge; x < c.outWidth - kEdge; ++x) {
                lowest = std::min(lowest, int(out.at(x, y) & 0xFF));
                highest = std::max(highest, int(out.at(x, y) & 0xFF));
            }
        EXPECT_GE(lowest, 125);
        EXPECT_LE(highest, 130);
    }
}

TEST(Resampler, FlatColoursAndOpaqueAlphaComeOutUnchanged) {
    for (const uint32_t colour : {0xFF000000u, 0xFFFFFFFFu, 0xFF7F3A01u, 0x80402000u}) {
        const Pixels flat(333, 217, colour);
        for (const auto& [w, h] : {std::pair{100, 66}, {7, 5}, {333, 100}, {500, 200}, {1, 1}}) {
            const Pixels out = resampled(flat, w, h);
            EXPECT_EQ(std::count(out.data.begin(), out.data.end(), colour), int64_t(w) * h)
                << std::hex << colour << std::dec << " to " << w << " x " << h;
        }
    }
}

// Resampled premultiplied, an opaque edge against transparency keeps its colour: a
// straight-alpha resampler would darken it with the transparent pixels' black.
TEST(Resampler, TransparencyIsResampledPremultiplied) {
    Pixels p(300, 200, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x) p.at(x, y) = 0xFFE08020u;
    const Pixels out = resampled(p, 71, 47);
    int edge = 0;
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 71; ++x) {
            const uint32_t pixel = out.at(x, y), alpha = pixel >> 24;
            for (int shift = 0; shift < 24; shift += 8) ASSERT_LE((pixel >> shift) & 0xFF, alpha);
            if (x >= 45) {
                EXPECT_EQ(pixel, 0u) << "far from the edge: transparent";
            }
            if (alpha >= 32) ++edge;
            // Where the edge blends into transparency, the colour with its alpha taken out
            // is orange, whatever the coverage. (Where the kernel's overshoot saturates the
            // alpha, the colours ring a little, as every Lanczos filter's do.)
            if (alpha < 32 || alpha == 255) continue;
            EXPECT_NEAR(((pixel >> 16) & 0xFF) * 255.0 / alpha, 0xE0, 255.0 / alpha + 3);
            EXPECT_NEAR((pixel & 0xFF) * 255.0 / alpha, 0x20, 255.0 / alpha + 3);
        }
    EXPECT_GT(edge, 35 * 47);
}

// Each vector loop and each split into bands gives the plain loops' bytes, at sizes around
// the vector widths and sources shorter than a run of taps.
TEST(Resampler, VectorLoopsAndBandsGiveThePlainLoopsBytes) {
    const int widths[] = {1, 3, 7, 8, 9, 15, 16, 17, 33};
    const auto plainResult = [](const Pixels& p, int w, int h) {
        const sys::VectorCap plain(sys::VectorLevel::none);
        sys::setRowBandThreads(1);
        Pixels out = resampled(p, w, h);
        sys::setRowBandThreads(0);
        return out;
    };
    uint32_t seed = 7;
    for (const int outWidth : widths)
        for (const auto& [sourceWidth, sourceHeight, outHeight] :
             {std::tuple{outWidth * 3 + 2, 41, 13}, {outWidth + 1, 9, 2}, {outWidth * 2, 5, 9}, {170, 3, 1}}) {
            SCOPED_TRACE(std::to_string(sourceWidth) + " x " + std::to_string(sourceHeight) + " to " +
                         std::to_string(outWidth) + " x " + std::to_string(outHeight));
            ++seed;
            const Pixels p = noise(sourceWidth, sourceHeight, seed, seed % 2);
            const Pixels expected = plainResult(p, outWidth, outHeight);
            for (const sys::VectorLevel level : {sys::VectorLevel::ssse3, sys::VectorLevel::avx2}) {
                const sys::VectorCap cap(level);
                EXPECT_EQ(resampled(p, outWidth, outHeight).data, expected.data) << sys::vectorLevelName(level);
            }
        }
    // A picture big enough for several bands once a band is worth little.
    const Pixels big = noise(1203, 1601, 99, true);
    const Pixels expected = plainResult(big, 401, 517);
    sys::setMinimumBandPixels(1000);
    sys::setRowBandThreads(4);
    EXPECT_EQ(resampled(big, 401, 517).data, expected.data) << "in bands";
    sys::setRowBandThreads(0);
    sys::setMinimumBandPixels(0);
}

// The taps of each output pixel: the kernel widened by the factor when shrinking, weights
// summing to one, runs inside the source.
TEST(TapTable, RunsCoverTheWidenedKernelAndStayInsideTheSource) {
    for (const auto& [source, output] : {std::pair{1000, 361}, {100, 7}, {5, 3}, {10, 25}, {2, 1}, {1, 4}}) {
        SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(output));
        const resample::TapTable table(source, output);
        const double widening = std::max(1.0, double(source) / output);
        EXPECT_LE(table.taps(), int(std::ceil(6 * widening)) + 4);
        for (int i = 0; i < output; ++i) {
            int sum = 0;
            for (int k = 0; k < table.taps(); ++k) sum += table.weights(i)[k];
            EXPECT_EQ(sum, 1 << resample::TapTable::kWeightBits);
            EXPECT_GE(table.first(i), 0);
            if (table.fitsSource()) {
                EXPECT_LE(table.first(i) + table.taps(), source);
            }
        }
    }
    EXPECT_DOUBLE_EQ(resample::TapTable::lanczos3(0), 1);
    EXPECT_NEAR(resample::TapTable::lanczos3(1), 0, 1e-12);
    EXPECT_NEAR(resample::TapTable::lanczos3(1.5), -0.1350949, 1e-6);
    EXPECT_EQ(resample::TapTable::lanczos3(3), 0);
}

}  // namespace
