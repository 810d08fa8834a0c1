// Adding records: chosen files stored unchanged, clipboard pictures as bitmaps or JPEGs,
// the refusals, the tool bar's dispatch, and the pane after every ending of an add, a
// paste or a folder import.

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <map>

#include <QBuffer>
#include <QImage>
#include <QTest>

#include "catalogue/main_window.h"
#include "catalogue/large_file_alert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/picture/picture.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "shell/module1.h"
#include "support/hourglass_watch.h"
#include "support/program_folder_test.h"
#include "support/file_permissions.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"
#include "support/test_environment.h"

namespace {

using ui::RecordingServices;

// Every add failure starts with these fixed words. The refusal and full-disk tests append, after
// the two CR LF pairs, a sentence that names the file or picture and its cause, so one constant
// serves them all.
const QString kAddFailed =
    "Error Encountered. Format may Not be Supported. Use Paste from Clipboard in the Tool Bar to Load "
    "Unsupported Format.\r\n\r\n";

// One catalogue row as read back. The Photo bytes are kept only as a CRC-32, which the tests
// compare with crcOf of the source bytes instead of holding both buffers.
struct StoredRow {
    std::string name, extent, date;
    int64_t size = 0;
    uLong crc = 0;
};

class AddingRecords : public testsupport::ProgramFolderTest {
protected:
    // Makes an empty catalogue only when none exists, so a test that built rows first keeps them;
    // the full-disk test makes two. A true result from runMain fails the test but still returns
    // the form.
    Form1& start() {
        if (!std::filesystem::exists(catalogue())) makeCatalogueWithRows(0);
        EXPECT_FALSE(runMain());
        return ui::forms<Form1>();
    }

    // Opens the catalogue file with its own connection, apart from the form's, and reads every row
    // of Pictures in the recordset's order. The tests take back() as the row the last add made.
    std::vector<StoredRow> rows() const {
        std::vector<StoredRow> out;
        db::Connection connection = db::Connection::openFile(catalogue(), "480517362904");
        db::Recordset rs;
        rs.open(connection.share(), "Select * from Pictures");
        for (; !rs.eof(); rs.moveNext()) {
            // Reads the whole Photo field as one chunk of its actual size, so an empty field gives
            // zero bytes and a CRC of 0.
            const db::Bytes bytes = rs.field("Photo").getChunk(rs.field("Photo").actualSize());
            out.push_back({rs.field("PhotoDescription").value().text(), rs.field("PhotoXtent").value().text(),
                           rs.field("Date").value().text(), static_cast<int64_t>(*rs.field("PhotoSize").value().number()),
                           crc32(0, bytes.data(), static_cast<uInt>(bytes.size()))});
        }
        return out;
    }

    // A file in a folder of its own, as the user would pick it.
    std::string userFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The file lands under user/, away from the program's own files. A name with a slash such
        // as "locked/photo.png" gets its own subfolder, hence create_directories on the parent.
        const std::string path = folder.file("user/" + name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        sys::writeFile(path, bytes);
        return path;
    }

    // Queues the path as the next open-dialog answer, then clicks tool bar button 0, the add that
    // opens that dialog. With nothing queued the dialog comes back cancelled, as the refusal
    // test's last step shows.
    void addFile(Form1& form, const std::string& path) {
        services.queueOpenResult(RecordingServices::chosen(QString::fromStdString(path)));
        form.Image1_Click(0);
    }

