// The program's temporary files (plain copies of records) and the writer's partial files
// are swept from the program folder at the start and at the final close, whatever run
// left them. Their names carry the program's marker, so that nothing of the user's is
// ever taken; each running copy has names of its own, and a file that another running
// copy still holds stays, on a file system with advisory locks or without.

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

#include "catalogue/catalogue_schema.h"
#include "catalogue/main_window.h"
#include "catalogue/temporary_files.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "platform/ui/handlers.h"
#include "platform/ui/picture_conversion.h"
#include "shell/module1.h"
#include "support/other_process.h"
#include "support/program_folder_test.h"
#include "tools/save_dialog.h"

namespace {

const struct {
    const char* name;
    bool goes;
} kNames[] = {
    {".quillmere-temp.Ab12Cd.TmpFile.png", true},
    {".quillmere-temp.000000.TmpFile1.tga", true},
    {".quillmere-temp.zZ9yY8.Help.mht", true},
    // as earlier versions named them
    {".quillmere-temp.TmpFile.png", true},
    {".quillmere-temp.TmpFile.bmp", true},
    {".quillmere-temp.TmpFile.", true},  // a record without extension
    {".quillmere-temp.TmpFile1.tga", true},
    {".quillmere-temp.TmpFile1.x.y", true},
    {".quillmere-temp.TmpPic2.TGA", true},
    {".quillmere-temp.TmpPaste.bmp", true},
    {".quillmere-temp.Help.mht", true},
    // writes cut off by a kill: a temporary file's, the catalogue's first, an export's
    {"..quillmere-temp.TmpFile1.png.quillmere-partial.Ab12Cd", true},
    {".Quillmere.mdb.quillmere-partial.Ab12Cd", true},
    {".holiday.png.quillmere-partial.zZ9yY8", true},
    // the user's own files, of the names the program's files once had or look like
    {"TmpFile.png", false},
    {"TmpFile.bmp", false},
    {"TmpFile.", false},
    {"TmpFile1.tga", false},
    {"TmpPic2.TGA", false},
    {"TmpPaste.bmp", false},
    {"Help.mht", false},
    {"TmpFile", false},
    {"TmpFiles.txt", false},
    {"Tmp notes.txt", false},
    {"TmpFile.png.Ab12Cd", false},
    {".TmpFile1.png.Ab12Cd", false},
    {".Quillmere.mdb.Ab12Cd", false},
    {".holiday.png.backup", false},
    {".holiday.jpg.before", false},
    {".scan.tif.orig01", false},
    {".quillmere-temp.notes.txt", false},
    {".quillmere-temp.Ab12Cd.notes.txt", false},
    {".quillmere-temp.Ab12C.TmpFile.png", false},
    {".quillmere-temp.Ab_2Cd.TmpFile.png", false},
    {".quillmere-temp.Ab12CdTmpFile.png", false},
    {".quillmere-temp.", false},
    {"quillmere-temp.TmpFile.png", false},
    {".holiday.png.quillmere-partial.Ab12C", false},
    {"holiday.png.quillmere-partial.Ab12Cd", false},
    {"Help.mht.bak", false},
    {"QuillmereC.mdb.bak", false},
    {"quillmerec.mdb", false},
};

class TemporaryFiles : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        makeCatalogueWithRows(1);
    }
    void TearDown() override {
        sys::testing::failLocksWith(0);
        ProgramFolderTest::TearDown();
    }
    void leaveEveryName() {
        for (const auto& c : kNames) sys::writeFile(folder.file(c.name), std::vector<uint8_t>{1});
        // A folder of a temporary name is not a file of the program's.
        std::filesystem::create_directory(folder.file(".quillmere-temp.TmpFile.d"));
    }
    void expectOnlyTheProgramsNamesGone() {
        for (const auto& c : kNames) EXPECT_EQ(std::filesystem::exists(folder.file(c.name)), !c.goes) << c.name;
        EXPECT_EQ(pictureRows(catalogue()), 1);
        EXPECT_TRUE(std::filesystem::is_directory(folder.file(".quillmere-temp.TmpFile.d")));
    }
};

// A run's name is made once, held, and given again until it is deleted; a fresh one
// replaces it.
TEST_F(TemporaryFiles, TheNamesAreTheProgramsOwnAndNoOthers) {
    for (const auto& c : kNames) EXPECT_EQ(catalogue::IsTemporaryFileName(c.name), c.goes) << c.name;
    Module1::ProgramFolder = QString::fromStdString(folder.path());
    const QString made = catalogue::TemporaryFile("TmpFile1.png");
    const QString name = QFileInfo(made).fileName();
    EXPECT_EQ(QFileInfo(made).absolutePath().toStdString(), folder.path());
    EXPECT_TRUE(name.startsWith(".quillmere-temp.") && name.endsWith(".TmpFile1.png")) << name.toStdString();
    EXPECT_TRUE(catalogue::IsTemporaryFileName(name));
    EXPECT_TRUE(sys::fileExists(made.toStdString()));
    EXPECT_EQ(catalogue::TemporaryFile("TmpFile1.png"), made);
    EXPECT_EQ(temporary("TmpFile1.png"), made.toStdString());

    const QString fresh = catalogue::FreshTemporaryFile("TmpFile1.png");
    EXPECT_NE(fresh, made);
    EXPECT_FALSE(sys::fileExists(made.toStdString()));
    ASSERT_TRUE(sys::deleteFile(fresh.toStdString()));
    EXPECT_NE(catalogue::TemporaryFile("TmpFile1.png"), fresh) << "a deleted name is not taken again";
}

