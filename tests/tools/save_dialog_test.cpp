// The save dialog: the five file types into the catalogue (the main window shows the new
// row), the gallery folder, the refusals, and the name stamp.

#include <filesystem>
#include <functional>

#include <sqlcipher/sqlite3.h>

#include <QDateTime>
#include <QImage>

#include "catalogue/main_window.h"
#include "platform/db/connection.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "platform/ui/picture_conversion.h"
#include "platform/ui/screen.h"
#include "shell/module1.h"
#include "support/hourglass_watch.h"
#include "support/killed_write.h"
#include "support/program_folder_test.h"
#include "tools/save_dialog.h"

namespace {

QImage sample() {
    // Four flat colours: every lossless type keeps them exactly, GIF included.
    QImage image(32, 24, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(200, 30, 40), qRgb(20, 160, 60), qRgb(30, 40, 190), qRgb(240, 240, 20)};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) image.setPixel(x, y, colours[(x / 16) + 2 * (y / 12)]);
    return image;
}

// interiorOnly: away from the colour boundaries, where JPEG's chroma subsampling blurs.
int largestDifference(const QImage& a, const QImage& b, bool interiorOnly) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (interiorOnly && (std::abs(x - 16) < 4 || std::abs(y - 12) < 4)) continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

class SaveDialog : public testsupport::ProgramFolderTest {
protected:
    FormSaveAs& open(const QString& name = "Beach", const QString& extension = "png") {
        if (!std::filesystem::exists(catalogue())) {
            makeCatalogueWithRows(1);
            EXPECT_FALSE(runMain());
        }
        Module1::CurrentPhotoDescription = name;
        Module1::CurrentPhotoExtension = extension;
        FormSaveAs& dialog = ui::loaded<FormSaveAs>();
        dialog.PictureSave->setPicture(ui::PictureFromImage(sample()));
        return dialog;
    }
    static void choose(FormSaveAs& dialog, int type, int destination, const QString& name) {
        dialog.CheckFileExt_MouseDown(type, 1, 0, 0, 0);
        dialog.CheckFileExt[type]->setValue(1);
        dialog.OptionSave[destination]->setValue(true);
        dialog.TxtFileName->setText(name);
    }
};

TEST_F(SaveDialog, EachTypeBecomesANewRowThatTheMainWindowShows) {
    FormSaveAs& dialog = open();
    const struct { int type; const char* extent; const char* format; int tolerance; } cases[] = {
        {0, "BMP", "BMP", 0}, {1, "JPG", "JPG", 24}, {2, "GIF", "GIF", 0}, {3, "PNG", "PNG", 0}, {4, "TIF", "TIFF", 0}};
    Form1& main = ui::forms<Form1>();
    const testsupport::HourglassWatch watch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extent);
        const QString name = QString("saved as %1").arg(c.extent);
        choose(dialog, c.type, 0, name);
        dialog.LabelButtomMenu_Click(0);
        db::Recordset& rs = main.Adodc3.recordset();
        ASSERT_EQ(main.TextField[18]->Text(), name) << "the main window shows the new row";
        EXPECT_EQ(rs.field("PhotoXtent").value().text(), c.extent);
        const db::Bytes bytes = rs.field("Photo").getChunk(rs.field("Photo").actualSize());
        EXPECT_EQ(*rs.field("PhotoSize").value().number(), static_cast<double>(bytes.size()));
        const QImage decoded = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), c.format);
        ASSERT_FALSE(decoded.isNull());
        ASSERT_EQ(decoded.size(), QSize(32, 24));
        EXPECT_LE(largestDifference(decoded, sample(), c.tolerance > 0), c.tolerance);
    }
    EXPECT_TRUE(services.msgBoxes.empty());
    EXPECT_TRUE(sys::fileExists(temporary("TmpFile.bmp"))) << "the JPEG path leaves the bitmap beside it";
    EXPECT_GT(watch.busyPaints(), 0) << "the windows repaint under the hourglass while a save works";
    EXPECT_EQ(ui::Screen::MousePointer(), ui::vbDefault);
}