    // The same crc32 call that rows() uses, starting from 0, so equal bytes give equal values.
    static uLong crcOf(const std::vector<uint8_t>& bytes) {
        return crc32(0, bytes.data(), static_cast<uInt>(bytes.size()));
    }
};

TEST_F(AddingRecords, ChosenFilesAreStoredUnchangedWithTheirNameExtentSizeAndDate) {
    Form1& form = start();
    const std::string corpora = testsupport::corporaFolder();
    // The cases expect the name to be everything before the last dot, and the extent the name's
    // last three characters after it, upper-cased: "beach.2019.jpg" gives "beach.2019" and "JPG",
    // and "photo.jpeg" gives "photo" and "PEG". The bytes go in unchanged whatever they are, a
    // bitmap named .jpeg or a text file included.
    const struct { std::string file, storedAs, name, extent; } cases[] = {
        {corpora + "/photos/IMG0003.jpg", "beach.2019.jpg", "beach.2019", "JPG"},
        {corpora + "/pngsuite/png/basn2c08.png", "a.b.c.png", "a.b.c", "PNG"},
        {corpora + "/bmpsuite/g/pal8rle.bmp", "photo.jpeg", "photo", "PEG"},
        {corpora + "/ico/valid/hopper.ico", "hopper.ico", "hopper", "ICO"},
        {std::string(testsupport::fixturesFolder()) + "/catalogue/notes.txt", "notes.txt", "notes", "TXT"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = sys::readFile(c.file);
        addFile(form, userFile(c.storedAs, bytes));
        const auto stored = rows();
        ASSERT_FALSE(stored.empty());
        const StoredRow& last = stored.back();
        EXPECT_EQ(last.name, c.name);
        EXPECT_EQ(last.extent, c.extent);
        EXPECT_EQ(last.size, static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(last.crc, crcOf(bytes)) << c.storedAs;
        EXPECT_EQ(last.date, "2010-06-15");  // the recording services' fixed clock
        // The new row is the current record, shown.
        EXPECT_EQ(form.TextField[18]->Text(), QString::fromStdString(c.name));
        EXPECT_EQ(form.Text2->Text(), QString("%1 / %1").arg(stored.size()));
    }
    // None of the five adds raised a message box.
    EXPECT_TRUE(services.msgBoxes.empty());
    // front() is the first add's dialog; its filter string is checked only at its two ends.
    const auto& dialog = services.dialogs.front().request;
    EXPECT_TRUE(dialog.filter.startsWith("All Supported Files (*.*)|*.*|Bitmaps (*.bmp)|*.bmp|GIF files"));
    EXPECT_TRUE(dialog.filter.endsWith("|Icons (*.ico)|*.ico|Cursors (*.cur)|*.cur"));
}

// Every refusal names the file and says why, after the message's own words: what the
// user would put right (a name, a permission, an empty file) is never left to a guess.
TEST_F(AddingRecords, RefusalsStoreNothingAndNameTheFileAndTheCause) {
    Form1& form = start();
    // The one stored row, "first", is what every refusal below must leave current and untouched.
    addFile(form, userFile("first.png", {1, 2, 3}));
    ASSERT_EQ(rows().size(), 1u);

    // Mode 0 takes every permission from the file itself.
    const std::string unreadable = userFile("secret.png", {4, 5, 6});
    ::chmod(unreadable.c_str(), 0);
    // photo.png keeps its own permissions; the next line takes them from its folder instead, so
    // the read fails on the path.
    const std::string locked = userFile("locked/photo.png", {4, 5, 6});
    ::chmod(folder.file("user/locked").c_str(), 0);
    const std::string empty = userFile("empty.bmp", {});
    // Created and then removed, so the path is chosen after the file is gone.
    const std::string gone = userFile("gone.png", {7});
    std::filesystem::remove(gone);
    // Each case pairs a path with the whole prompt expected: the fixed message, then a sentence
    // naming the file by its file name alone and giving the cause. The empty and gone cases start
    // with the full path instead of kAddFailed.
    const struct { const char* why; std::string path; QString said; } cases[] = {
        {"the same name again", userFile("first.gif", {4, 5, 6}),
         "Cannot Load Duplicate Picture Names in the DataBase.\r\n\r\nThe file \"first.gif\" was not added: a "
         "picture named \"first\" is already in the catalogue."},
        {"no extension", userFile("noextension", {7}),
         kAddFailed + "The file \"noextension\" was not added: its name has no extension, such as .jpg."},
        {"a file the user may not read", unreadable,
         kAddFailed + "The file \"secret.png\" was not added: there is no permission to read the file."},
        {"a folder the user may not open", locked,
         kAddFailed + "The file \"photo.png\" was not added: there is no permission to read the file."},
        {"an empty file", empty,
         QString::fromStdString(empty) + " Empty or Not Found.\r\n\r\nThe file \"empty.bmp\" was not added: it is empty."},
        {"a file gone since it was chosen", gone,
         QString::fromStdString(gone) +
             " Empty or Not Found.\r\n\r\nThe file \"gone.png\" was not added: it is no longer there."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // reset clears what was recorded, so msgBoxes[0] below is this case's only box.
        services.reset();
        {
            // The permission bits count only while this object lives. When they cannot be applied
            // and the test runs as root, every file except the missing one would be read, so the
            // rest of the test is skipped.
            const testsupport::FilePermissionsApply asTheUser;
            if (!asTheUser.applied() && ::geteuid() == 0 && c.path != gone) GTEST_SKIP() << "root reads every file here";
            addFile(form, c.path);
        }
        ASSERT_EQ(services.msgBoxes.size(), 1u);
        EXPECT_EQ(services.msgBoxes[0].prompt.toStdString(), c.said.toStdString());
        // Only the duplicate-name prompt starts with "Cannot", and only it has the critical style;
        // the others have OK only.
        EXPECT_EQ(services.msgBoxes[0].style, c.said.startsWith("Cannot") ? runtime::vbCritical : runtime::vbOKOnly);
        EXPECT_EQ(rows().size(), 1u);
        // After any refusal the first record is still current, paste mode is off, binding is on
        // and the catalogue pane is shown.
        EXPECT_EQ(form.TextField[18]->Text(), "first");
        EXPECT_FALSE(form.PasteFromClipboardMode);
        EXPECT_TRUE(form.PictureBindingEnabled);
        EXPECT_TRUE(form.ImageCatalogue->Visible());
    }

    // Cancel in the dialog: nothing at all.
    services.reset();
    // Nothing is queued, so the dialog comes back cancelled and no box appears.
    form.Image1_Click(0);
    EXPECT_TRUE(services.msgBoxes.empty());
    ::chmod(folder.file("user/locked").c_str(), 0700);
}

TEST_F(AddingRecords, AnAddWorksUnderTheHourglassAndTellsItsFailureWithoutIt) {
    Form1& form = start();
    bool workingStateShown = false;  // the pane's progress text, nothing stored yet
    // The watch's callback runs during the add. The |= keeps the flag set once any call saw the
    // loading text on the label while the recordset still had no row, the state between the click
    // and the store.
    const testsupport::HourglassWatch watch([&] {
        workingStateShown |= form.LabelError->Visible() && form.LabelError->Caption() == "Loading Please Wait..." &&
                             form.Adodc3.recordset().recordCount() == 0;
    });
    addFile(form, userFile("first.png", {1, 2, 3}));
    EXPECT_TRUE(workingStateShown);
    // Once the add is done the pointer is back to the default.
    EXPECT_EQ(ui::Screen::MousePointer(), ui::vbDefault);

    addFile(form, userFile("first.gif", {4, 5, 6}));  // refused by the catalogue
    ASSERT_EQ(services.msgBoxes.size(), 1u);
    // This is the pointer recorded when the refusal's box appeared: the failure is told under the
    // default pointer, not the hourglass.
    EXPECT_EQ(services.msgBoxes[0].pointer, ui::vbDefault);
    EXPECT_EQ(ui::Screen::MousePointer(), ui::vbDefault);
    EXPECT_EQ(rows().size(), 1u);
}

// A disk without room: the file's bytes do not fit into the catalogue, the pasted picture
// not into its bitmap. Each add says so after the fixed message; the catalogue keeps what
// it held, and the window shows the record it showed, without a bitmap left behind.
TEST_F(AddingRecords, AFullDiskIsToldAsTheCause) {
    // A disk of 1 MiB (1 << 20 bytes) is set up at the program folder, so the catalogue and its
    // temporary files run out of room there. Where none can be mounted the test is skipped with
    // the reason.
    testsupport::SmallDisk disk(folder.path(), 1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no small disk to fill here (" << disk.why() << ")";
    // The two rows are made before start, which then keeps them; the disk still has room at this
    // point.
    makeCatalogueWithRows(2);
    Form1& form = start();
    // The source file lives outside the small disk, so writing it takes none of the room left.
    const testsupport::TempFolder elsewhere;
    const std::string photo = elsewhere.file("photo.jpg");
    // 600 << 10 is 614,400 bytes, far over the 65,536 left free below, so storing the file cannot
    // fit.
    sys::writeFile(photo, std::vector<uint8_t>(600 << 10, 0x42));
    disk.leaveFree(64 << 10);

    const struct { const char* add; std::function<void()> act; const char* said; } cases[] = {
        {"a chosen file", [&] { addFile(form, photo); }, "The file \"photo.jpg\" was not added: the disk is full."},
        {"a pasted picture",
         [&] {
             // With compression off the paste writes a bitmap: 200 × 200 pixels at 3 bytes each is
             // 54 + 200 × 600 = 120,054 bytes, again more than 64 KiB.
             form.CheckCompress->setValue(0);
             services.setClipboardImage(QImage(200, 200, QImage::Format_RGB32));
             services.queueInputBoxReply("pasted");
             form.Image1_Click(2);
         },
         "The picture \"pasted\" was not added: the disk is full."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.add);
        services.reset();
        c.act();
        ASSERT_EQ(services.msgBoxes.size(), 1u);
        EXPECT_EQ(services.msgBoxes[0].prompt.toStdString(), (kAddFailed + c.said).toStdString());
        EXPECT_EQ(rows().size(), 2u);
        // "picture 0" is the first of the rows made before start, and it is still current after
        // each failure.
        EXPECT_EQ(form.TextField[18]->Text(), "picture 0");
        EXPECT_FALSE(form.LabelError->Visible());
        EXPECT_FALSE(std::filesystem::exists(temporary("TmpPaste.bmp")));
    }
}

TEST_F(AddingRecords, ClipboardPictureBecomesABitmapOrAJpeg) {
    Form1& form = start();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 90));
    services.setClipboardImage(picture);

    // With compression off, the first paste is stored as a bitmap.
    form.CheckCompress->setValue(0);
    services.queueInputBoxReply("../outside/sunset");  // a name that looks like a path
    form.Image1_Click(2);
    // The reply is queued before the box is ticked; it is read only when the click opens the input
    // box.
    services.queueInputBoxReply("compressed");
    form.CheckCompress->setValue(1);
    form.Image1_Click(2);

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, "../outside/sunset") << "the record keeps the typed name";
    EXPECT_EQ(stored[0].extent, "BMP");
    // A 24-bit bitmap of 40 × 30 pixels: a 54-byte header plus rows of 120 bytes, already a
    // multiple of 4 and so unpadded, giving 54 + 3600 = 3654.
    EXPECT_EQ(stored[0].size, 54 + 40 * 3 * 30);
    EXPECT_EQ(stored[1].name, "compressed");
    EXPECT_EQ(stored[1].extent, "JPG");
    EXPECT_EQ(services.inputBoxes[0].prompt, "Enter Picture Name");
    EXPECT_EQ(services.inputBoxes[0].title, "Pasting Picture from Clipboard");

    // No file outside the program folder, no pasted bitmap left behind; the JPEG stays.
    EXPECT_FALSE(std::filesystem::exists(folder.file("../outside")));
    EXPECT_FALSE(std::filesystem::exists(temporary("TmpPaste.bmp")));
    // The compressed paste's JPEG stays as TmpFile.jpg, and its bytes are the ones stored, as the
    // CRC check below shows.
    EXPECT_TRUE(std::filesystem::exists(temporary("TmpFile.jpg")));
    const auto jpeg = sys::readFile(temporary("TmpFile.jpg"));
    EXPECT_EQ(stored[1].crc, crcOf(jpeg));
    const picture::Picture decoded = picture::LoadPictureFromBytes(jpeg);
    // The decoded JPEG keeps the 40-pixel width.
    EXPECT_EQ(decoded.pixelSize().cx, 40);
    EXPECT_FALSE(form.PasteFromClipboardMode);
}

TEST_F(AddingRecords, ClipboardWithoutPictureOrNameStoresNothing) {
    Form1& form = start();
    // Text alone is no picture: one box appears and nothing is stored.
    services.setClipboardText("only text");
    form.Image1_Click(2);
    ASSERT_EQ(services.msgBoxes.size(), 1u);
    EXPECT_EQ(services.msgBoxes[0].prompt, "There is No Valid Picture Data on the Clipboard");

    services.setClipboardImage(QImage(4, 4, QImage::Format_RGB32));
    form.Image1_Click(2);  // the input box answers "" (Cancel)
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(std::filesystem::exists(temporary("TmpPaste.bmp")));
    EXPECT_FALSE(form.PasteFromClipboardMode) << "the next Add Picture opens the dialog";
    // With paste mode off the add button opens the open dialog. It is the only dialog of this
    // test, so neither paste opened one.
    form.Image1_Click(0);
    EXPECT_EQ(services.dialogs.size(), 1u);
}

TEST_F(AddingRecords, LargeBitmapsAskFirstWhenCompressionIsOff) {
    Form1& form = start();
    // Compression off is the condition for the size question.
    form.CheckCompress->setValue(0);
    // 24-bit rows of 3000 bytes: 1000 rows make 3,000,054 bytes, 999 rows 2,997,054.
    for (int height : {999, 1000}) {
        services.setClipboardImage(QImage(1000, height, QImage::Format_RGB32));
        services.queueInputBoxReply(QString("tall %1").arg(height));
        services.queueMsgBoxReply(runtime::vbNo);
        form.Image1_Click(2);
    }
    ASSERT_EQ(services.msgBoxes.size(), 1u) << "only the larger one asks";
    EXPECT_EQ(services.msgBoxes[0].title, "Large File Alert");
    EXPECT_EQ(services.msgBoxes[0].style, runtime::vbYesNo + runtime::vbExclamation);
    // The size is the byte count over a million, with two decimals: 3,000,054 bytes gives 3.00.
    EXPECT_EQ(services.msgBoxes[0].prompt,
              "You are Loading a File Size 3.00 MB and Compression Option is OFF. It is recommended to Compress "
              "large Files to keep the System running efficiently. Do you want to Proceed?");
    const auto stored = rows();
    // The No for the 1000-row paste stores nothing, so only "tall 999" remains.
    ASSERT_EQ(stored.size(), 1u) << "No stores nothing";
    EXPECT_EQ(stored[0].name, "tall 999");
}

TEST(LargeFileAlert, AsksAboveThreeMillionBytes) {
    // The bound is strictly above three million: exactly 3,000,000 gives no text, while 3,000,001
    // does.
    EXPECT_FALSE(catalogue::LargeFileAlertText(3000000).has_value());
    const auto justOver = catalogue::LargeFileAlertText(3000001);
    ASSERT_TRUE(justOver.has_value());
    EXPECT_TRUE(justOver->startsWith("You are Loading a File Size 3.00 MB and"));
    // 3,145,728 bytes (3 × 1024 × 1024) is shown as 3.15, megabytes of a million bytes with two
    // decimals.
    EXPECT_TRUE(catalogue::LargeFileAlertText(3145728)->startsWith("You are Loading a File Size 3.15 MB"));
}

TEST_F(AddingRecords, ToolBarDispatch) {
    Form1& form = start();
    // Button 7 replaces the main window with the thumbnails window (thumbnails_window_test.cpp);
    // Help closes a pane that is open.
    const struct { int index; bool hidesBrowser; } buttons[] = {
        {0, true}, {1, false}, {3, true}, {4, false}, {5, true}, {6, true},
        {8, true}, {9, true}, {10, false}, {11, true}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.index);
        // Both are made visible before each click, so what the asserts see is that click's own
        // doing.
        form.WebBrowser1->setVisible(true);
        form.LabelError->setVisible(true);
        form.Image1_Click(b.index);
        EXPECT_FALSE(form.LabelError->Visible()) << "every click clears the label";
        EXPECT_EQ(form.WebBrowser1->Visible(), !b.hidesBrowser);
    }
    ASSERT_EQ(services.dialogs.size(), 1u) << "button 0 opened the dialog";

    // The find row toggles and keeps its text.
    EXPECT_TRUE(form.TextFind->Visible());
    form.TextFind->setText("cat");
    // Button 4 hides the find box, its Find Next image and the ID box together; a second click
    // shows them again with the text kept.
    form.Image1_Click(4);
    EXPECT_FALSE(form.TextFind->Visible());
    EXPECT_FALSE(form.ImageFindNext->Visible());
    EXPECT_FALSE(form.CheckFindID->Visible());
    form.Image1_Click(4);
    EXPECT_TRUE(form.TextFind->Visible());
    EXPECT_EQ(form.TextFind->Text(), "cat");
}

// The colour depends on the size, so bitmaps of different sizes also differ in their pixels. The
// sizes used here (width up to 50, height up to 24) keep 40 + width and 200 − height within
// 0..255. Qt encodes the image as a BMP in memory and its bytes are returned.
std::vector<uint8_t> bitmapOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40 + width, 90, 200 - height));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return std::vector<uint8_t>(data.begin(), data.end());
}

