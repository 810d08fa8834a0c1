// Pictures become the images the windows show: indexed bitmaps (GIFs, palette BMPs) are
// read straight from their rows, and must show exactly what drawing them would show; a
// picture shown smaller than itself is, pixel for pixel, its own-size image through the
// Lanczos-3 resampler, and one shown at or above its size its own-size image drawn smoothly
// by QPainter at that size, though big bitmaps are read a band of rows at a time.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QPainter>
#include <gtest/gtest.h>

#include "platform/gdi/dib_surface.h"
#include "platform/picture/metafile/metafile_builder.h"
#include "platform/picture/picture.h"
#include "platform/picture/metafile/record_types.h"
#include "platform/resample/resampler.h"
#include "platform/ui/picture_conversion.h"
#include "support/noise_pictures.h"
#include "support/test_environment.h"

namespace {

picture::Picture loadCorpus(const std::string& relative) {
    std::ifstream in(std::string(testsupport::corporaFolder()) + "/" + relative, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return picture::LoadPictureFromBytes(bytes);
}

// The picture drawn at its own size into 32-bpp rows filled with `background`.
std::vector<uint32_t> drawn(const picture::Picture& p, uint32_t background) {
    const gdi::SIZE size = p.pixelSize();
    gdi::DibSurface surface(size.cx, size.cy, 32);
    auto* pixels = reinterpret_cast<uint32_t*>(surface.bits());
    std::fill(pixels, pixels + size_t(size.cx) * size_t(size.cy), background);
    EXPECT_TRUE(p.Render(surface.dc(), 0, 0, size.cx, size.cy, 0, p.Height(), p.Width(), -p.Height()));
    return std::vector<uint32_t>(pixels, pixels + size_t(size.cx) * size_t(size.cy));
}

TEST(PictureConversion, IndexedPicturesShowWhatDrawingThemShows) {
    const char* files[] = {
        "gif/valid/transparent.gif",  "gif/valid/first_frame_transparency.gif", "gif/valid/hippopotamus.interlaced.gif",
        "gif/valid/bricks-dither.gif", "bmpsuite/g/pal1.bmp",   "bmpsuite/g/pal1wb.bmp",
        "bmpsuite/g/pal4.bmp",         "bmpsuite/g/pal4rle.bmp", "bmpsuite/g/pal8gs.bmp",
        "bmpsuite/g/pal8-0.bmp",       "bmpsuite/g/pal8rle.bmp", "bmpsuite/g/pal8topdown.bmp"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const picture::Picture p = loadCorpus(file);
        const std::vector<uint32_t> overBlack = drawn(p, 0xFF000000u), overWhite = drawn(p, 0xFFFFFFFFu);
        const QImage image = ui::ImageFromPicture(p);
        ASSERT_EQ(image.width(), p.pixelSize().cx);
        ASSERT_EQ(image.height(), p.pixelSize().cy);
        size_t transparent = 0, wrong = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const size_t at = size_t(y) * size_t(image.width()) + size_t(x);
                // Drawing leaves a transparent pixel as it found it.
                const bool clear = overBlack[at] != overWhite[at];
                const uint32_t expected = clear ? 0 : overBlack[at] | 0xFF000000u;
                transparent += clear;
                wrong += row[x] != expected;
            }
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(image.hasAlphaChannel(), p.transparentIndex().has_value());
        if (std::string(file).find("transparen") != std::string::npos) EXPECT_GT(transparent, 0u);
    }
}

// The references, from the picture's own-size image: shrunk in either direction, resampled
// by the Lanczos-3 filter; otherwise drawn smoothly into `size` by QPainter.
QImage expectedAt(const picture::Picture& p, QSize size) {
    const QImage own = ui::ImageFromPicture(p);
    QImage out(size, own.format());
    out.fill(0);
    if (size.width() < own.width() || size.height() < own.height()) {
        resample::Resampler(own.width(), own.height(), size.width(), size.height())
            .run(reinterpret_cast<const uint32_t*>(own.constBits()), own.bytesPerLine(),
                 reinterpret_cast<uint32_t*>(out.bits()), out.bytesPerLine());
        return out;
    }
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), own);
    return out;
}