TEST_F(SaveDialog, TheGalleryGetsAFileAndAsksBeforeReplacingIt) {
    FormSaveAs& dialog = open();
    EXPECT_TRUE(sys::folderExists(folder.file("QuillmereGallery")));
    choose(dialog, 3, 1, "holiday");
    dialog.LabelButtomMenu_Click(0);
    const std::string target = folder.file("QuillmereGallery/holiday.png");
    ASSERT_TRUE(sys::fileExists(target));
    const auto first = sys::readFile(target);

    dialog.PictureSave->setPicture(ui::PictureFromImage(QImage(8, 8, QImage::Format_RGB32)));
    services.queueMsgBoxReply(runtime::vbNo);
    dialog.LabelButtomMenu_Click(0);
    ASSERT_EQ(services.msgBoxes.size(), 1u);
    EXPECT_EQ(services.msgBoxes[0].prompt, "File Exists Overwrite?");
    EXPECT_EQ(services.msgBoxes[0].style, runtime::vbYesNo);
    EXPECT_EQ(sys::readFile(target), first);

    // No picture to write: nothing is copied, the file of the earlier save is not taken
    // for this one, and the user is told.
    dialog.PictureSave->setPicture(picture::Picture());
    choose(dialog, 3, 1, "nothing");
    dialog.LabelButtomMenu_Click(0);
    EXPECT_FALSE(sys::fileExists(folder.file("QuillmereGallery/nothing.png")));
    ASSERT_EQ(services.msgBoxes.size(), 2u);
    EXPECT_EQ(services.msgBoxes[1].prompt.toStdString(),
              "The picture could not be saved as " + folder.file("QuillmereGallery/nothing.png") + ".");
}

// A copy into the gallery killed before its rename leaves the writer's hidden file there;
// the dialog, opening on the folder, removes it and keeps everything else, look-alikes too.
TEST_F(SaveDialog, OpeningOnTheGalleryRemovesWhatAKilledSaveLeft) {
    open().Unload();
    const std::string gallery = folder.file("QuillmereGallery");
    const std::string partial =
        testsupport::leaveKilledWrite(gallery + "/holiday.png", std::vector<uint8_t>(4096, 0x5a));
    ASSERT_FALSE(partial.empty()) << "the killed write left its hidden file";
    const char* const kept[] = {"holiday.jpg", ".hidden.png", "name.png.tmp", ".holiday.png.Ab12C", ".notes.txt.Ab12Cd"};
    for (const char* name : kept) sys::writeFile(gallery + "/" + name, std::vector<uint8_t>{1});

    FormSaveAs& dialog = open();
    EXPECT_FALSE(std::filesystem::exists(partial));
    for (const char* name : kept) EXPECT_TRUE(sys::fileExists(gallery + "/" + name)) << name;
    EXPECT_TRUE(services.msgBoxes.empty());

    // The picture the killed save was writing can be saved again.
    choose(dialog, 3, 1, "holiday");
    dialog.LabelButtomMenu_Click(0);
    EXPECT_TRUE(sys::fileExists(gallery + "/holiday.png"));
    EXPECT_TRUE(services.msgBoxes.empty());
}

TEST_F(SaveDialog, GalleryNamesAreRefusedOnlyWhenTheyCouldLeaveTheFolder) {
    FormSaveAs& dialog = open();
    const struct { const char* name; bool saved; } cases[] = {
        {"../escape", false}, {"a/b", false}, {"/tmp/x", false}, {".", false}, {"..", false},
        {"back\\slash", true}, {"dots...inside", true}, {"...", true}, {"..x", true}, {"x..", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.reset();
        choose(dialog, 3, 1, c.name);
        dialog.LabelButtomMenu_Click(0);
        const std::string file = folder.file("QuillmereGallery/") + c.name + ".png";
        EXPECT_EQ(sys::fileExists(file), c.saved);
        ASSERT_EQ(services.msgBoxes.size(), c.saved ? 0u : 1u);
        if (!c.saved) {
            EXPECT_EQ(services.msgBoxes[0].prompt,
                      "A picture name for the gallery cannot contain \"/\" nor be \".\" or \"..\".");
        }
    }
    EXPECT_FALSE(sys::fileExists(folder.file("escape.png")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("QuillmereGallery")), {}), 5);
}