// The pane after the work that holds the move events off (an add of a file, a paste, a
// folder import): whichever way that work ends, the pane shows the current record's own
// picture with its own size, or the logo on an empty catalogue, and no progress text.
class PaneAfterAdding : public AddingRecords {
protected:
    // Every record a bitmap of a size of its own, so the pane's picture tells whose it is.
    const std::map<QString, QSize> sizes = {
        {"red", {10, 8}}, {"green", {20, 12}}, {"blue", {30, 16}}, {"yellow", {40, 20}}, {"white", {50, 24}}};
    // The logo's size, which the pane shows when the catalogue is empty.
    static constexpr QSize kLogo{80, 81};

    // A fresh run over red, green and blue (or an empty catalogue), at the last record:
    // the pane shows blue, which a refresh to the first record must not leave behind.
    Form1& startAtTheLast(bool records) {
        // restartProgram comes first, so each ending begins with a new program and a new
        // catalogue.
        restartProgram();
        makeCatalogueWithRows(0);
        if (records)
            for (const char* name : {"red", "green", "blue"}) addPicture(name, "BMP", bitmap(name));
        EXPECT_FALSE(runMain());
        Form1& form = ui::forms<Form1>();
        // Move button 4 goes to the last record, blue.
        if (records) form.ComdADOMove_Click(4);
        return form;
    }

