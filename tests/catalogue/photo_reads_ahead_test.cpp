// A page's photos read side by side over connections of their own: the pictures are those
// the record set's own reads give, whatever the records hold, also when the helpers cannot
// open the file; and the page leaves no connection to the file behind.

#include <QBuffer>
#include <QImage>

#include <filesystem>

#include "catalogue/photo_reads_ahead.h"
#include "catalogue/record_picture.h"
#include "platform/db/connection.h"
#include "platform/sys/row_bands.h"
#include "platform/ui/picture_conversion.h"
#include "support/program_folder_test.h"

namespace {

std::vector<uint8_t> encoded(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 7, y * 5, (x ^ y) * 3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return {bytes.begin(), bytes.end()};
}

// Descriptors of this process open on the file: an engine connection holds one.
int openDescriptors(const std::string& path) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::equivalent(std::filesystem::read_symlink(entry.path(), ec), path, ec)) ++count;
    }
    return count;
}

class PhotoReads : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        sys::setRowBandThreads(4);
        makeCatalogueWithRows(0);
        const struct {
            const char* extent;
            std::vector<uint8_t> bytes;
        } rows[] = {
            {"JPG", encoded(40, 30, "JPEG")},
            {"BMP", encoded(13, 7, "BMP")},
            {"TXT", std::vector<uint8_t>(300, 'x')},  // not a picture at all
            {"PNG", encoded(20, 10, "PNG")},          // a format the loader refuses
            {"JPG", {}},                              // no bytes stored
            {"GIF", encoded(9, 9, "GIF")},
            {"JPG", encoded(41, 31, "JPEG")},  // deleted once the record set is open
            {"JPG", encoded(64, 48, "JPEG")},
        };
        int n = 0;
        for (const auto& row : rows) addPicture("record " + std::to_string(++n), row.extent, row.bytes);
        file = db::Connection::openFile(catalogue(), "480517362904");
        rs.open(file.share(), "Select * from Pictures");
        db::Recordset other;
        other.open(file.share(), "Select * from Pictures");
        other.setAbsolutePosition(7);
        other.deleteCurrent();
        for (long position = 1; position <= rs.recordCount() + 1; ++position) positions.push_back(position);
    }
    void TearDown() override {
        sys::setRowBandThreads(0);
        ProgramFolderTest::TearDown();
    }

    // Each position's picture from the reads is the one the record set's own read gives.
    void expectSerialPictures(catalogue::PhotoReadsAhead& reads) {
        for (size_t i = 0; i < positions.size(); ++i) {
            SCOPED_TRACE(positions[i]);
            const picture::Picture ahead = reads.take(i);
            const picture::Picture serial = catalogue::StoredPhotoPicture(rs, positions[i]);
            ASSERT_EQ(bool(ahead), bool(serial));
            EXPECT_EQ(ahead.Type(), serial.Type());
            EXPECT_EQ(ahead.pixelSize().cx, serial.pixelSize().cx);
            EXPECT_EQ(ahead.pixelSize().cy, serial.pixelSize().cy);
            EXPECT_EQ(ui::ImageFromPicture(ahead), ui::ImageFromPicture(serial));
        }
    }

    db::Connection file;
    db::Recordset rs;
    std::vector<long> positions;  // every row, and one past them
};

TEST_F(PhotoReads, SideBySideReadsGiveTheRecordSetsPicturesAndCloseTheirConnections) {
    const int descriptors = openDescriptors(catalogue());
    const int users = db::connectionUsers(catalogue());
    {
        catalogue::PhotoReadsAhead reads(rs, positions);
        expectSerialPictures(reads);
        EXPECT_EQ(reads.readSideBySide(), 7) << "every record still in the file, whatever its bytes";
    }
    EXPECT_EQ(openDescriptors(catalogue()), descriptors);
    EXPECT_EQ(db::connectionUsers(catalogue()), users);
}

// The helpers open the file by its name; the record set's connection still has it open.
TEST_F(PhotoReads, AFileTheHelpersCannotOpenIsReadThroughTheRecordSet) {
    const std::string aside = catalogue() + ".aside";
    std::filesystem::rename(catalogue(), aside);
    {
        catalogue::PhotoReadsAhead reads(rs, positions);
        expectSerialPictures(reads);
        EXPECT_EQ(reads.readSideBySide(), 0);
    }
    std::filesystem::rename(aside, catalogue());
}

TEST_F(PhotoReads, APageLeftHalfTakenLetsGoOfItsConnections) {
    const int descriptors = openDescriptors(catalogue());
    const int users = db::connectionUsers(catalogue());
    {
        catalogue::PhotoReadsAhead reads(rs, positions);
        EXPECT_TRUE(reads.take(0));
    }
    EXPECT_EQ(openDescriptors(catalogue()), descriptors);
    EXPECT_EQ(db::connectionUsers(catalogue()), users);
}

}  // namespace