// "Save to File" names the gallery folder with its full path, the folder the copy then
// lands in; a path too long for the label keeps its start and the folder's own name, and
// shows whole as the label's tip.
TEST_F(SaveDialog, TheGalleryFolderIsShownWithItsFullPath) {
    const std::string deep = folder.file("a program folder with a rather long name/and yet another level below it");
    std::filesystem::create_directories(deep);
    const struct { std::string programFolder; bool whole; } cases[] = {{folder.path(), true}, {deep, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programFolder);
        FormSaveAs& dialog = open();
        Module1::ProgramFolder = QString::fromStdString(c.programFolder);
        dialog.Unload();
        FormSaveAs& shown = open();
        const QString gallery = QString::fromStdString(c.programFolder + "/QuillmereGallery");
        EXPECT_EQ(shown.OptionSave[1]->Caption(), "Save to File");
        const ui::Label& label = *shown.LabelGalleryFolder;
        EXPECT_EQ(label.ToolTipText(), gallery);
        const QString caption = label.Caption();
        EXPECT_LE(label.fontMetrics().horizontalAdvance(caption), int(label.Width() / 15)) << "it fits";
        if (c.whole) {
            EXPECT_EQ(caption, gallery);
        } else {
            EXPECT_TRUE(caption.startsWith(QString::fromStdString(folder.path()).left(5))) << caption.toStdString();
            EXPECT_TRUE(caption.endsWith("/QuillmereGallery")) << caption.toStdString();
            EXPECT_TRUE(caption.contains(QChar(0x2026))) << caption.toStdString();
        }
        services.reset();
        choose(shown, 3, 1, "shown");
        shown.LabelButtomMenu_Click(0);
        EXPECT_TRUE(sys::fileExists(c.programFolder + "/QuillmereGallery/shown.png")) << "where the label said";
        EXPECT_TRUE(services.msgBoxes.empty());
        if (ui::isLoaded<FormSaveAs>()) ui::loaded<FormSaveAs>().Unload();
    }
}

