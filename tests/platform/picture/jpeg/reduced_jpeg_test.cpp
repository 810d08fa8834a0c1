// Our own decode of a JPEG at 1/2, 1/4 and 1/8 of its size, against libjpeg-turbo's scaled
// decode of the same bytes: a tenth of a level apart on average, a few levels at the most,
// wherever it takes the stream, and the same bytes whether the scan is split across
// threads or not, for good data and bad; streams it does not take are left untouched for
// libjpeg-turbo.

#include "platform/picture/jpeg/reduced_jpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "oracles.h"
#include "platform/picture/jpeg/jpeg_scan_decode.h"
#include "platform/sys/row_bands.h"

using namespace picture;
using namespace picture::test;

namespace {

constexpr int kScales[] = {8, 4, 2};

// Our decode into a bottom-up BGR DIB's rows, read back as top-down RGB; nothing when it
// leaves the stream to libjpeg-turbo (whose output size it is given).
std::optional<Rgb> ours(const std::vector<uint8_t>& jpeg, int denominator) {
    const auto reference = libjpegRgb(jpeg, denominator);
    if (!reference) return std::nullopt;
    const int w = reference->width, h = reference->height;
    const int64_t stride = (int64_t(w) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bits(size_t(stride * h), 0xAB);
    const picture::detail::JpegRows rows{bits.data(), stride, w, h};
    if (!picture::detail::decodeReducedJpeg(jpeg, denominator, rows)) {
        EXPECT_TRUE(std::all_of(bits.begin(), bits.end(), [](uint8_t b) { return b == 0xAB; })) << "nothing written";
        return std::nullopt;
    }
    Rgb out{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) out.pixels[(size_t(y) * w + x) * 3 + c] = rows.fromTop(y)[x * 3 + 2 - c];
    return out;
}

struct Difference {
    double mean = 0;
    int worst = 0;
};
Difference difference(const Rgb& a, const Rgb& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height) return {255, 255};
    int64_t total = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int levels = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
        total += levels;
        d.worst = std::max(d.worst, levels);
    }
    d.mean = a.pixels.empty() ? 0 : double(total) / double(a.pixels.size());
    return d;
}

// Smooth colours, hard edges and some noise: every kind of block a photo has.
std::vector<uint8_t> photoLike(int width, int height, int components) {
    std::vector<uint8_t> s(size_t(width) * height * components);
    uint32_t state = 99;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int noise = int((state = state * 1664525u + 1013904223u) >> 28) - 8;
            const bool box = (x / 13 + y / 9) % 5 == 0;
            for (int c = 0; c < components; ++c) {
                const int smooth = c == 0 ? x * 255 / std::max(1, width - 1) : c == 1 ? y * 255 / std::max(1, height - 1)
                                                                                    : (x + y) * 127 / std::max(1, width + height);
                s[(size_t(y) * width + x) * components + c] = uint8_t(std::clamp(box ? 255 - smooth : smooth + noise, 0, 255));
            }
        }
    return s;
}

// The whole decode with each d x d square of pixels averaged (as far as the picture has
// them): what a reduced decode stands for.
Rgb boxAverage(const Rgb& whole, int d, int width, int height) {
    Rgb out{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0, n = 0;
                for (int j = y * d; j < std::min(whole.height, (y + 1) * d); ++j)
                    for (int i = x * d; i < std::min(whole.width, (x + 1) * d); ++i, ++n)
                        sum += whole.pixels[(size_t(j) * whole.width + i) * 3 + c];
                out.pixels[(size_t(y) * width + x) * 3 + c] = uint8_t((sum + n / 2) / std::max(1, n));
            }
    return out;
}
std::vector<uint8_t> tunedJpeg(int width, int height, int components, const JpegTuning& tuning) {
    return encodeJpeg(width, height, components, components == 1 ? 1 : 2, photoLike(width, height, components), false,
                      -1, false, &tuning);
}

// Our decode on one thread, in one piece, and split into pieces of `pieceBytes` over eight.
std::optional<Rgb> oursSplit(const std::vector<uint8_t>& jpeg, int denominator, int pieceBytes) {
    sys::setRowBandThreads(8);
    picture::detail::setScanPieceBytes(pieceBytes);
    auto split = ours(jpeg, denominator);
    sys::setRowBandThreads(0);
    picture::detail::setScanPieceBytes(0);
    return split;
}