// Shrunk pictures changed from QPainter's two-tap blend to the Lanczos-3 filter; pictures
// shown at or above their size kept their bytes.
TEST(PictureConversion, StretchedPicturesAreTheirImageResampledOrDrawnAtTheSizeShown) {
    struct Case {
        const char* name;
        picture::Picture picture;
    };
    const Case pictures[] = {
        // 9 MB: several bands at every size below.
        {"24 bpp 1536 x 2000 noise", picture::LoadPictureFromBytes(testsupport::noiseBmp24(1536, 2000, false, 1))},
        {"24 bpp 4000 x 300 noise", picture::LoadPictureFromBytes(testsupport::noiseBmp24(4000, 300, false, 3))},
        {"24 bpp 701 x 333 top-down noise", picture::LoadPictureFromBytes(testsupport::noiseBmp24(701, 333, true, 2))},
        {"32 bpp", loadCorpus("bmpsuite/g/rgb32.bmp")},
        {"8 bpp", loadCorpus("bmpsuite/g/pal8-0.bmp")},
        {"4 bpp", loadCorpus("bmpsuite/g/pal4.bmp")},
        {"transparent GIF", loadCorpus("gif/valid/transparent.gif")},
        {"16 bpp, drawn whole", loadCorpus("bmpsuite/g/rgb16-565.bmp")},
        {"icon, drawn whole", loadCorpus("ico/valid/hopper.ico")},
    };
    const QSize sizes[] = {{1, 1}, {17, 9}, {127, 64}, {360, 270}, {509, 1001}, {1024, 3}};
    for (const Case& c : pictures) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.picture);
        // And a little larger than itself: the big ones' bands are drawn by QPainter.
        const QSize larger(int(c.picture.pixelSize().cx) + 7, int(c.picture.pixelSize().cy) + 5);
        for (const QSize size : {sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5], larger}) {
            SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
            const QImage shown = ui::ImageFromPicture(c.picture, size), expected = expectedAt(c.picture, size);
            ASSERT_EQ(shown.size(), size);
            ASSERT_EQ(shown.format(), expected.format());
            int wrong = 0;
            for (int y = 0; y < size.height(); ++y)
                wrong += std::memcmp(shown.constScanLine(y), expected.constScanLine(y), size_t(size.width()) * 4) != 0;
            EXPECT_EQ(wrong, 0) << "rows that differ";
        }
    }
}

// Mean and largest difference of two images' colour channels, in levels of 255, and the
// peak signal-to-noise ratio in dB (99 when equal).
struct Difference {
    double mean = 0;
    int worst = 0;
    double psnr = 99;
};
Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    int64_t total = 0, squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (int shift = 0; shift < 24; shift += 8) {
                const int levels = std::abs(int((p[x] >> shift) & 0xFF) - int((q[x] >> shift) & 0xFF));
                total += levels;
                squares += levels * levels;
                d.worst = std::max(d.worst, levels);
            }
    }
    const double samples = 3.0 * a.width() * a.height();
    d.mean = double(total) / samples;
    if (squares > 0) d.psnr = 10 * std::log10(255.0 * 255.0 * samples / double(squares));
    return d;
}

// A photo shown smaller than half its size is resampled from a smaller decode of itself (1/8,
// 1/4 or 1/2 of its size, the DCT's low frequencies) instead of from its pixels. What the eye
// sees stays close to the Lanczos-3 of the whole decode: within 40 dB at the pane's sizes
// and 35 dB at the thumbnails'. A painting's brush strokes (harvesters), detail just above
// what a decode at twice the size shown keeps, come out 31 to 35 dB away, the figures
// libjpeg's own scaled decode gives under Pillow's Lanczos.
TEST(PictureConversion, AJpegShownSmallLooksAsItsWholeDecodeShownSoLooks) {
    struct Case {
        const char* name;
        double thumbnailGoal, paneGoal;  // dB
    };
    const Case photos[] = {
        {"photos/IMG0003.jpg", 35, 40}, {"photos/IMG0004.jpg", 35, 40}, {"photos/harvesters.jpeg", 31, 34}};
    // Drawn at under half of a 1/8, 1/4 and 1/2 decode's size: each is decoded at that scale.
    // The last is a pane's size.
    const double fractions[] = {0.057, 0.115, 0.235};
    for (const Case& c : photos) {
        SCOPED_TRACE(c.name);
        const picture::Picture small = loadCorpus(c.name), whole = loadCorpus(c.name);
        ui::ImageFromPicture(whole);  // reading its pixels makes them whole
        for (const double f : fractions) {
            const QSize size(int(whole.pixelSize().cx * f), int(whole.pixelSize().cy * f));
            SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
            const QImage shown = ui::ImageFromPicture(small, size), expected = ui::ImageFromPicture(whole, size);
            ASSERT_EQ(shown.size(), size);
            ASSERT_EQ(expected.size(), size);
            EXPECT_TRUE(gdi::BitmapPixelsDeferred(small.Handle())) << "drawn from its whole pixels";
            const Difference d = difference(shown, expected);
            EXPECT_LE(d.mean, 15.0);
            EXPECT_LE(d.worst, 160);
            EXPECT_GE(d.psnr, f > 0.2 ? c.paneGoal : c.thumbnailGoal);
        }
    }
}

}  // namespace