    std::vector<uint8_t> bitmap(const QString& name) const {
        const QSize size = sizes.at(name);
        return bitmapOf(size.width(), size.height());
    }

    void importFolder(Form1& form, const std::map<std::string, std::vector<uint8_t>>& files) {
        // The import folder is emptied and refilled each time, so files from an earlier ending are
        // not imported again.
        const std::string path = folder.file("import");
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        for (const auto& [file, bytes] : files) sys::writeFile(path + "/" + file, bytes);
        // Button 1 shows the folder pane. Then come the typed path, the OK queued for the box the
        // import raises, and Go.
        form.Image1_Click(1);
        form.TextFilePicsPath->setText(QString::fromStdString(path));
        services.queueMsgBoxReply(runtime::vbOK);
        form.ImageGoAddFolder_Click();
    }

    void paste(Form1& form, const QImage& picture, const QString& name) {
        services.setClipboardImage(picture);
        services.queueInputBoxReply(name);
        form.Image1_Click(2);
    }
};

TEST_F(PaneAfterAdding, EveryEndingShowsTheCurrentRecordsOwnPicture) {
    const QImage clipboardPicture(64, 48, QImage::Format_RGB32);
    // Afterwards a refused add or paste leaves the first record, red, current. An empty file or a
    // cancelled or declined paste keeps blue, a stored add shows the new yellow, and an import
    // shows red.
    const struct {
        const char* ending;
        bool records;
        const char* current;  // the record current afterwards; "" for the empty catalogue
        std::function<void(Form1&)> run;
    } endings[] = {
        {"an add refused as a duplicate name", true, "red",
         [&](Form1& f) { addFile(f, userFile("green.bmp", bitmapOf(5, 5))); }},
        {"an add of a file without an extension", true, "red",
         [&](Form1& f) { addFile(f, userFile("noextension", bitmapOf(5, 5))); }},
        {"an add of an empty file", true, "blue", [&](Form1& f) { addFile(f, userFile("empty.bmp", {})); }},
        {"an add that stores the file", true, "yellow",
         [&](Form1& f) { addFile(f, userFile("yellow.bmp", bitmap("yellow"))); }},
        {"a paste with no picture on the clipboard", true, "red",
         [&](Form1& f) {
             services.setClipboardText("only text");
             f.Image1_Click(2);
         }},
        {"a paste cancelled in the name box", true, "blue", [&](Form1& f) { paste(f, clipboardPicture, ""); }},
        {"a paste declined at the large file question", true, "blue",
         [&](Form1& f) {
             f.CheckCompress->setValue(0);
             services.queueMsgBoxReply(runtime::vbNo);
             // 1000 × 1001 pixels at 3 bytes each is 54 + 3,003,000 = 3,003,054 bytes, over three
             // million, so the question comes and the queued No stores nothing.
             paste(f, QImage(1000, 1001, QImage::Format_RGB32), "large");
         }},
        {"a paste refused as a duplicate name", true, "red",
         [&](Form1& f) {
             // Compression off, so the refusal comes from the name alone.
             f.CheckCompress->setValue(0);
             paste(f, clipboardPicture, "green");
         }},
        {"a folder import", true, "red",
         [&](Form1& f) { importFolder(f, {{"yellow.bmp", bitmap("yellow")}, {"white.bmp", bitmap("white")}}); }},
        {"a folder import that adds nothing", true, "red",
         [&](Form1& f) { importFolder(f, {{"green.bmp", bitmap("green")}}); }},
        {"a paste cancelled over an empty catalogue", false, "", [&](Form1& f) { paste(f, clipboardPicture, ""); }},
        {"a folder import that adds nothing to an empty catalogue", false, "",
         [&](Form1& f) { importFolder(f, {{"noextension", bitmap("red")}}); }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.ending);
        Form1& form = startAtTheLast(e.records);
        e.run(form);

        EXPECT_TRUE(form.PictureBindingEnabled);
        EXPECT_FALSE(form.LabelError->Visible()) << form.LabelError->Caption().toStdString();
        EXPECT_TRUE(form.ImageCatalogue->Visible());
        const picture::Picture shown = form.PictureCatalogue->Picture();
        EXPECT_TRUE(shown);
        // The pane's image must be the very picture the box holds, so it cannot still show the
        // earlier blue.
        EXPECT_TRUE(form.ImageCatalogue->Picture() == shown) << "the pane fits the picture the box holds";
        const QString current = QString::fromUtf8(e.current);
        // An empty name means the empty catalogue, with the logo's 80 × 81.
        const QSize expected = current.isEmpty() ? kLogo : sizes.at(current);
        EXPECT_EQ(form.TextField[18]->Text(), current);
        EXPECT_EQ(shown.pixelSize().cx, expected.width());
        EXPECT_EQ(shown.pixelSize().cy, expected.height());
        if (!current.isEmpty()) {
            EXPECT_TRUE(form.LabelWH->Visible());
            // The caption is width and height with a space at each end, " 10 x 8 " for red.
            EXPECT_EQ(form.LabelWH->Caption().toStdString(),
                      QString(" %1 x %2 ").arg(expected.width()).arg(expected.height()).toStdString());
        }
    }
}