TEST_F(TemporaryFiles, TheStartRemovesWhatAKilledRunLeft) {
    leaveEveryName();
    ASSERT_FALSE(runMain());
    EXPECT_TRUE(ui::forms<Form1>().Visible());
    expectOnlyTheProgramsNamesGone();
}

TEST_F(TemporaryFiles, TheFinalCloseRemovesThemAll) {
    ASSERT_FALSE(runMain());
    leaveEveryName();
    ui::forms<Form1>().window()->close();
    EXPECT_TRUE(ui::programEnded());
    expectOnlyTheProgramsNamesGone();
}

// A second copy of the program running in the same folder: the record it shows, the
// write it is making and the compaction copy it is filling are its own, and this run's
// start and close leave them; its write then completes.
TEST_F(TemporaryFiles, WhatAnotherRunningCopyHoldsStays) {
    Module1::ProgramFolder = QString::fromStdString(folder.path());
    std::string shown, written;
    std::optional<sys::FileWriter> writer;
    std::optional<sys::HeldFile> copy;
    testsupport::OtherProcess other([&] {
        shown = catalogue::TemporaryFile("TmpFile1.png").toStdString();
        written = catalogue::TemporaryFile("TmpFile.bmp").toStdString();
        sys::writeFile(shown, std::vector<uint8_t>(64, 0x89));
        copy.emplace(sys::HeldFile::createNew(compacted()));
        writer.emplace(written);
        writer->write(std::vector<uint8_t>(64, 0x42));
        return shown + "\n" + written + "\n" + writer->temporaryPath();
    }, [&] { writer->commit(); });
    std::istringstream told(other.told());
    std::string partial;
    std::getline(told, shown);
    std::getline(told, written);
    std::getline(told, partial);
    ASSERT_FALSE(partial.empty());

    ASSERT_FALSE(runMain());
    EXPECT_TRUE(ui::forms<Form1>().Visible());
    for (const std::string& held : {shown, partial, compacted()}) EXPECT_TRUE(sys::fileExists(held)) << held;
    ui::forms<Form1>().window()->close();
    EXPECT_TRUE(ui::programEnded());
    for (const std::string& held : {shown, partial, compacted()}) EXPECT_TRUE(sys::fileExists(held)) << held;

    ASSERT_TRUE(other.finish());
    EXPECT_EQ(sys::readFile(written), std::vector<uint8_t>(64, 0x42));
}

// Two copies of the program at work in one folder: while the other copy holds plain
// copies of its own under every temporary name, this one starts, shows a record through
// the decoder, saves a picture to the catalogue, adds a pasted one, hands a record to a
// viewer and shows the help. Neither reads, overwrites or deletes the other's files.
TEST_F(TemporaryFiles, TwoCopiesInOneFolderKeepToTheirOwnFiles) {
    const char* names[] = {"TmpFile1.png", "TmpFile.bmp", "TmpFile.png", "TmpFile.jpg", "TmpPaste.bmp", "Help.mht"};
    const std::vector<uint8_t> others(64, 0x5A);
    Module1::ProgramFolder = QString::fromStdString(folder.path());
    testsupport::OtherProcess other(
        [&] {
            std::string paths;
            for (const char* name : names) {
                const QString path = catalogue::TemporaryFile(name);
                sys::writeFile(path.toStdString(), others);
                paths += path.toStdString() + "\n";
            }
            return paths;
        },
        [&] {
            for (const char* name : names) {
                const QString path = catalogue::CurrentTemporaryFile(name);
                if (catalogue::TemporaryFile(name) != path || sys::readFile(path.toStdString()) != others)
                    throw std::runtime_error(name);
            }
        });
    ASSERT_FALSE(other.told().empty());

    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(qRgb(30, 140, 220));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const std::vector<uint8_t> record(png.begin(), png.end());
    addPicture("portable", "PNG", record);
    ASSERT_FALSE(runMain());
    Form1& form = ui::forms<Form1>();
    form.Adodc3.recordset().moveLast();
    form.pComboCatalogue_Click();
    EXPECT_EQ(sys::readFile(temporary("TmpFile1.png")), record);
    EXPECT_EQ(form.PictureCatalogue->Picture().pixelSize().cx, 48) << "its own record is shown";

    Module1::CurrentPhotoDescription = "portable";
    Module1::CurrentPhotoExtension = "png";
    FormSaveAs& dialog = ui::loaded<FormSaveAs>();
    dialog.PictureSave->setPicture(ui::PictureFromImage(image));
    dialog.CheckFileExt_MouseDown(1, 1, 0, 0, 0);
    dialog.CheckFileExt[1]->setValue(1);  // JPEG, by way of a bitmap
    dialog.OptionSave[0]->setValue(true);
    dialog.TxtFileName->setText("saved");
    dialog.LabelButtomMenu_Click(0);
    dialog.Unload();

    services.setClipboardImage(image);
    services.queueInputBoxReply("pasted");
    form.CheckCompress->setValue(1);
    form.Image1_Click(2);

    form.Adodc3.recordset().moveFirst();
    form.Adodc3.recordset().find(catalogue::NameEqualsCriterion("portable").toStdString());
    form.pComboCatalogue_Click();
    form.Image1_Click(8);
    form.Image1_Click(11);

    EXPECT_TRUE(services.msgBoxes.empty()) << services.msgBoxes[0].prompt.toStdString();
    EXPECT_EQ(pictureRows(catalogue()), 4);
    ASSERT_EQ(services.shellOpens.size(), 1u);
    EXPECT_EQ(sys::readFile(services.shellOpens[0].toStdString()), record) << "the viewer gets this copy's record";
    for (const char* name : names) {
        EXPECT_EQ(other.told().find(temporary(name) + "\n"), std::string::npos) << name;
        EXPECT_FALSE(temporary(name).empty()) << name;
    }
    EXPECT_TRUE(other.finish()) << "the other copy's files are as it wrote them";
}