class ReducedJpeg : public ::testing::Test {
protected:
    void TearDown() override {
        sys::setRowBandThreads(0);
        picture::detail::setScanPieceBytes(0);
    }
};

TEST_F(ReducedJpeg, CorpusPhotosLookAsLibjpegTurbosScaledDecode) {
    for (const char* name : {"photos/IMG0003.jpg", "photos/IMG0004.jpg", "photos/IMG0015.jpg", "photos/IMG0022.jpg",
                             "photos/IMG0023.jpg", "photos/harvesters.jpeg", "bmpsuite/html/rgb24.jpg"}) {
        const std::vector<uint8_t> jpeg = readBytes(corpus(name));
        for (int d : kScales) {
            SCOPED_TRACE(::testing::Message() << name << " at 1/" << d);
            const auto mine = ours(jpeg, d), reference = libjpegRgb(jpeg, d);
            ASSERT_TRUE(mine && reference);
            const Difference diff = difference(*mine, *reference);
            EXPECT_LE(diff.mean, 0.25);
            EXPECT_LE(diff.worst, 4);
        }
    }
}

// Generated files of every sampling, with and without restart markers, at sizes about an
// MCU's edge, grey and colour: as close to the whole decode's pixels averaged as libjpeg-
// turbo's scaled decode is, and with square subsampling within a level or so of it.
// (libjpeg-turbo reduces 4:2:2 and 4:4:0 streams less faithfully, some ten levels off.)
TEST_F(ReducedJpeg, EverySamplingRestartIntervalAndSizeNearAnMcuEdge) {
    struct Sampling {
        const char* name;
        int components;
        std::vector<std::pair<int, int>> factors;
        bool square;  // every component subsampled alike across and down
    };
    const Sampling samplings[] = {
        {"grey", 1, {{1, 1}}, true},
        {"grey 2x2", 1, {{2, 2}}, true},
        {"4:4:4", 3, {{1, 1}, {1, 1}, {1, 1}}, true},
        {"4:2:0", 3, {{2, 2}, {1, 1}, {1, 1}}, true},
        {"4:2:2", 3, {{2, 1}, {1, 1}, {1, 1}}, false},
        {"4:4:0", 3, {{1, 2}, {1, 1}, {1, 1}}, false},
        {"chroma 2x1 and 1x2", 3, {{2, 2}, {2, 1}, {1, 2}}, false},
    };
    const std::pair<int, int> sizes[] = {{1, 1}, {15, 17}, {16, 16}, {17, 15}, {31, 33}, {64, 32}, {65, 47}};
    for (const Sampling& sampling : samplings)
        for (const int restart : {0, 1, 3})
            for (const auto& [w, h] : sizes) {
                const std::vector<uint8_t> jpeg =
                    tunedJpeg(w, h, sampling.components, {sampling.factors, restart, 90});
                const auto whole = libjpegRgb(jpeg);
                ASSERT_TRUE(whole);
                for (int d : kScales) {
                    SCOPED_TRACE(::testing::Message() << sampling.name << ", restart " << restart << ", " << w << "x"
                                                      << h << " at 1/" << d);
                    const auto mine = ours(jpeg, d), reference = libjpegRgb(jpeg, d);
                    ASSERT_TRUE(mine && reference);
                    const Rgb averaged = boxAverage(*whole, d, mine->width, mine->height);
                    EXPECT_LE(difference(*mine, averaged).mean, difference(*reference, averaged).mean + 0.5);
                    if (sampling.square) {
                        const Difference diff = difference(*mine, *reference);
                        EXPECT_LE(diff.mean, 0.5);
                        EXPECT_LE(diff.worst, 8);
                    }
                    const auto split = oursSplit(jpeg, d, 16);
                    ASSERT_TRUE(split);
                    EXPECT_TRUE(split->pixels == mine->pixels) << "split into pieces";
                }
            }
}

