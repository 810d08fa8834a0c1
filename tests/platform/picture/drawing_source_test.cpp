// A JPEG that is only looked at is drawn from a smaller decode of itself; whoever reads its
// pixels gets the whole picture. libjpeg-turbo's own decodes are the oracle: the whole one
// exactly (the same library), the scaled ones within a few levels (the smaller decodes of a
// one-scan photo are our own, reduced_jpeg_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "oracles.h"
#include "platform/gdi/dib_surface.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/picture/picture.h"
#include "platform/sys/row_bands.h"

using namespace picture;
using namespace picture::test;

namespace {

// A camera-sized photo would make the tests slow; this one, 1536 x 1024 in one 4:2:0 scan,
// scales the same way.
const std::vector<uint8_t>& photoJpeg() {
    static const std::vector<uint8_t> bytes = readBytes(corpus("photos/IMG0003.jpg"));
    return bytes;
}

Picture loadJpeg(const std::vector<uint8_t>& jpeg) {
    std::string why;
    Picture p = TryLoadPictureFromBytes(jpeg, &why);
    EXPECT_TRUE(p) << why;
    return p;
}

// Every pixel of ours against libjpeg's RGB.
void expectSameRgb(const Rgba& ours, const Rgb& reference) {
    ASSERT_EQ(ours.width, reference.width);
    ASSERT_EQ(ours.height, reference.height);
    size_t differences = 0;
    for (size_t i = 0; i < size_t(ours.width) * size_t(ours.height); ++i)
        for (size_t c = 0; c < 3; ++c) differences += ours.pixels[i * 4 + c] != reference.pixels[i * 3 + c];
    EXPECT_EQ(differences, 0u);
}

// A smaller decode against libjpeg's scaled one: a tenth of a level apart on average.
void expectCloseRgb(const Rgba& ours, const Rgb& reference) {
    ASSERT_EQ(ours.width, reference.width);
    ASSERT_EQ(ours.height, reference.height);
    int64_t total = 0;
    int worst = 0;
    for (size_t i = 0; i < size_t(ours.width) * size_t(ours.height); ++i)
        for (size_t c = 0; c < 3; ++c) {
            const int levels = std::abs(int(ours.pixels[i * 4 + c]) - int(reference.pixels[i * 3 + c]));
            total += levels;
            worst = std::max(worst, levels);
        }
    EXPECT_LE(double(total) / (3.0 * ours.width * ours.height), 0.25);
    EXPECT_LE(worst, 4);
}

// A noisy RGB test picture that no one-scan trick compresses away.
std::vector<uint8_t> noiseSamples(int width, int height) {
    std::vector<uint8_t> s(size_t(width) * size_t(height) * 3);
    uint32_t state = 7;
    for (uint8_t& v : s) v = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    return s;
}

}  // namespace

TEST(DrawingSource, AJpegShownSmallIsDecodedAtTheSmallestScaleStillTwiceTheDrawing) {
    const Picture p = loadJpeg(photoJpeg());
    ASSERT_TRUE(p);
    struct Case {
        int width, height;
        int denominator;  // 0: the picture itself
    };
    // 1536 x 1024 gives 192 x 128 at 1/8, 384 x 256 at 1/4 and 768 x 512 at 1/2.
    const Case cases[] = {
        {50, 30, 8},   {96, 64, 8},   {97, 64, 4},   {96, 65, 4},    {180, 120, 4},
        {193, 100, 2}, {384, 256, 2}, {385, 256, 0}, {768, 512, 0},  {3000, 2000, 0},
        {96, 64, 8},  // back to a scale drawn before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        const Picture source = DrawingSource(p, c.width, c.height);
        if (c.denominator == 0) {
            EXPECT_TRUE(source == p);
        } else {
            ASSERT_FALSE(source == p);
            EXPECT_EQ(source.Type(), kPicTypeBitmap);
            EXPECT_TRUE(source == DrawingSource(p, c.width, c.height)) << "kept for the next drawing";
            const auto reference = libjpegRgb(photoJpeg(), c.denominator);
            ASSERT_TRUE(reference);
            expectCloseRgb(bitmapRgba(source), *reference);
        }
        // The picture itself stays the whole picture, still to be decoded.
        EXPECT_TRUE(gdi::BitmapPixelsDeferred(p.Handle()));
        EXPECT_EQ(p.pixelSize().cx, 1536);
        EXPECT_EQ(p.pixelSize().cy, 1024);
        EXPECT_EQ(p.Width(), HimetricFromPixels(1536));
        EXPECT_EQ(p.Height(), HimetricFromPixels(1024));
    }
}