// Each failure is told in one message that names what the user saved, never the
// temporary file it goes through, and why; nothing is stored or copied, the dialog says
// so, and the main window neither rebuilds its list nor moves.
TEST_F(SaveDialog, AFailedSaveSaysWhatFailedAndChangesNothing) {
    makeCatalogueWithRows(3);
    const std::string gallery = folder.file("QuillmereGallery");
    const struct {
        const char* failure;
        int type, destination;
        std::function<void()> arrange;
        QString name;
        QString message;
        std::string said;
    } cases[] = {
        {"full disk for a bitmap", 0, 1, [] { sys::testing::failWritesBeyond(10); }, "full",
         "The picture could not be saved as " + QString::fromStdString(gallery) + "/full.bmp: the disk is full.",
         ""},
        // The GDI+ writer answers only that it failed; the cause is still told.
        {"full disk for a TIFF", 4, 1, [] { sys::testing::failWritesBeyond(10); }, "full",
         "The picture could not be saved as " + QString::fromStdString(gallery) + "/full.tif: the disk is full.",
         ""},
        {"full disk for a catalogue row", 3, 0, [] { sys::testing::failWritesBeyond(10); }, "full",
         "The picture could not be saved to the catalogue as \"full\": the disk is full.", ""},
        {"a gallery name too long for the file system", 3, 1, [] {}, QString(300, 'n'),
         "The picture could not be saved as " + QString::fromStdString(gallery) + "/nnnn", "too long"},
        {"the catalogue refuses the row", 3, 0,
         [&] {
             db::Connection connection = db::Connection::openFile(catalogue(), "480517362904");
             sqlite3_exec(connection.handle(),
                          "CREATE TRIGGER refuse BEFORE INSERT ON Pictures BEGIN SELECT RAISE(ABORT, 'locked'); END",
                          nullptr, nullptr, nullptr);
         },
         "refused", "The picture could not be saved to the catalogue as \"refused\": ", "locked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        restartProgram();
        std::filesystem::remove_all(gallery);
        ASSERT_FALSE(runMain());
        FormSaveAs& dialog = open();
        Form1& main = ui::forms<Form1>();
        ASSERT_EQ(main.TextField[18]->Text(), "picture 0");
        c.arrange();
        choose(dialog, c.type, c.destination, c.name);

        dialog.LabelButtomMenu_Click(0);
        sys::testing::failWritesBeyond(-1);

        ASSERT_EQ(services.msgBoxes.size(), 1u);
        const QString said = services.msgBoxes[0].prompt;
        EXPECT_TRUE(said.startsWith(c.message)) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromStdString(c.said))) << said.toStdString();
        EXPECT_FALSE(said.contains("TmpFile")) << "no temporary file is named";
        EXPECT_EQ(dialog.LabelSaveResult->Caption(), "Nothing was saved.");
        EXPECT_EQ(dialog.MousePointer(), ui::vbDefault);
        EXPECT_EQ(services.msgBoxes[0].pointer, ui::vbDefault) << "the failure is told without the hourglass";
        EXPECT_EQ(ui::Screen::MousePointer(), ui::vbDefault);
        EXPECT_TRUE(ui::isLoaded<FormSaveAs>()) << "the dialog stays open for another try";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(gallery), {}), 0);
        EXPECT_EQ(main.Adodc3.recordset().recordCount(), 3);
        EXPECT_EQ(main.TextField[18]->Text(), "picture 0") << "the main window stays where it was";
        EXPECT_EQ(pictureRows(catalogue()), 3);
    }
}

// A folder or a link that stands at a name the saves went through, or at a name earlier
// versions used, stops no save: each save makes names of its own, and nothing that stood
// there is touched or followed.
TEST_F(SaveDialog, AFolderOrLinkAtATemporaryNameStopsNoSave) {
    FormSaveAs& dialog = open();
    const std::string victim = folder.file("victim.txt");
    const std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
    sys::writeFile(victim, mine);
    const struct {
        const char* what;
        std::function<void(const std::string&)> plant;
    } cases[] = {
        {"a folder", [](const std::string& at) { std::filesystem::create_directories(at + "/inside"); }},
        {"a link", [&](const std::string& at) { std::filesystem::create_symlink(victim, at); }},
    };
    const char* names[] = {"TmpFile.jpg", "TmpFile.bmp", "TmpFile.png"};
    int saves = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int type : {1, 3}) {
            choose(dialog, type, 0, QString("before %1").arg(++saves));
            dialog.LabelButtomMenu_Click(0);
            std::vector<std::string> planted;
            for (const char* name : names) {
                planted.push_back(folder.file(".quillmere-temp." + std::string(name)));
                if (const std::string used = temporary(name); !used.empty()) {
                    std::filesystem::remove(used);
                    planted.push_back(used);
                }
            }
            for (const std::string& at : planted)
                if (!std::filesystem::exists(std::filesystem::symlink_status(at))) c.plant(at);

            choose(dialog, type, 0, QString("after %1").arg(++saves));
            dialog.LabelButtomMenu_Click(0);
            EXPECT_TRUE(services.msgBoxes.empty()) << services.msgBoxes[0].prompt.toStdString();
            services.msgBoxes.clear();
            EXPECT_EQ(dialog.LabelSaveResult->Caption().left(5), "Saved");
            EXPECT_EQ(pictureRows(catalogue()), 1 + saves);
            for (const std::string& at : planted)
                EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(at))) << at;
            EXPECT_EQ(sys::readFile(victim), mine);
        }
    }
}

