// The File menu's export: a record saved to a file (its stored bytes or the shown picture
// as a bitmap), the shown picture on the clipboard or saved as a JPEG at the quality of
// the panel's slider, and the slider itself.

#include <algorithm>
#include <array>
#include <filesystem>

#include <QBuffer>
#include <QImage>

#include "catalogue/main_window.h"
#include "platform/picconvert/picconvert.h"
#include "platform/picture/picture.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "platform/ui/picture_conversion.h"
#include "shell/module1.h"
#include "support/program_folder_test.h"
#include "support/test_environment.h"

namespace {

using ui::RecordingServices;
using Bytes = std::vector<uint8_t>;

// Message box styles add together: yes/no buttons with the information icon, the style the save
// prompts use.
constexpr int kYesNoInformation = runtime::vbYesNo + runtime::vbInformation;

// A small picture whose every pixel differs, so a shifted or flipped copy shows.
QImage pattern() {
    // On 32 × 24 pixels, x × 8 reaches 248, y × 10 reaches 230 and 255 − 4x − 2y falls to 85, so
    // every channel stays within 0..255.
    QImage image(32, 24, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 8, y * 10, 255 - x * 4 - y * 2));
    return image;
}

// Qt's BMP writer, into memory; it gives the bytes of bitmap records and the source that jpegOf
// converts.
Bytes bmpOf(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return Bytes(data.begin(), data.end());
}

// Both sides are put in one format, so the comparison is of pixels alone.
QImage rgbOf(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The luminance quantisation table (table 0) of a baseline JPEG, in file order.
std::vector<int> luminanceTable(const Bytes& jpeg) {
    size_t at = 2;  // after SOI
    // Each segment starts with 0xFF and a marker, then a two-byte big-endian length that counts
    // itself but not the marker. The loop needs those four bytes and stops at anything else.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t marker = jpeg[at + 1];
        const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        if (marker == 0xDA) break;  // start of scan: no table follows
        // DQT: segments of one byte (precision << 4 | id) and 64 values of 8 bits.
        for (size_t t = at + 4; marker == 0xDB && t + 65 <= at + 2 + length; t += 65)
            if (jpeg[t] == 0x00) return std::vector<int>(jpeg.begin() + t + 1, jpeg.begin() + t + 65);
        // Skips the marker and the length: the next segment starts 2 + length bytes on.
        at += 2 + length;
    }
    // Without table 0 before the scan the result is empty, which no expected table equals.
    return {};
}

