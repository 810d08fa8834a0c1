/*
 * Gives each test the program folder of its TempFolder and puts program-wide state back between
 * tests and between simulated restarts. It also builds and reads the picture catalogue through
 * db::Connection and db::Recordset. SetUp resets the state before pointing the program at the
 * folder. TearDown and restartProgram both reset the UI layer and unload the decoder, and
 * restartProgram also resets the shared recorded services.
 */
#include "support/program_folder_test.h"

#include "catalogue/temporary_files.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/sys/files.h"
#include "platform/sys/program_folder.h"
#include "platform/ui/handlers.h"
#include "platform/ui/testing.h"
#include "resources/resources.h"
#include "shell/compaction_testing.h"
#include "shell/module1.h"
#include "tools/picture_decoder.h"

namespace testsupport {

void ProgramFolderTest::SetUp() {
    Module1::resetProgramState();
    sys::setProgramFolder(folder.path());
}

void ProgramFolderTest::TearDown() {
    ui::testing::reset();
    tools::UnloadDecoder();
    Module1::testing::stopCompactionAfter(0);
    sys::setProgramFolder("");
}

void ProgramFolderTest::restartProgram() {
    ui::testing::reset();
    tools::UnloadDecoder();
    services.reset();
    Module1::resetProgramState();
}

// Main can end the program in two ways: by throwing ui::ProgramEnded, or by returning after
// ui::programEnded() has become true. Both count as ended.
bool ProgramFolderTest::runMain() {
    try {
        Module1::Main();
    } catch (const ui::ProgramEnded&) {
        return true;
    }
    return ui::programEnded();
}

std::string ProgramFolderTest::temporary(const std::string& name) const {
    return catalogue::CurrentTemporaryFile(QString::fromStdString(name)).toStdString();
}

void ProgramFolderTest::makeCatalogueWithRows(int rows) {
    // Each call first overwrites the catalogue with the template, so the rows are those made here
    // plus any that the template holds.
    sys::writeFile(catalogue(), resources::templateCatalogue());
    db::Connection connection =
        db::Connection::openFile(catalogue(), resources::loadResString(resources::kDatabasePasswordResource));
    db::Recordset pictures;
    pictures.open(connection.share(), "Select * from Pictures");
    for (int i = 0; i < rows; ++i) {
        pictures.addNew();
        pictures.field("PhotoDescription").setValue("picture " + std::to_string(i));
        pictures.field("PhotoXtent").setValue("BIN");
        pictures.field("PhotoSize").setValue(int64_t{3});
        // Photo holds three bytes, 1, 2 and the row number cut to a byte, which matches PhotoSize
        // 3; row 300 gets 44.
        pictures.field("Photo").appendChunk({1, 2, static_cast<uint8_t>(i)});
        pictures.update();
    }
}

void ProgramFolderTest::addPicture(const std::string& name, const std::string& extent,
                                   const std::vector<uint8_t>& bytes) {
    db::Connection connection =
        db::Connection::openFile(catalogue(), resources::loadResString(resources::kDatabasePasswordResource));
    db::Recordset pictures;
    pictures.open(connection.share(), "Select * from Pictures");
    pictures.addNew();
    pictures.field("PhotoDescription").setValue(name);
    pictures.field("PhotoXtent").setValue(extent);
    pictures.field("PhotoSize").setValue(static_cast<int64_t>(bytes.size()));
    // The date is fixed, so the row comes out the same on every run.
    pictures.field("Date").setValue(db::Date{2026, 12, 10});
    pictures.field("Photo").appendChunk(db::Bytes(bytes));
    pictures.update();
}

long ProgramFolderTest::pictureRows(const std::string& path) const {
    db::Connection connection =
        db::Connection::openFile(path, resources::loadResString(resources::kDatabasePasswordResource));
    db::Recordset pictures;
    pictures.open(connection.share(), "Select * from Pictures");
    // Counts every row of Pictures in the file at `path`, which can be any catalogue file,
    // compacted() for example.
    return pictures.recordCount();
}

std::vector<uint8_t> fileBytes(const std::string& path) { return sys::readFile(path); }

}  // namespace testsupport