// The dialog stays open after a save, and says in itself what the last Save did: the
// file or the catalogue row, the ticked types it left out (one type is saved at a time,
// the highest ticked), or that nothing was saved; changing what is to be saved clears it.
TEST_F(SaveDialog, TheDialogSaysWhatTheLastSaveDid) {
    FormSaveAs& dialog = open();
    const ui::Label& line = *dialog.LabelSaveResult;
    const std::string gallery = folder.file("QuillmereGallery");
    EXPECT_EQ(line.Caption(), "");
    auto fits = [&] {
        for (const QString& part : line.Caption().split('\n'))
            if (line.fontMetrics().horizontalAdvance(part) > int(line.Width() / 15)) return false;
        return line.Caption().count('\n') * line.fontMetrics().lineSpacing() + line.fontMetrics().height() <=
               int(line.Height() / 15);
    };

    choose(dialog, 3, 1, "holiday");
    dialog.LabelButtomMenu_Click(0);
    EXPECT_EQ(line.Caption(), "Saved: holiday.png") << "the gallery folder is shown just above";
    EXPECT_EQ(line.ToolTipText().toStdString(), "Saved: " + gallery + "/holiday.png");
    EXPECT_TRUE(fits());

    dialog.TxtFileName->setText("holiday 2");
    EXPECT_EQ(line.Caption(), "") << "the line is about the last Save, not about what is typed now";

    // .png ticked, then .tif with the keyboard: the TIFF is saved, and the PNG is named as not.
    dialog.CheckFileExt[4]->setValue(1);
    dialog.LabelButtomMenu_Click(0);
    EXPECT_TRUE(sys::fileExists(gallery + "/holiday 2.tif"));
    EXPECT_FALSE(sys::fileExists(gallery + "/holiday 2.png"));
    EXPECT_TRUE(line.Caption().endsWith("\nNot saved: .png (one type is saved at a time)"))
        << line.Caption().toStdString();
    EXPECT_TRUE(fits());

    // Into the catalogue no file is made: the line names no file type, ticked or not.
    choose(dialog, 0, 0, "into the catalogue");
    dialog.CheckFileExt[3]->setValue(1);
    dialog.LabelButtomMenu_Click(0);
    EXPECT_EQ(line.Caption().toStdString(), "Saved to the catalogue as \"into the catalogue\"");
    EXPECT_EQ(line.ToolTipText().toStdString(), "Saved to the catalogue as \"into the catalogue\"");
    EXPECT_EQ(ui::forms<Form1>().TextField[18]->Text(), "into the catalogue");

    // A name too long for the line is shortened in its middle; the sentence around it stays.
    const QString longName = "a very long name for the picture of the harbour at dusk, taken from the pier";
    choose(dialog, 0, 0, longName);
    dialog.LabelButtomMenu_Click(0);
    EXPECT_TRUE(line.Caption().startsWith("Saved to the catalogue as \"")) << line.Caption().toStdString();
    EXPECT_TRUE(line.Caption().endsWith("\"")) << line.Caption().toStdString();
    EXPECT_TRUE(line.Caption().contains(QChar(0x2026))) << line.Caption().toStdString();
    EXPECT_TRUE(fits());
    EXPECT_EQ(line.ToolTipText(), "Saved to the catalogue as \"" + longName + "\"");

    choose(dialog, 3, 1, "holiday");
    services.queueMsgBoxReply(runtime::vbNo);
    dialog.LabelButtomMenu_Click(0);
    EXPECT_EQ(line.Caption(), "Nothing was saved.") << "No to replacing the file";
    EXPECT_EQ(services.msgBoxes.size(), 1u) << "no message box for a save that worked";
}