TEST_F(PaneAfterAdding, SaveToFileRightAfterARefusedAddWritesTheCurrentRecordsPicture) {
    Form1& form = startAtTheLast(true);
    addFile(form, userFile("green.bmp", bitmapOf(5, 5)));
    // The refusal moved the current record to red, while the pane had been showing blue.
    ASSERT_EQ(form.TextField[18]->Text(), "red");

    const std::string saved = folder.file("user/saved.bmp");
    services.queueSaveResult(RecordingServices::chosen(QString::fromStdString(saved)));
    services.queueMsgBoxReply(runtime::vbNo);  // "Would you like to View?"
    form.Label7_Click(1);
    ASSERT_TRUE(sys::fileExists(saved));
    const picture::Picture written = picture::LoadPicture(saved);
    EXPECT_EQ(written.pixelSize().cx, 10) << "red's picture, not blue's that the pane showed before";
    EXPECT_EQ(written.pixelSize().cy, 8);
}

// A session as a new user has it: a duplicate added, a paste cancelled, a folder
// imported, a note typed into the multi-line box, the window closed; then the program
// killed with its temporary files left behind and started again.
TEST_F(PaneAfterAdding, AScriptedSessionKeepsThePaneTheNoteAndNoTemporaryFile) {
    Form1& form = startAtTheLast(true);
    const auto expectPaneShows = [&](const QString& name) {
        EXPECT_EQ(form.TextField[18]->Text(), name);
        const picture::Picture shown = form.PictureCatalogue->Picture();
        EXPECT_EQ(shown.pixelSize().cx, sizes.at(name).width());
        EXPECT_EQ(shown.pixelSize().cy, sizes.at(name).height());
        EXPECT_FALSE(form.LabelError->Visible()) << "no progress text stays on screen";
    };

    // The duplicate green is refused, which leaves red current.
    addFile(form, userFile("green.bmp", bitmapOf(5, 5)));
    expectPaneShows("red");
    // Moves to blue, the last record; the cancelled paste then keeps it.
    form.ComdADOMove_Click(4);
    paste(form, QImage(64, 48, QImage::Format_RGB32), "");
    expectPaneShows("blue");
    // The import of yellow ends on red, the first record.
    importFolder(form, {{"yellow.bmp", bitmap("yellow")}});
    expectPaneShows("red");
    // Move button 2 goes to the next record, green.
    form.ComdADOMove_Click(2);
    expectPaneShows("green");

    // TextField 15 is the notes box; the keys go to its editor widget, so the note is typed as a
    // user would type it.
    QWidget* notes = form.TextField[15]->editor();
    QTest::keyClicks(notes, "seen at the harbour");
    QTest::keyClick(notes, Qt::Key_Return);
    // "linee" followed by Backspace leaves "second line".
    QTest::keyClicks(notes, "second linee");
    QTest::keyClick(notes, Qt::Key_Backspace);
    // Closing the main window ends the program, and the read below shows the typed note was stored
    // by then.
    form.window()->close();
    ASSERT_TRUE(ui::programEnded());
    {
        db::Connection connection = db::Connection::openFile(catalogue(), "480517362904");
        db::Recordset rs;
        rs.open(connection.share(), "Select Notes from Pictures where PhotoDescription = 'green'");
        ASSERT_FALSE(rs.eof());
        // The Return key is stored as CR LF.
        EXPECT_EQ(rs.field("Notes").value().text(), "seen at the harbour\r\nsecond line");
    }

    // What a kill in the middle of showing, exporting and saving leaves behind.
    const std::vector<std::string> leftByAKill = {
        folder.file(".quillmere-temp.Kq81xZ.TmpFile.bmp"), folder.file(".quillmere-temp.Kq81xZ.TmpFile1.png"),
        folder.file(".quillmere-temp.Kq81xZ.TmpPic2.jpg"), folder.file(".quillmere-temp.Kq81xZ.TmpPaste.bmp"),
        folder.file("..quillmere-temp.Kq81xZ.TmpFile1.png.quillmere-partial.Ab12Cd"),
        folder.file(".Quillmere.mdb.quillmere-partial.Xy34Zw")};
    // Each leftover gets three bytes, so none of them is empty.
    for (const std::string& path : leftByAKill) sys::writeFile(path, std::vector<uint8_t>{1, 2, 3});
    // It starts with Tmp but carries no marker of the program, so it must survive the start.
    sys::writeFile(folder.file("TmpFiles.txt"), std::vector<uint8_t>{1});  // the user's own file
    restartProgram();
    EXPECT_FALSE(runMain());
    for (const std::string& path : leftByAKill) EXPECT_FALSE(sys::fileExists(path)) << path;
    EXPECT_TRUE(sys::fileExists(folder.file("TmpFiles.txt")));
    // Red, green, blue and the imported yellow: four rows outlast the kill and the restart.
    EXPECT_EQ(rows().size(), 4u);
}

}  // namespace
