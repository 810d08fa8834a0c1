// The program's temporary files (plain copies of records) and the writer's partial files
// are swept from the program folder at the start and at the final close, whatever run
// left them. Their names carry the program's marker, so that nothing of the user's is
// ever taken, and a file that another running copy still holds stays.

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include <QWidget>

#include "catalogue/main_window.h"
#include "catalogue/temporary_files.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "platform/ui/handlers.h"
#include "shell/module1.h"
#include "support/other_process.h"
#include "support/program_folder_test.h"

namespace {

const struct {
    const char* name;
    bool goes;
} kNames[] = {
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

TEST_F(TemporaryFiles, TheNamesAreTheProgramsOwnAndNoOthers) {
    for (const auto& c : kNames) EXPECT_EQ(catalogue::IsTemporaryFileName(c.name), c.goes) << c.name;
    Module1::ProgramFolder = QString::fromStdString(folder.path());
    EXPECT_EQ(catalogue::TemporaryFile("TmpFile1.png").toStdString(), temporary("TmpFile1.png"));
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
    const std::string shown = temporary("TmpFile1.png");
    const std::string written = temporary("TmpFile.bmp");
    std::optional<sys::FileWriter> writer;
    std::optional<sys::HeldFile> copy;
    testsupport::OtherProcess other([&] {
        sys::markScratchFile(shown);
        sys::writeFile(shown, std::vector<uint8_t>(64, 0x89));
        copy.emplace(sys::HeldFile::createNew(compacted()));
        writer.emplace(written);
        writer->write(std::vector<uint8_t>(64, 0x42));
        return writer->temporaryPath();
    }, [&] { writer->commit(); });
    const std::string partial = other.told();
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