// Speculation changes nothing: pieces decoded from arbitrary bytes and joined give what
// one decode from the start gives, for data cut short, data with bytes gone wrong (codes
// that are no codes, runs past the block's end) and a marker amid the data; where the data
// ends early the picture is grey as libjpeg-turbo pads it.
TEST_F(ReducedJpeg, ASplitScanDecodesAsOneWhateverTheData) {
    const std::vector<uint8_t> good = tunedJpeg(400, 300, 3, {{{2, 2}, {1, 1}, {1, 1}}, 0, 95});
    const size_t scan = good.size() / 10;  // well inside the entropy-coded data
    struct Case {
        const char* name;
        std::vector<uint8_t> jpeg;
        bool likeLibjpeg;  // padded as libjpeg-turbo pads it
    };
    std::vector<Case> cases;
    for (const size_t keep : {scan, good.size() / 2, good.size() - 3})
        cases.push_back({"cut", std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(keep)), true});
    std::vector<uint8_t> flipped = good;
    // No byte made a marker's first, or unmade one: libjpeg-turbo gives up on some markers.
    for (size_t i = scan; i + 2 < flipped.size(); i += 997)
        if (flipped[i] != 0xFF && (flipped[i] ^ 0x5A) != 0xFF && flipped[i - 1] != 0xFF) flipped[i] ^= 0x5A;
    cases.push_back({"bytes flipped", flipped, false});
    std::vector<uint8_t> marker = good;
    marker[good.size() / 2] = 0xFF, marker[good.size() / 2 + 1] = 0xD9;
    cases.push_back({"end of image amid the data", marker, true});
    for (const Case& c : cases) {
        for (int d : kScales) {
            SCOPED_TRACE(::testing::Message() << c.name << " " << c.jpeg.size() << " at 1/" << d);
            sys::setRowBandThreads(1);
            const auto whole = ours(c.jpeg, d);
            ASSERT_TRUE(whole);
            for (const int pieceBytes : {64, 1000}) {
                const auto split = oursSplit(c.jpeg, d, pieceBytes);
                ASSERT_TRUE(split);
                EXPECT_TRUE(split->pixels == whole->pixels) << pieceBytes << "-byte pieces";
            }
            if (c.likeLibjpeg) {
                EXPECT_LE(difference(*whole, *libjpegRgb(c.jpeg, d)).mean, 0.25);
            }
        }
    }
}

// What it does not take, it leaves to libjpeg-turbo before writing anything: several
// scans, colour spaces other than YCbCr and grey, sampling factors above 2 and restart
// markers out of their order.
TEST_F(ReducedJpeg, StreamsLeftToLibjpegTurbo) {
    const std::vector<uint8_t> rgb = photoLike(40, 24, 3), cmyk = photoLike(40, 24, 4);
    std::vector<uint8_t> outOfOrder = tunedJpeg(40, 24, 3, {{{1, 1}, {1, 1}, {1, 1}}, 4, 90});
    for (size_t i = 0; i + 1 < outOfOrder.size(); ++i)
        if (outOfOrder[i] == 0xFF && outOfOrder[i + 1] == 0xD1) {
            outOfOrder[i + 1] = 0xD2;  // the second interval's marker numbered as the third's
            break;
        }
    const auto declines = [](const std::vector<uint8_t>& jpeg, int d) {
        const int w = (40 + d - 1) / d, h = (24 + d - 1) / d;
        const int64_t stride = (int64_t(w) * 3 + 3) / 4 * 4;
        std::vector<uint8_t> bits(size_t(stride * h), 0xAB);
        EXPECT_FALSE(picture::detail::decodeReducedJpeg(jpeg, d, {bits.data(), stride, w, h}));
        EXPECT_TRUE(std::all_of(bits.begin(), bits.end(), [](uint8_t b) { return b == 0xAB; }));
    };
    const struct {
        const char* name;
        std::vector<uint8_t> jpeg;
    } cases[] = {
        {"progressive", encodeJpeg(40, 24, 3, 2, rgb, true)},
        {"stored as RGB", encodeJpeg(40, 24, 3, 2, rgb, false, 2)},
        {"CMYK", encodeJpeg(40, 24, 4, 4, cmyk, false)},
        {"YCCK", encodeJpeg(40, 24, 4, 4, cmyk, false, 5)},
        {"4:1:1", tunedJpeg(40, 24, 3, {{{4, 1}, {1, 1}, {1, 1}}, 0, 90})},
        {"a factor of 4 after the first component", tunedJpeg(40, 24, 3, {{{1, 1}, {1, 1}, {4, 1}}, 0, 90})},
        {"restart markers out of order", outOfOrder},
    };
    for (const auto& c : cases)
        for (int d : kScales) {
            SCOPED_TRACE(::testing::Message() << c.name << " at 1/" << d);
            ASSERT_TRUE(TryLoadPictureFromBytes(c.jpeg));
            declines(c.jpeg, d);
        }
}

}  // namespace