// The reference luminance table scaled to a quality, as the reference encoder scales it
// for baseline files.
std::vector<int> expectedLuminanceTable(int quality) {
    // The standard's luminance table in row order. A JPEG stores its tables in zigzag order, which
    // is why the tests compare the two tables sorted.
    static constexpr std::array<int, 64> kBase = {
        16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
        14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
        18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
        49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // The cases give quality 1..100. Below 50 the scale is 5000 / quality, otherwise 200 − 2 ×
    // quality. At 98 the scale is 4, so 16 becomes (64 + 50) / 100 = 1; at 50 the scale of 100
    // leaves the table unchanged; at 100 the scale of 0 makes every value 0, clamped to 1; at 1
    // the scale of 5000 turns 16 into 800, clamped to 255.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::vector<int> table;
    // Adding 50 rounds to the nearest value before the division by 100, and the clamp keeps each
    // value in the baseline range of 1..255.
    for (int v : kBase) table.push_back(std::clamp((v * scale + 50) / 100, 1, 255));
    return table;
}

// Sorting both tables compares them as collections of values, whatever order the file keeps.
std::vector<int> sorted(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    return values;
}

class FileMenuExport : public testsupport::ProgramFolderTest {
protected:
    // A record put into the catalogue before the start: its name, its extent and the bytes stored.
    struct Row {
        std::string name, extent;
        Bytes bytes;
    };

    // A new empty catalogue filled with the given records in order, so position 1 is the first of
    // them.
    Form1& start(const std::vector<Row>& records) {
        makeCatalogueWithRows(0);
        for (const Row& r : records) addPicture(r.name, r.extent, r.bytes);
        EXPECT_FALSE(runMain());
        return ui::forms<Form1>();
    }

    // Where the user saves, outside the program folder.
    std::string userFile(const std::string& name) {
        // Only the folder is made; the file is left for the save to write.
        std::filesystem::create_directories(folder.file("user"));
        return folder.file("user/" + name);
    }

    // The path that the next save dialog returns as the user's choice.
    void choose(const std::string& path) { services.queueSaveResult(RecordingServices::chosen(QString::fromStdString(path))); }

    Bytes jpegOf(const QImage& image, int quality) {
        // Encodes through the program's own bitmap-to-JPEG converter at the given quality, so the
        // JPEG is one the program itself writes. Both files are overwritten on each call.
        const std::string bmp = folder.file("source.bmp"), jpg = folder.file("source.jpg");
        sys::writeFile(bmp, bmpOf(image));
        picconvert::SaveBmpToJpeg(bmp, jpg, quality);
        return sys::readFile(jpg);
    }

    static std::string icon() { return std::string(testsupport::corporaFolder()) + "/ico/valid/hopper.ico"; }

    // Sorted names of everything in user/. The checks thus see any partial file left behind, in
    // the same order on any file system.
    std::vector<std::string> userFolderEntries() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file("user")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileMenuExport, SaveToFileWritesTheStoredBytesUnderTheRecordsName) {
    // The bytes include CR LF, a zero and 0xFF, so any text or byte translation on the way out
    // would show.
    const Bytes text = {'n', 'o', 't', 'e', 's', '\r', '\n', 0, 0xFF};
    const Bytes jpeg = jpegOf(pattern(), 75);
    // The apostrophe and the space in the name must reach the proposed file name unchanged.
    Form1& form = start({{"Harbour's view", "JPG", jpeg}, {"notes", "TXT", text}});
    const struct { int position; std::string proposed; const Bytes* bytes; } cases[] = {
        {1, "Harbour's view.jpg", &jpeg},
        {2, "notes.txt", &text},  // shows the logo: the stored bytes still go out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed);
        // Positions count from 1.
        form.Adodc3.recordset().setAbsolutePosition(c.position);
        const std::string path = userFile(c.proposed);
        choose(path);
        services.queueMsgBoxReply(runtime::vbNo);
        form.Label7_Click(1);

        const auto& dialog = services.dialogs.back();
        EXPECT_EQ(dialog.kind, RecordingServices::DialogKind::Save);
        EXPECT_EQ(dialog.request.fileName, QString::fromStdString(c.proposed));
        EXPECT_EQ(dialog.request.flags, 4);
        EXPECT_EQ(dialog.request.filter, "");
        EXPECT_EQ(dialog.request.title, "");
        EXPECT_EQ(dialog.request.initialFolder, "");
        // The file holds exactly the stored bytes, for the JPEG and the text alike.
        EXPECT_EQ(sys::readFile(path), *c.bytes);
        ASSERT_FALSE(services.msgBoxes.empty());
        EXPECT_EQ(services.msgBoxes.back().prompt,
                  "Saved to: " + QString::fromStdString(path) + "\r\n\r\nWould you like to View?");
        EXPECT_EQ(services.msgBoxes.back().style, kYesNoInformation);
    }
    EXPECT_TRUE(services.shellOpens.empty()) << "No views nothing";

    // Yes hands the new file to its registered program.
    const std::string again = userFile("again.txt");
    choose(again);
    form.Label7_Click(1);
    EXPECT_EQ(services.shellOpens, std::vector<QString>{QString::fromStdString(again)});
}

TEST_F(FileMenuExport, BitmapRecordsAndTheTickedBoxWriteTheShownPicture) {
    const QImage source = pattern();
    Form1& form = start({{"tiles", "BMP", bmpOf(source)}, {"photo", "JPG", jpegOf(source, 90)}});
    const struct { int position; int ticked; std::string proposed; } cases[] = {
        {1, 0, "tiles.bmp"},  // a bitmap record, ticked or not
        {2, 1, "photo.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed);
        form.Adodc3.recordset().setAbsolutePosition(c.position);
        // Ticked, the box makes the JPEG record go out as a bitmap; the bitmap record is checked
        // with the box clear.
        form.CheckBMP->setValue(c.ticked);
        const std::string path = userFile(c.proposed);
        choose(path);
        services.queueMsgBoxReply(runtime::vbNo);
        form.Label7_Click(1);
        EXPECT_EQ(services.dialogs.back().request.fileName, QString::fromStdString(c.proposed));
        // The picture as shown, in a bitmap file of the platform's own writing.
        const Bytes written = sys::readFile(path);
        ASSERT_GT(written.size(), 2u);
        // "BM" begins every bitmap file.
        EXPECT_EQ(written[0], 'B');
        EXPECT_EQ(written[1], 'M');
        const QImage shown = ui::ImageFromPicture(form.PictureCatalogue->Picture());
        // The written file, loaded back, must match the shown picture pixel for pixel.
        EXPECT_EQ(rgbOf(ui::ImageFromPicture(picture::LoadPictureFromBytes(written))), rgbOf(shown));
    }
    // The bitmap record's file is the picture itself, pixel for pixel.
    EXPECT_EQ(rgbOf(QImage(QString::fromStdString(userFile("tiles.bmp")))), rgbOf(source));
}

TEST_F(FileMenuExport, RefusalsShowNothing) {
    enum Case { emptyCatalogue, logoWithBoxTicked, cancelled };
    for (Case c : {emptyCatalogue, logoWithBoxTicked, cancelled}) {
        SCOPED_TRACE(c);
        // restartProgram, so each case starts with a fresh program and catalogue.
        restartProgram();
        Form1& form = c == emptyCatalogue     ? start({})
                      : c == logoWithBoxTicked ? start({{"notes", "TXT", {1, 2, 3}}})
                                               : start({{"tiles", "BMP", bmpOf(pattern())}});
        // The TXT record's bytes are no picture, so it shows the logo. With the box ticked,
        // neither item opens a dialog.
        if (c == logoWithBoxTicked) form.CheckBMP->setValue(1);
        // Item 1 saves to a file and item 5 saves as a JPEG. No dialog answer is queued, so any
        // dialog that opens is cancelled.
        form.Label7_Click(1);
        form.Label7_Click(5);
        // Only the cancelled case reaches a dialog, once for each item.
        EXPECT_EQ(services.dialogs.size(), c == cancelled ? 2u : 0u);
        EXPECT_TRUE(services.msgBoxes.empty());
        EXPECT_EQ(services.beeps, 0);
        EXPECT_TRUE(services.shellOpens.empty());
        // A cancelled JPEG save has already written its bitmap, and leaves it.
        EXPECT_EQ(std::filesystem::exists(temporary("TmpFile.bmp")), c == cancelled);
    }
}

TEST_F(FileMenuExport, IconsAndCursorsCanOnlyBeSavedToDisk) {
    const std::string cursor = std::string(testsupport::corporaFolder()) + "/ico/valid/deerstalker.cur";
    const struct { const char* name; const char* extent; std::string source; } records[] = {
        {"hopper", "ICO", icon()},
        {"deerstalker", "CUR", cursor},
    };
    for (const auto& r : records) {
        restartProgram();
        Form1& form = start({{r.name, r.extent, sys::readFile(r.source)}});
        const picture::Picture shown = form.PictureCatalogue->Picture();
        // Both sources decode as icons, not bitmaps.
        ASSERT_EQ(shown.Type(), picture::kPicTypeIcon);
        for (int ticked : {0, 1}) {
            SCOPED_TRACE(std::string(r.extent) + (ticked ? " as bitmap" : " as stored"));
            services.reset();
            form.CheckBMP->setValue(ticked);
            const std::string path = userFile(std::string(r.name) + (ticked ? ".bmp" : ".stored"));
            choose(path);
            // Yes to the view question; for these formats it brings the "only to disk" box instead
            // of an open.
            services.queueMsgBoxReply(runtime::vbYes);
            form.Label7_Click(1);
            // The save prompt, then the refusal to view.
            ASSERT_EQ(services.msgBoxes.size(), 2u);
            EXPECT_EQ(services.msgBoxes[1].prompt, "This Picture Format can Only be Saved to Disk.");
            EXPECT_EQ(services.msgBoxes[1].style, runtime::vbOKOnly);
            EXPECT_TRUE(services.shellOpens.empty());
            const Bytes written = sys::readFile(path);
            if (!ticked) {
                EXPECT_EQ(written, sys::readFile(r.source)) << "the stored bytes, unchanged";
                continue;
            }
            // A real bitmap file of the shown picture, drawn over black where it is transparent.
            ASSERT_GT(written.size(), 54u);
            EXPECT_EQ(written[0], 'B');
            EXPECT_EQ(written[1], 'M');
            const picture::Picture read = picture::LoadPictureFromBytes(written);
            EXPECT_EQ(read.Type(), picture::kPicTypeBitmap);
            EXPECT_EQ(read.pixelSize().cx, shown.pixelSize().cx);
            EXPECT_EQ(read.pixelSize().cy, shown.pixelSize().cy);
            // The file is compared with picture::asBitmap of the shown icon, which is the drawing
            // over black.
            EXPECT_EQ(rgbOf(ui::ImageFromPicture(read)), rgbOf(ui::ImageFromPicture(picture::asBitmap(shown))));
        }
    }
}

TEST_F(FileMenuExport, SavesReplaceAnExistingFileWholeOrNotAtAll) {
    // 5000 bytes, five times the 1000 at which writes start failing below.
    const Bytes stored(5000, 0x5A);
    Form1& form = start({{"block", "BIN", stored}});
    const std::string path = userFile("block.bin");
    const Bytes previous = {'o', 'l', 'd'};
    sys::writeFile(path, previous);

    // A disk that fills up mid-write: the old file stays, no partial file appears.
    sys::testing::failWritesBeyond(1000);
    choose(path);
    form.Label7_Click(1);
    sys::testing::failWritesBeyond(-1);
    ASSERT_EQ(services.msgBoxes.size(), 1u);
    EXPECT_TRUE(services.msgBoxes[0].prompt.startsWith("Error#5: Disk full")) << services.msgBoxes[0].prompt.toStdString();
    EXPECT_EQ(sys::readFile(path), previous);
    // Only block.bin is in user/: the failed save's partial file is gone.
    EXPECT_EQ(userFolderEntries(), std::vector<std::string>{"block.bin"});

    // Without a question, the whole new content.
    choose(path);
    services.queueMsgBoxReply(runtime::vbNo);
    form.Label7_Click(1);
    EXPECT_EQ(sys::readFile(path), stored);
    // The disk-full box and this save's prompt.
    EXPECT_EQ(services.msgBoxes.size(), 2u);
}

TEST_F(FileMenuExport, NamesGetTheDefaultExtensionAndStayInTheChosenFolder) {
    Form1& form = start({{"../outside/sunset", "BIN", {7, 8, 9}}, {"tiles", "BMP", bmpOf(pattern())}});
    // A name that looks like a path is proposed as a plain name.
    services.queueMsgBoxReply(runtime::vbNo);
    choose(userFile("typed"));
    form.Label7_Click(1);
    // Each slash in the proposed name becomes an underscore and the lower-cased extent is
    // appended: "../outside/sunset" with BIN gives ".._outside_sunset.bin".
    EXPECT_EQ(services.dialogs.back().request.fileName, ".._outside_sunset.bin");
    // The chosen "typed" has no extension, so ".bin" is added to it.
    EXPECT_EQ(sys::readFile(userFile("typed.bin")), (Bytes{7, 8, 9}));

    form.Adodc3.recordset().setAbsolutePosition(2);
    services.queueMsgBoxReply(runtime::vbNo);
    choose(userFile("plain"));
    form.Label7_Click(5);
    // The JPEG item proposes the record's name with .jpg, whatever its extent.
    EXPECT_EQ(services.dialogs.back().request.fileName, "tiles.jpg");
    EXPECT_TRUE(std::filesystem::exists(userFile("plain.jpg")));
    // Both files are in user/, and nothing was written outside it.
    EXPECT_EQ(userFolderEntries(), (std::vector<std::string>{"plain.jpg", "typed.bin"}));
}

TEST_F(FileMenuExport, TheCatalogueItselfIsNeverOverwritten) {
    Form1& form = start({{"tiles", "BMP", bmpOf(pattern())}});
    const Bytes before = sys::readFile(catalogue());
    for (int item : {1, 5}) {
        // The catalogue's own path is chosen, for item 1 and then for item 5.
        choose(catalogue());
        form.Label7_Click(item);
    }
    // One box for each item; the first is the access error.
    ASSERT_EQ(services.msgBoxes.size(), 2u);
    EXPECT_EQ(services.msgBoxes[0].prompt, "Error#5: Path/File access error");
    EXPECT_EQ(sys::readFile(catalogue()), before);
    EXPECT_EQ(pictureRows(catalogue()), 1);
}

TEST_F(FileMenuExport, SaveToJpgWritesAtTheSlidersQuality) {
    const QImage source = pattern();
    Form1& form = start({{"Harbour's view", "BMP", bmpOf(source)}});
    // The expected values fit quality = (left − 1798) / 5, truncated: (2292 − 1798) / 5 = 98.8
    // gives 98, and (2048 − 1798) / 5 gives 50.
    const struct { double thumbLeft; int quality; } cases[] = {
        {2292, 98},  // the design position
        {1798, 1},   // the left end gives 0, raised to 1
        {2298, 100}, // the right end
        {2048, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        // Sets the thumb's position directly, without a drag.
        form.CommandJPGSlider->setLeft(c.thumbLeft);
        const std::string path = userFile("q" + std::to_string(c.quality) + ".jpg");
        choose(path);
        services.queueMsgBoxReply(runtime::vbNo);
        form.Label7_Click(5);
        EXPECT_EQ(services.dialogs.back().request.fileName, "Harbour's view.jpg");
        EXPECT_EQ(services.dialogs.back().request.flags, 4);
        const Bytes jpeg = sys::readFile(path);
        // The luminance table's values are what show the quality the file was written at.
        EXPECT_EQ(sorted(luminanceTable(jpeg)), sorted(expectedLuminanceTable(c.quality)));
        const QImage decoded = ui::ImageFromPicture(picture::LoadPictureFromBytes(jpeg));
        EXPECT_EQ(decoded.size(), source.size());
        ASSERT_FALSE(services.msgBoxes.empty());
        // The size is the byte count divided by 1000 as integers: 2,345 bytes would read "2 K".
        EXPECT_EQ(services.msgBoxes.back().prompt, QString("Picture Saved to: %1\r\n\r\nFile Size=%2 K\r\n"
                                                           "Would you like to View/Edit the Picture?")
                                                       .arg(QString::fromStdString(path))
                                                       .arg(jpeg.size() / 1000));
        EXPECT_EQ(services.msgBoxes.back().style, kYesNoInformation);
    }
    EXPECT_TRUE(services.shellOpens.empty());
    // No reply is queued for this save, and the assert shows the file handed to the shell.
    const std::string viewed = userFile("viewed.jpg");
    choose(viewed);
    form.Label7_Click(5);
    EXPECT_EQ(services.shellOpens, std::vector<QString>{QString::fromStdString(viewed)});
}

TEST_F(FileMenuExport, AViewThatNothingOpensSaysWhatCouldNotBeOpened) {
    Form1& form = start({{"Harbour's view", "BMP", bmpOf(pattern())}});
    services.shellOpenResult = 31;  // no program for the type
    const struct { int item; const char* file; } items[] = {{1, "plain.bmp"}, {5, "small.jpg"}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.item);
        // Cleared for each item, so index 1 is this item's second box.
        services.msgBoxes.clear();
        const std::string path = userFile(item.file);
        choose(path);
        services.queueMsgBoxReply(runtime::vbYes);
        // Yes to the view question; the open then fails with the result set above.
        form.Label7_Click(item.item);
        ASSERT_EQ(services.msgBoxes.size(), 2u);
        EXPECT_EQ(services.msgBoxes[1].prompt, "Cannot open \"" + QString::fromStdString(path) +
                                                   "\": no program on this computer is set up to open it.");
        EXPECT_TRUE(std::filesystem::exists(path)) << "the saved file stays";
    }
    // The catalogue still holds its one record.
    EXPECT_EQ(form.Adodc3.recordset().recordCount(), 1);
}

TEST_F(FileMenuExport, SaveToJpgRefusesCompressedFormatsAndTakesJpegs) {
    std::vector<Row> records;
    // Each record is named after its extent and holds one byte that is no picture.
    for (const char* extent : {"WMF", "GIF", "ICO", "RLE", "CUR", "EMF"}) records.push_back({extent, extent, {1}});
    records.push_back({"photo", "JPG", jpegOf(pattern(), 60)});
    Form1& form = start(records);
    // These records' bytes are no pictures, so they show the logo, which the dispatch
    // refuses first; a picture put in the box lets the item's own test decide.
    for (int position = 1; position <= 6; ++position) {
        form.Adodc3.recordset().setAbsolutePosition(position);
        form.PictureCatalogue->setPicture(ui::PictureFromImage(pattern()));
        form.Label7_Click(5);
    }
    // Six refusals, one for each of WMF, GIF, ICO, RLE, CUR and EMF, all with the same prompt and
    // style.
    ASSERT_EQ(services.msgBoxes.size(), 6u);
    for (const auto& box : services.msgBoxes) {
        EXPECT_EQ(box.prompt, "File Format is in Compressed Mode and need Not be Compressed.");
        EXPECT_EQ(box.style, runtime::vbOKOnly);
    }

    // A JPEG record goes out again at the slider's quality.
    form.Adodc3.recordset().setAbsolutePosition(7);
    const std::string path = userFile("photo.jpg");
    choose(path);
    services.queueMsgBoxReply(runtime::vbNo);
    form.Label7_Click(5);
    // The slider is still at its design position, 2292, so the file is written at quality 98.
    EXPECT_EQ(sorted(luminanceTable(sys::readFile(path))), sorted(expectedLuminanceTable(98)));
}

TEST_F(FileMenuExport, CopyToClipboardReplacesItsContentSilently) {
    const QImage source = pattern();
    Form1& form = start({{"tiles", "BMP", bmpOf(source)}});
    // Text is put on the clipboard first, so the copy is seen to replace it.
    services.setClipboardText("earlier text");
    form.Label7_Click(4);
    EXPECT_FALSE(services.clipboardHasText());
    EXPECT_EQ(rgbOf(services.clipboardImage()), rgbOf(source));
    EXPECT_TRUE(services.msgBoxes.empty());

    // With an empty catalogue the item has no test of its own: whatever picture the box
    // holds, unless it is the logo object itself, goes to the clipboard.
    restartProgram();
    Form1& empty = start({});
    // The round trip through QImage gives a new picture object with the logo's pixels.
    const picture::Picture aboutLogo = ui::PictureFromImage(ui::ImageFromPicture(empty.PicLogo->Picture()));
    empty.PictureCatalogue->setPicture(aboutLogo);
    empty.Label7_Click(4);
    const QImage copied = services.clipboardImage();
    ASSERT_FALSE(copied.isNull());
    // The clipboard gets exactly the picture that was set.
    EXPECT_EQ(rgbOf(copied), rgbOf(ui::ImageFromPicture(aboutLogo)));
    EXPECT_TRUE(services.msgBoxes.empty());
}

TEST_F(FileMenuExport, CopyToClipboardWithAnEmptyPictureOnlyClearsIt) {
    Form1& form = start({{"tiles", "BMP", bmpOf(pattern())}});
    // A default-constructed picture, and NonePicture.
    const picture::Picture empties[] = {picture::Picture(), picture::NonePicture()};
    for (const picture::Picture& empty : empties) {
        // The trace label comes from the picture's truth value.
        SCOPED_TRACE(empty ? "a picture of no type" : "no picture");
        services.reset();
        services.setClipboardText("earlier text");
        form.PictureCatalogue->setPicture(empty);
        // Copying an empty box shows no message and leaves the clipboard with neither text nor an
        // image.
        form.Label7_Click(4);
        EXPECT_TRUE(services.msgBoxes.empty()) << services.msgBoxes.front().prompt.toStdString();
        EXPECT_FALSE(services.clipboardHasText());
        EXPECT_TRUE(services.clipboardImage().isNull());
    }
}

TEST_F(FileMenuExport, TheSliderFollowsALeftButtonDragWithinItsTrack) {
    Form1& form = start({});
    // Menu item 0 opens the panel that holds the slider. The number box is hidden and reads "100"
    // until a drag starts.
    form.LabelMenu_Click(0);
    ui::CommandButton& thumb = *form.CommandJPGSlider;
    EXPECT_FALSE(form.TextPGQuaL->Visible());
    EXPECT_EQ(form.TextPGQuaL->Text(), "100");

    // A left press at x 40 shows the number for the current position, 2292, as 98, and keeps 40 as
    // the grab point.
    form.CommandJPGSlider_MouseDown(1, 0, 40, 100);
    EXPECT_TRUE(form.TextPGQuaL->Visible());
    EXPECT_EQ(form.TextPGQuaL->Text(), "98");
    EXPECT_FLOAT_EQ(form.SliderGrabX, 40);

    // Each move shifts the thumb by x − 40, the grab point. x 30 gives 2292 − 10 = 2282, and (2282
    // − 1798) / 5 = 96.8 shows as 96. After the clamp at 2298, x 0 gives 2258, which shows 92.
    const struct { int button; double x; double left; const char* text; } moves[] = {
        {1, 30, 2282, "96"},   // 10 twips left
        {1, -1, 2282, "96"},   // the pointer left the thumb
        {1, 101, 2282, "96"},
        {0, 0, 2282, "96"},    // no button
        {2, 0, 2282, "96"},    // the right button
        {1, 100, 2298, "96"},  // past the right end: clamped, the number keeps its value
        {1, 0, 2258, "92"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.x);
        form.CommandJPGSlider_MouseMove(m.button, 0, m.x, 100);
        EXPECT_DOUBLE_EQ(thumb.Left(), m.left);
        // Only the left position changes; the top stays at 612 whatever y is.
        EXPECT_DOUBLE_EQ(thumb.Top(), 612);
        EXPECT_EQ(form.TextPGQuaL->Text(), m.text);
    }
    // Each move with x 0 takes 40 off: 2258 − 11 × 40 = 1818 shows 4, and the next step would pass
    // 1798, so the thumb stops there.
    for (int i = 0; i < 20; ++i) form.CommandJPGSlider_MouseMove(1, 0, 0, 100);
    EXPECT_DOUBLE_EQ(thumb.Left(), 1798) << "the centre stops on the track's left end";
    EXPECT_EQ(form.TextPGQuaL->Text(), "4") << "the last value before the clamp";

    // Releasing the button hides the number box.
    form.CommandJPGSlider_MouseUp(1, 0, 0, 100);
    EXPECT_FALSE(form.TextPGQuaL->Visible());
    EXPECT_TRUE(form.PictureMenu[0]->Visible()) << "the panel stays open";
    // A new press at 1798 reads 0, the quality that the JPEG save raises to 1.
    form.CommandJPGSlider_MouseDown(1, 0, 50, 100);
    EXPECT_EQ(form.TextPGQuaL->Text(), "0");

    // A new load starts at the design position again.
    Module1::QuitOnMainWindowUnload = false;  // a reload, not the program's end
    // A reload with QuitOnMainWindowUnload off keeps the program running, and the new window's
    // thumb is back at 2292.
    Module1::ReloadMainWindow();
    EXPECT_DOUBLE_EQ(ui::forms<Form1>().CommandJPGSlider->Left(), 2292);
}

}  // namespace