// On a file system without advisory locks a process holds its files by owner records:
// the start sweeps what a killed copy left, its compaction copy too, and keeps what a
// running copy holds and the user's look-alikes.
TEST_F(TemporaryFiles, WithoutLocksTheStartSweepsWhatAKilledCopyLeft) {
    for (const int error : {ENOLCK, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        restartProgram();
        Module1::ProgramFolder = QString::fromStdString(folder.path());
        sys::testing::failLocksWith(error);
        // A copy's plain copies of records, a write under way, and its compaction copy.
        std::optional<sys::FileWriter> writer;
        std::optional<sys::HeldFile> copy;
        const auto copyAtWork = [&] {
            std::string paths;
            for (const char* name : {"TmpFile1.png", "TmpFile.bmp"}) {
                const std::string path = catalogue::TemporaryFile(name).toStdString();
                sys::writeFile(path, std::vector<uint8_t>(64, 0x42));
                paths += path + "\n";
            }
            writer.emplace(catalogue::TemporaryFile("TmpFile.jpg").toStdString());
            writer->write(std::vector<uint8_t>(64, 0x42));
            return paths + writer->temporaryPath() + "\n";
        };
        const auto pathsIn = [](const std::string& told) {
            std::vector<std::string> paths;
            std::istringstream lines(told);
            for (std::string line; std::getline(lines, line);) paths.push_back(line);
            return paths;
        };
        auto killed = std::make_unique<testsupport::OtherProcess>([&] {
            const std::string paths = copyAtWork();
            copy.emplace(sys::HeldFile::createNew(compacted()));
            return paths;
        });
        const std::vector<std::string> left = pathsIn(killed->told());
        ASSERT_EQ(left.size(), 3u);
        killed.reset();
        testsupport::OtherProcess running(copyAtWork);
        const std::vector<std::string> held = pathsIn(running.told());
        ASSERT_EQ(held.size(), 3u);
        const std::string lookAlikes[] = {folder.file("TmpFile1.png"), folder.file(".quillmere-temp.Ab12Cd.notes.txt")};
        for (const std::string& path : lookAlikes) sys::writeFile(path, std::vector<uint8_t>{1});

        ASSERT_FALSE(runMain());
        EXPECT_TRUE(ui::forms<Form1>().Visible());
        for (const std::string& path : left) EXPECT_FALSE(sys::fileExists(path)) << path;
        EXPECT_FALSE(sys::fileExists(compacted())) << "the killed compaction's copy";
        for (const std::string& path : held) EXPECT_TRUE(sys::fileExists(path)) << path;
        for (const std::string& path : lookAlikes) EXPECT_TRUE(sys::fileExists(path)) << path;
        ui::forms<Form1>().window()->close();
        EXPECT_TRUE(ui::programEnded());
        for (const std::string& path : held) EXPECT_TRUE(sys::fileExists(path)) << path;
    }
}

TEST_F(TemporaryFiles, AreWrittenForTheUserAlone) {
    const mode_t mask = ::umask(022);
    ASSERT_FALSE(runMain());
    const std::string path = catalogue::TemporaryFile("TmpFile1.png").toStdString();
    sys::writeFile(path, std::vector<uint8_t>{1, 2, 3});
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
