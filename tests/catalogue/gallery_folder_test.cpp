// A gallery copy cut off by a kill leaves the writer's partial file in the gallery
// folder; the start and the save dialog's opening remove it by the program's marker in
// its name, and nothing else: the user's own files stay whatever they are called, and so
// does the partial file of a save that another running copy is still making.

#include <filesystem>
#include <optional>
#include <vector>

#include <QImage>

#include "catalogue/gallery_folder.h"
#include "catalogue/main_window.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "platform/ui/picture_conversion.h"
#include "shell/module1.h"
#include "support/killed_write.h"
#include "support/other_process.h"
#include "support/program_folder_test.h"
#include "tools/save_dialog.h"

namespace {

// The user's own files, some of the form the writer's partial files once had.
const char* const kUsersFiles[] = {
    ".holiday.png.backup", ".holiday.jpg.before", ".scan.tif.orig01", ".holiday.png.Ab12Cd", ".x.tif.ABCDEF",
    "..hidden.png.Ab12Cd", ".hidden.png", "name.png.tmp", "holiday.png", "holiday.png.Ab12Cd",
    ".holiday.png.quillmere-partial.Ab12C", ".holiday.png.quillmere-partial-Ab12Cd",
    "holiday.png.quillmere-partial.Ab12Cd", ".quillmere-partial.Ab12Cd", ".notes.backup",
};

class GalleryFolder : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        makeCatalogueWithRows(1);
        std::filesystem::create_directory(gallery());
        for (const char* name : kUsersFiles) sys::writeFile(gallery() + "/" + name, std::vector<uint8_t>{1});
    }
    std::string gallery() const { return folder.file("QuillmereGallery"); }
    void expectTheUsersFilesThere() {
        for (const char* name : kUsersFiles) EXPECT_TRUE(sys::fileExists(gallery() + "/" + name)) << name;
    }
    void openSaveDialog() {
        Module1::CurrentPhotoDescription = "Beach";
        Module1::CurrentPhotoExtension = "png";
        ui::loaded<FormSaveAs>().PictureSave->setPicture(ui::PictureFromImage(QImage(8, 8, QImage::Format_RGB32)));
    }
};

TEST_F(GalleryFolder, TheStartAndTheSaveDialogRemoveWhatAKilledSaveLeftAndNothingElse) {
    const std::vector<uint8_t> picture(4096, 0x5a);
    std::string partial = testsupport::leaveKilledWrite(gallery() + "/killed.png", picture);
    ASSERT_FALSE(partial.empty()) << "the killed write left its partial file";
    EXPECT_EQ(testsupport::modeOf(partial), 0600u) << "the partial picture is the user's alone";
    std::filesystem::create_directory(gallery() + "/.folder.png.quillmere-partial.Ab12Cd");

    ASSERT_FALSE(runMain());
    EXPECT_TRUE(ui::forms<Form1>().Visible());
    EXPECT_FALSE(std::filesystem::exists(partial));
    expectTheUsersFilesThere();
    EXPECT_TRUE(sys::folderExists(gallery() + "/.folder.png.quillmere-partial.Ab12Cd"));

    // Another copy of the program killed while this one runs.
    partial = testsupport::leaveKilledWrite(gallery() + "/killed.jpg", picture);
    ASSERT_FALSE(partial.empty());
    openSaveDialog();
    EXPECT_FALSE(std::filesystem::exists(partial));
    expectTheUsersFilesThere();
}

// Two copies of the program save into one gallery: this one's start and dialog leave the
// other's save under way, which then completes.
TEST_F(GalleryFolder, ASaveThatAnotherRunningCopyIsMakingStaysAndCompletes) {
    const std::string target = gallery() + "/harbour.png";
    const std::vector<uint8_t> picture(4096, 0x5a);
    std::optional<sys::FileWriter> writer;
    testsupport::OtherProcess other([&] {
        writer.emplace(target);
        writer->write(picture);
        return writer->temporaryPath();
    }, [&] { writer->commit(); });
    ASSERT_FALSE(other.told().empty());

    ASSERT_FALSE(runMain());
    openSaveDialog();
    EXPECT_TRUE(sys::fileExists(other.told()));
    ASSERT_TRUE(other.finish());
    EXPECT_EQ(sys::readFile(target), picture);
    expectTheUsersFilesThere();
}

TEST_F(GalleryFolder, TheStartGoesOnWithoutAGalleryFolder) {
    std::filesystem::remove_all(gallery());
    ASSERT_FALSE(runMain());
    EXPECT_TRUE(ui::forms<Form1>().Visible());
    EXPECT_FALSE(std::filesystem::exists(gallery()));
}

}  // namespace