namespace {

TEST(PictureConversion, MetafilesArePlayedAtTheSizeAsked) {
    // The red circle: 96 x 96 pixels, transparent where it draws nothing.
    const picture::Picture circle =
        picture::LoadPicture(std::string(testsupport::fixturesFolder()) + "/emf/circle.emf");
    const QImage own = ui::ImageFromPicture(circle);
    ASSERT_EQ(own.size(), QSize(96, 96));
    EXPECT_EQ(own.pixel(0, 0), 0u);
    EXPECT_EQ(own.pixel(48, 48), qRgb(255, 0, 0));

    // Three times as large and still crisp: every pixel is the circle or transparent, and
    // the circle covers its share of the square.
    const QImage large = ui::ImageFromPicture(circle, QSize(288, 288));
    ASSERT_EQ(large.size(), QSize(288, 288));
    int red = 0, other = 0;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 288; ++x) {
            const QRgb p = large.pixel(x, y);
            red += p == qRgb(255, 0, 0);
            other += p != qRgb(255, 0, 0) && p != 0;
        }
    EXPECT_EQ(other, 0);
    EXPECT_NEAR(red, 3.14159 * 144 * 144, 0.01 * 288 * 288);
}

TEST(PictureConversion, AMetafileIsMadeIntoAnImageOfItsOwnSizeOnlyWithinThePixelLimits) {
    // A metafile's own size is only nominal and any size loads: what is made of it at that
    // size is held to the limits a decoded picture is held to, while any size asked is drawn.
    const picture::Picture circle =
        picture::LoadPicture(std::string(testsupport::fixturesFolder()) + "/emf/circle.emf");  // 96 x 96
    picture::testing::setPixelLimit(96 * 96 - 1);
    EXPECT_TRUE(ui::ImageFromPicture(circle).isNull());
    EXPECT_FALSE(picture::asBitmap(circle));
    EXPECT_EQ(ui::ImageFromPicture(circle, QSize(48, 48)).pixel(24, 24), qRgb(255, 0, 0));
    picture::testing::setPixelLimit(-1);
    EXPECT_EQ(ui::ImageFromPicture(circle).size(), QSize(96, 96));
}

}  // namespace

namespace {

// Orange text on a transparent ground, beside a solid blue square, as an EMF.
picture::Picture textMetafile() {
    namespace emf = picture::detail::emf;
    picture::testing::EmfBuilder b(120, 40, 2);
    b.record(emf::kSetBkMode, {1});                                // transparent
    b.record(emf::kSetTextColor, {int32_t(gdi::RGB(255, 128, 0))});
    picture::testing::emfFont(b, -24);
    picture::testing::emfText(b, 4, 4, u"Quill");
    picture::testing::emfSolidFill(b, gdi::RGB(0, 0, 255));
    picture::testing::emfRectangle(b, 90, 5, 116, 31);
    return picture::LoadPictureFromBytes(b.bytes());
}

TEST(PictureConversion, MetafileTextEdgesBlendInsteadOfCarryingTheWhiteTheyWereDrawnOver) {
    const picture::Picture drawing = textMetafile();
    ASSERT_TRUE(drawing);
    for (const QSize size : {QSize(), QSize(240, 80)}) {
        SCOPED_TRACE(size.width());
        const QImage shown = size.isValid() ? ui::ImageFromPicture(drawing, size) : ui::ImageFromPicture(drawing);
        ASSERT_FALSE(shown.isNull());
        const QImage straight = shown.convertToFormat(QImage::Format_ARGB32);
        const int scale = size.isValid() ? 2 : 1;
        EXPECT_EQ(shown.pixel(0, 0), 0u) << "untouched: transparent";
        EXPECT_EQ(shown.pixel(102 * scale, 18 * scale), qRgb(0, 0, 255)) << "covered whole: opaque";

        int edges = 0, full = 0, wrongColour = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < 85 * scale; ++x) {
                const QRgb p = straight.pixel(x, y);
                const int alpha = qAlpha(p);
                if (alpha == 0) continue;
                (alpha == 255 ? full : edges) += 1;
                // Each text pixel is the text's colour at its own coverage; the colour of a
                // faint one is known only roughly.
                const int slack = 1 + 255 / alpha;
                wrongColour += std::abs(qRed(p) - 255) > slack || std::abs(qGreen(p) - 128) > slack ||
                               std::abs(qBlue(p) - 0) > slack;
            }
        EXPECT_GT(edges, 20) << "antialiased edges are partly transparent";
        EXPECT_GT(full, 20);
        EXPECT_EQ(wrongColour, 0) << "no edge keeps the white it was drawn over";
    }
}

}  // namespace
