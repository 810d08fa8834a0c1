// The record in outside programs and in the browser pane, and the help document.

#include <filesystem>

#include <QUrl>

#include "catalogue/main_window.h"
#include "catalogue/temporary_files.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "shell/module1.h"
#include "support/program_folder_test.h"
#include "support/test_environment.h"

namespace {

// Fixture for the viewer buttons; each helper reads its corpus file fresh on every call, so cases
// can compare bytes without sharing buffers.
class Viewers : public testsupport::ProgramFolderTest {
protected:
    std::vector<uint8_t> bitmap() const {
        return sys::readFile(std::string(testsupport::corporaFolder()) + "/bmpsuite/g/rgb24pal.bmp");
    }
    std::vector<uint8_t> photo() const {
        return sys::readFile(std::string(testsupport::corporaFolder()) + "/photos/IMG0003.jpg");
    }
    // Expects runMain to return false, then hands back the Form1 instance from ui::forms; tests
    // call this after adding their records.
    Form1& start() {
        EXPECT_FALSE(runMain());
        return ui::forms<Form1>();
    }
    // Checks the path that temporary() gives for the name, not a file literally named so in the
    // folder.
    bool exists(const char* name) const { return std::filesystem::exists(temporary(name)); }
};

TEST_F(Viewers, EditorAndPaintProgramGetTheStoredFileNamedByItsType) {
    const std::vector<uint8_t> mpeg = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1};
    // Two PEG cases give different names: JPEG bytes get TmpFile.jpg while the non-JPEG bytes keep
    // .peg, so the name depends on the stored bytes as well as the extent.
    const struct { const char* extent; std::vector<uint8_t> bytes; const char* file; } cases[] = {
        {"PEG", photo(), "TmpFile.jpg"},  // a name ending in .jpeg
        {"IFF", sys::readFile(std::string(testsupport::fixturesFolder()) + "/catalogue/small.tif"), "TmpFile.tif"},
        {"PEG", mpeg, "TmpFile.peg"},     // a .mpeg film is no JPEG
        {"JPG", photo(), "TmpFile.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extent) + " as " + c.file);
        // Each case asserts exactly one shell open and one paint start, so every case begins from
        // a restarted program.
        restartProgram();
        makeCatalogueWithRows(0);
        addPicture("record", c.extent, c.bytes);
        Form1& form = start();
        // An older, longer file of the same name is replaced whole.
        sys::writeFile(catalogue::TemporaryFile(c.file).toStdString(), std::vector<uint8_t>(c.bytes.size() + 5000, 7));
        // Enabled beforehand so the later check shows that button 8 turns Timer3 off.
        form.Timer3->setEnabled(true);
        form.Image1_Click(8);
        ASSERT_EQ(services.shellOpens.size(), 1u);
        EXPECT_EQ(services.shellOpens[0].toStdString(), temporary(c.file));
        EXPECT_EQ(sys::readFile(temporary(c.file)), c.bytes);
        EXPECT_FALSE(form.Timer3->Enabled());

        // Deleting the file first shows that button 9 writes it again itself instead of relying on
        // button 8's copy.
        sys::deleteFile(temporary(c.file));
        form.Image1_Click(9);
        ASSERT_EQ(services.paintStarts.size(), 1u);
        EXPECT_EQ(services.paintStarts[0].toStdString(), temporary(c.file));
        EXPECT_EQ(sys::readFile(temporary(c.file)), c.bytes);

        // The browser pane is given the same temporary file as a local file URL.
        form.ImageBowse_Click();
        EXPECT_EQ(form.WebBrowser1->LocationURL(),
                  QUrl::fromLocalFile(QString::fromStdString(temporary(c.file))).toString());
    }
}

TEST_F(Viewers, WhenNothingCanOpenTheFileTheViewersSaySo) {
    makeCatalogueWithRows(0);
    addPicture("photo", "JPG", photo());
    Form1& form = start();
    // With both results failing, each button must raise exactly one message box naming the
    // temporary file.
    services.shellOpenResult = 31;
    services.paintProgramResult = false;
    const QString file = catalogue::TemporaryFile("TmpFile.jpg");
    const struct { int button; QString message; } viewers[] = {
        {8, "Cannot open \"" + file + "\": no program on this computer is set up to open it."},
        {9, "Cannot open \"" + file + "\" in a paint program: none could be started on this computer."},
    };
    for (const auto& viewer : viewers) {
        SCOPED_TRACE(viewer.button);
        // Cleared on each pass so the size check counts only this button's box.
        services.msgBoxes.clear();
        form.Image1_Click(viewer.button);
        ASSERT_EQ(services.msgBoxes.size(), 1u);
        EXPECT_EQ(services.msgBoxes[0].prompt, viewer.message);
        EXPECT_EQ(services.msgBoxes[0].style, runtime::vbOKOnly + runtime::vbExclamation);
        // The temporary file is written before the outside program is tried, so it exists even
        // after the failure.
        EXPECT_EQ(sys::readFile(temporary("TmpFile.jpg")), photo()) << "the file is written all the same";
        EXPECT_TRUE(form.ImageCatalogue->Visible());
        EXPECT_EQ(form.Adodc3.recordset().recordCount(), 1);
    }
}

TEST_F(Viewers, ABitmapIsShownAsPictureButEditedAsStored) {
    makeCatalogueWithRows(0);
    addPicture("bitmap", "BMP", bitmap());
    Form1& form = start();
    form.ImageBowse_Click();
    EXPECT_TRUE(form.WebBrowser1->Visible());
    // The browser pane opens at the top of the picture frame.
    EXPECT_DOUBLE_EQ(form.WebBrowser1->Top(), form.PictureCatalogueFrame->Top());
    const auto shown = sys::readFile(temporary("TmpFile.bmp"));
    // The pane shows the picture re-saved from PictureCatalogue, which may differ from the stored
    // bitmap bytes.
    EXPECT_EQ(shown, picture::SavePictureToBytes(form.PictureCatalogue->Picture()));
    // A second click toggles the pane off and brings the image back.
    form.ImageBowse_Click();
    EXPECT_FALSE(form.WebBrowser1->Visible());
    EXPECT_TRUE(form.ImageCatalogue->Visible());

    // Double-clicking hands over the record's stored bytes, not the re-saved picture.
    form.ImageCatalogue_DblClick();
    EXPECT_EQ(sys::readFile(temporary("TmpFile.bmp")), bitmap()) << "the paint program gets the stored bytes";
}

TEST_F(Viewers, IconsAndCursorsAreRefusedButHelpWorks) {
    makeCatalogueWithRows(0);
    addPicture("icon", "ICO", sys::readFile(std::string(testsupport::corporaFolder()) + "/ico/valid/hopper.ico"));
    Form1& form = start();
    // Buttons 8, 9 and 10 each refuse an icon with the same message and write no temporary file.
    form.Image1_Click(8);
    form.Image1_Click(9);
    form.Image1_Click(10);
    ASSERT_EQ(services.msgBoxes.size(), 3u);
    for (const auto& box : services.msgBoxes) EXPECT_EQ(box.prompt, "This Picture Format can Only be Saved to Disk.");
    EXPECT_FALSE(exists("TmpFile.ico"));
    EXPECT_TRUE(services.shellOpens.empty());
    EXPECT_TRUE(services.paintStarts.empty());

    // Button 11 toggles the help: the first click writes Help.mht as a MIME multipart document and
    // shows it, the second hides the pane and deletes the file.
    form.Image1_Click(11);
    EXPECT_TRUE(form.WebBrowser1->Visible());
    EXPECT_TRUE(exists("Help.mht"));
    const auto help = sys::readFile(temporary("Help.mht"));
    EXPECT_NE(std::string(help.begin(), help.end()).find("multipart/related"), std::string::npos);
    form.Image1_Click(11);
    EXPECT_FALSE(form.WebBrowser1->Visible());
    EXPECT_FALSE(exists("Help.mht"));
}

// Buttons 10 and 11 share one pane; which button closes it decides whether Help.mht stays.
TEST_F(Viewers, BrowserAndHelpShareThePane) {
    makeCatalogueWithRows(0);
    addPicture("photo", "JPG", photo());
    Form1& form = start();
    form.Image1_Click(11);  // help shown
    form.Image1_Click(10);  // closes the pane, keeps the help file
    EXPECT_FALSE(form.WebBrowser1->Visible());
    EXPECT_TRUE(exists("Help.mht"));
    form.Image1_Click(10);  // the picture in the pane
    EXPECT_TRUE(form.WebBrowser1->Visible());
    form.Image1_Click(11);  // help closes the pane and its file
    EXPECT_FALSE(form.WebBrowser1->Visible());
    EXPECT_FALSE(exists("Help.mht"));
}

TEST_F(Viewers, AnEmptyCatalogueDoesNothingButBeepOnADoubleClick) {
    makeCatalogueWithRows(0);
    Form1& form = start();
    // With no records, buttons 8 to 10 do nothing at all, not even beep; only the double-click
    // beeps.
    form.Image1_Click(8);
    form.Image1_Click(9);
    form.Image1_Click(10);
    EXPECT_EQ(services.beeps, 0);
    form.ImageCatalogue_DblClick();
    EXPECT_EQ(services.beeps, 1);
    EXPECT_TRUE(services.shellOpens.empty());
    EXPECT_TRUE(services.paintStarts.empty());
    EXPECT_TRUE(services.msgBoxes.empty());
}

}  // namespace