// The look-up of the name moves the main window to the row of that name; refused, the
// main window shows that row's picture, one shown through the decoder (a PNG) included,
// never the logo in its place.
TEST_F(SaveDialog, ARefusedNameLeavesTheMainWindowShowingThatRowsPicture) {
    FormSaveAs& dialog = open();
    Form1& main = ui::forms<Form1>();
    const auto showsPicture = [&] {
        return main.PictureCatalogue->Picture().Handle() != main.PicLogo->Picture().Handle() &&
               main.LabelWH->Visible() && main.LabelWH->Caption() == " 32 x 24 ";
    };
    choose(dialog, 3, 0, "harbour");
    dialog.LabelButtomMenu_Click(0);
    ASSERT_EQ(main.TextField[18]->Text(), "harbour");
    ASSERT_TRUE(showsPicture());

    dialog.LabelButtomMenu_Click(0);  // the same name again
    ASSERT_EQ(services.msgBoxes.size(), 1u);
    EXPECT_EQ(services.msgBoxes[0].prompt, "Name already exists in DataBase");
    EXPECT_EQ(main.TextField[18]->Text(), "harbour");
    EXPECT_TRUE(showsPicture());
    EXPECT_EQ(dialog.LabelSaveResult->Caption(), "Nothing was saved.");
}

TEST_F(SaveDialog, ANameAlreadyInTheCatalogueIsRefused) {
    FormSaveAs& dialog = open();
    choose(dialog, 0, 0, "picture 0");  // the catalogue's first row
    dialog.LabelButtomMenu_Click(0);
    ASSERT_EQ(services.msgBoxes.size(), 1u);
    EXPECT_EQ(services.msgBoxes[0].prompt, "Name already exists in DataBase");
    EXPECT_EQ(pictureRows(catalogue()), 1);

    choose(dialog, 0, 0, "it's mine");  // an apostrophe is just a character of the name
    dialog.LabelButtomMenu_Click(0);
    dialog.LabelButtomMenu_Click(0);
    EXPECT_EQ(services.msgBoxes.size(), 2u);
    EXPECT_EQ(pictureRows(catalogue()), 2);
}

TEST_F(SaveDialog, LoadTicksTheRecordsTypeAndStampsTheName) {
    FormSaveAs& dialog = open("Beach", "gif");
    EXPECT_EQ(dialog.CheckFileExt[2]->Value(), 1);
    EXPECT_EQ(dialog.TxtFileName->Text(), "Beach06-15-10@12-00");  // the recording clock
    EXPECT_EQ(Module1::text(Module1::CurrentPhotoDescription), dialog.TxtFileName->Text());
    dialog.LabelButtomMenu_Click(1);
    EXPECT_FALSE(ui::isLoaded<FormSaveAs>());

    // A second showing with an extension no box has: nothing ticked, the type kept.
    FormSaveAs& again = open("Beach06-15-10@12-00", "ico");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(again.CheckFileExt[i]->Value(), 0);
    EXPECT_EQ(again.SaveExtIndex, 2);
    EXPECT_EQ(again.TxtFileName->Text(), "Beach06-15-10@12-00") << "the stamp is replaced, not added";
}

TEST(NameStamp, AsTheTableSays) {
    const QDateTime now(QDate(2026, 12, 9), QTime(14, 5));
    const struct { const char* before; const char* after; } cases[] = {
        {"Beach", "Beach12-09-26@14-05"},
        {"Beach12-09-26@11-30", "Beach12-09-26@14-05"},
        {"12-09-26@11-30", "12-09-26@14-05"},
        {"holiday photos @ beach", "holiday12-09-26@14-05"},
        {"a@b", "a@b"},
        {"ab@cdefghijklm", "ab@cdefghijklm"},
        {"", "12-09-26@14-05"},
    };
    for (const auto& c : cases) EXPECT_EQ(StampPictureName(c.before, now), c.after) << c.before;
}

}  // namespace
