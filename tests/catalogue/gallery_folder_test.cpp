// A gallery copy cut off by a kill leaves the writer's hidden partial file in the gallery
// folder; the start removes it by its name, and nothing else.

#include <filesystem>
#include <vector>

#include "catalogue/gallery_folder.h"
#include "catalogue/main_window.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "support/killed_write.h"
#include "support/program_folder_test.h"

namespace {

const struct {
    const char* name;
    bool partial;
} kNames[] = {
    {".holiday.png.Ab12Cd", true},
    {".holiday.jpg.000000", true},
    {".a picture.bmp.zZ9yY8", true},
    {".x.gif.abcdef", true},
    {".x.tif.ABCDEF", true},
    {"..hidden.png.Ab12Cd", true},     // the partial of a picture named ".hidden"
    {".x.png.png.Ab12Cd", true},       // of "x.png.png"
    {".hidden.png", false},            // the user's own hidden picture
    {"name.png.tmp", false},
    {"holiday.png", false},
    {"holiday.png.Ab12Cd", false},     // no leading dot
    {".holiday.png.Ab12C", false},     // not the writer's six letters or digits
    {".holiday.png.Ab12Cde", false},
    {".holiday.png.Ab_2Cd", false},
    {".holiday.png-Ab12Cd", false},
    {".holiday.PNG.Ab12Cd", false},    // the dialog writes its types in lower case
    {".holiday.jpeg.Ab12Cd", false},   // no type of the dialog's
    {".notes.txt.Ab12Cd", false},
    {".notes.backup", false},
    {"..png.Ab12Cd", false},           // a type without a name
    {".png.Ab12Cd", false},
};

class GalleryFolder : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        makeCatalogueWithRows(1);
        std::filesystem::create_directory(gallery());
    }
    std::string gallery() const { return folder.file("QuillmereGallery"); }
};

TEST_F(GalleryFolder, PartialNamesAreTheWritersForAGalleryPictureAndNoOthers) {
    for (const auto& c : kNames) EXPECT_EQ(catalogue::IsPartialGalleryFileName(c.name), c.partial) << c.name;
}

TEST_F(GalleryFolder, TheStartRemovesWhatAKilledSaveLeftThereAndNothingElse) {
    const std::vector<uint8_t> picture(4096, 0x5a);
    const std::string partial = testsupport::leaveKilledWrite(gallery() + "/killed.png", picture);
    ASSERT_FALSE(partial.empty()) << "the killed write left its hidden file";
    EXPECT_EQ(testsupport::modeOf(partial), 0600u) << "the partial picture is the user's alone";
    for (const auto& c : kNames) sys::writeFile(gallery() + "/" + c.name, std::vector<uint8_t>{1});
    std::filesystem::create_directory(gallery() + "/.folder.png.Ab12Cd");
    // The program folder's own sweep knows no gallery names.
    sys::writeFile(folder.file(".holiday.png.Ab12Cd"), std::vector<uint8_t>{1});

    ASSERT_FALSE(runMain());
    EXPECT_TRUE(ui::forms<Form1>().Visible());
    EXPECT_FALSE(std::filesystem::exists(partial));
    for (const auto& c : kNames) EXPECT_EQ(sys::fileExists(gallery() + "/" + c.name), !c.partial) << c.name;
    EXPECT_TRUE(sys::folderExists(gallery() + "/.folder.png.Ab12Cd"));
    EXPECT_TRUE(sys::fileExists(folder.file(".holiday.png.Ab12Cd")));
}

TEST_F(GalleryFolder, TheStartGoesOnWithoutAGalleryFolder) {
    std::filesystem::remove(gallery());
    ASSERT_FALSE(runMain());
    EXPECT_TRUE(ui::forms<Form1>().Visible());
    EXPECT_FALSE(std::filesystem::exists(gallery()));
}

}  // namespace