TEST(DrawingSource, APictureFirstShownSmallGivesEveryPixelToWhoeverReadsIt) {
    const auto whole = libjpegRgb(photoJpeg());
    ASSERT_TRUE(whole);
    struct Way {
        const char* name;
        std::function<Rgba(const Picture&)> read;
    };
    const Way ways[] = {
        {"GetDIBits", [](const Picture& p) { return bitmapRgba(p); }},
        {"drawn at its own size", [](const Picture& p) {
             gdi::DibSurface surface(p.pixelSize().cx, p.pixelSize().cy, 24);
             p.Render(surface.dc(), 0, 0, surface.width(), surface.height(), 0, p.Height(), p.Width(), -p.Height());
             return bitmapRgba(CreatePicture(kPicTypeBitmap, surface.releaseBitmap(), true));
         }},
        {"saved and loaded again", [](const Picture& p) {
             return bitmapRgba(LoadPictureFromBytes(SavePictureToBytes(p)));
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const Picture p = loadJpeg(photoJpeg());
        const Picture copy = p;  // shares the object
        ASSERT_FALSE(DrawingSource(p, 100, 60) == p);
        const size_t objects = gdi::detail::liveObjectCount();
        expectSameRgb(way.read(copy), *whole);
        EXPECT_FALSE(gdi::BitmapPixelsDeferred(p.Handle()));
        EXPECT_EQ(gdi::detail::liveObjectCount(), objects - 1) << "the smaller bitmap let go";
        EXPECT_TRUE(DrawingSource(p, 100, 60) == p) << "once whole, drawn from its own pixels";
    }
}

// A decode started ahead (on a helper, or where there is none, at the drawing) is the one
// the drawing takes; the whole pixels, a picture let go and other pictures do not wait for
// it or lose anything by it.
TEST(DrawingSource, ADecodeStartedAheadIsTheOneTheDrawingTakes) {
    const auto eighth = libjpegRgb(photoJpeg(), 8), whole = libjpegRgb(photoJpeg());
    ASSERT_TRUE(eighth && whole);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        sys::setRowBandThreads(threads);
        const Picture p = loadJpeg(photoJpeg());
        DrawAhead(p, 50, 30);
        DrawAhead(p, 50, 30);  // under way already
        const Picture source = DrawingSource(p, 95, 60);  // the same scale
        ASSERT_FALSE(source == p);
        expectCloseRgb(bitmapRgba(source), *eighth);

        DrawAhead(p, 150, 100);  // 1/4, under way while the whole pixels are read
        expectSameRgb(bitmapRgba(p), *whole);
        EXPECT_TRUE(DrawingSource(p, 150, 100) == p);
        { DrawAhead(loadJpeg(photoJpeg()), 50, 30); }  // let go at once

        const Picture bitmap = LoadPictureFromBytes(SavePictureToBytes(p));
        DrawAhead(bitmap, 8, 6);
        EXPECT_TRUE(DrawingSource(bitmap, 8, 6) == bitmap);
    }
    sys::setRowBandThreads(0);
}

TEST(DrawingSource, PicturesOfSeveralScansAndOtherFormatsAreDrawnFromThemselves) {
    // J_COLOR_SPACE 2: RGB. Progressive, the picture's tables and scans are met only by the
    // decode, which so runs at load.
    const std::vector<uint8_t> progressive = encodeJpeg(64, 48, 3, 2, noiseSamples(64, 48), true);
    const Picture p = loadJpeg(progressive);
    EXPECT_FALSE(gdi::BitmapPixelsDeferred(p.Handle()));
    EXPECT_TRUE(DrawingSource(p, 8, 6) == p);
    expectSameRgb(bitmapRgba(p), *libjpegRgb(progressive));

    const Picture bitmap = LoadPictureFromBytes(SavePictureToBytes(p));
    EXPECT_TRUE(DrawingSource(bitmap, 8, 6) == bitmap);
    EXPECT_FALSE(DrawingSource(Picture(), 8, 6));
}

TEST(DrawingSource, WhatTheDecodeWouldRefuseIsRefusedAtLoadAndACutStreamDrawsAsItDecodes) {
    const std::vector<uint8_t> good = encodeJpeg(64, 48, 3, 2, noiseSamples(64, 48), false);
    // Without its quantisation tables the stream fails when its one scan starts.
    std::vector<uint8_t> noTables;
    for (size_t i = 0; i < good.size();) {
        if (i + 3 < good.size() && good[i] == 0xFF && good[i + 1] == 0xDB) {
            i += 2 + (size_t(good[i + 2]) << 8 | good[i + 3]);
            continue;
        }
        noTables.push_back(good[i++]);
    }
    ASSERT_LT(noTables.size(), good.size());
    std::string why;
    EXPECT_FALSE(TryLoadPictureFromBytes(noTables, &why));
    EXPECT_EQ(why.rfind("JPEG: ", 0), 0u) << why;

    // Cut in its scan: the library pads what is missing, small and whole alike. 37 pixels
    // make rows of 111 bytes and one of padding, which the decode writes too.
    const std::vector<uint8_t> narrow = encodeJpeg(37, 29, 3, 2, noiseSamples(37, 29), false);
    const std::vector<uint8_t> cut(narrow.begin(), narrow.begin() + ptrdiff_t(narrow.size() * 2 / 3));
    const Picture p = loadJpeg(cut);
    EXPECT_TRUE(gdi::BitmapPixelsDeferred(p.Handle()));
    expectSameRgb(bitmapRgba(DrawingSource(p, 2, 2)), *libjpegRgb(cut, 8));
    expectSameRgb(bitmapRgba(p), *libjpegRgb(cut));
    gdi::DIBSECTION ds{};
    ASSERT_EQ(gdi::GetObject(p.Handle(), sizeof ds, &ds), int(sizeof ds));
    ASSERT_EQ(ds.dsBm.bmWidthBytes, 112);
    for (int y = 0; y < 29; ++y) EXPECT_EQ(static_cast<const uint8_t*>(ds.dsBm.bmBits)[y * 112 + 111], 0) << y;
}
