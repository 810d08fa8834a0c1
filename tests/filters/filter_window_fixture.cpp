/*
 * Builds the test images and opens the Filters window through the main window for each test. SetUp
 * serves the recording library after the base setup, and TearDown serves the real library again.
 * open has to run before choose or window() is used, since both reach the loaded form. Pictures go
 * into the program as BMP bytes and are read back as RGB32.
 */
#include "filters/filter_window_fixture.h"

#include "catalogue/main_window.h"
#include "filterlib/registry.h"
#include "platform/resample/resampler.h"
#include "platform/sys/files.h"
#include "platform/sys/libraries.h"
#include "platform/ui/forms.h"
#include "platform/ui/picture_conversion.h"

namespace filterstest {

QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // Red steps by 37 per pixel, green by 11 from 90, and blue by 29 per row, so pixel 0 is
    // qRgb(0, 90, 0) and pixel 1 is qRgb(37, 101, 0).
    for (int i = 0; i < width * height; ++i)
        image.setPixel(i % width, i / width, qRgb((i * 37) % 256, (i * 11 + 90) % 256, (i / width * 29) % 256));
    return image;
}

QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage stretched(const QImage& image, QSize size) {
    QImage out(size, QImage::Format_RGB32);
    if (size.width() < image.width() || size.height() < image.height()) {
        // The resampler reads and writes raw 32-bit words using each image's own row stride, so
        // the source is first converted to RGB32 to match the output.
        const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
        resample::Resampler(opaque.width(), opaque.height(), size.width(), size.height())
            .run(reinterpret_cast<const uint32_t*>(opaque.constBits()), opaque.bytesPerLine(),
                 reinterpret_cast<uint32_t*>(out.bits()), out.bytesPerLine());
        return out;
    }
    // Each output pixel takes the source pixel under its centre: stretching a width of 2 to 4 maps
    // x 0, 1, 2, 3 to source columns 0, 0, 1, 1.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out.setPixel(x, y, image.pixel(int((x + 0.5) * image.width() / size.width()),
                                           int((y + 0.5) * image.height() / size.height())));
    return out;
}

QImage imageOf(const picture::Picture& picture) {
    return ui::ImageFromPicture(picture).convertToFormat(QImage::Format_RGB32);
}

QImage drawnImage(const ui::PictureBox& box) { return imageOf(box.Image()); }

void writeBmp(const std::string& path, const QImage& image) {
    sys::writeFile(path, picture::SavePictureToBytes(ui::PictureFromImage(image)));
}

void FiltersWindow::SetUp() {
    ProgramFolderTest::SetUp();
    RecordingLibrary::install();
}

void FiltersWindow::TearDown() {
    ProgramFolderTest::TearDown();
    // Clearing both absent-library records keeps a library marked absent in one test from staying
    // absent in the next.
    RecordingLibrary::restoreRealLibrary();
    sys::clearAbsentLibraries();
    filterlib::exports().clearAbsent();
}

FilterLibFrm& FiltersWindow::open(const QImage& picture) {
    makeCatalogueWithRows(0);
    addPicture("working copy", "BMP", picture::SavePictureToBytes(ui::PictureFromImage(picture)));
    EXPECT_FALSE(runMain());
    // The EXPECTs report a failure without stopping the test, so window() is returned whether or
    // not the form loaded.
    ui::forms<Form1>().Label7_Click(24);
    EXPECT_TRUE(ui::isLoaded<FilterLibFrm>());
    return window();
}

void FiltersWindow::showInMainWindow(const QImage& picture) {
    Form1& main = ui::forms<Form1>();
    const picture::Picture shown = ui::PictureFromImage(picture);
    main.PictureCatalogue->setPicture(shown);
    main.ImageCatalogue->setPicture(shown);
}

void FiltersWindow::choose(int effect) {
    ui::Menu* item = window().EffectItems.at(effect);
    item->action()->trigger();
}

}  // namespace filterstest
