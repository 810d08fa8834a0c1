#include "catalogue/photo_reads_ahead.h"

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "catalogue/record_picture.h"
#include "platform/db/reading_connection.h"
#include "platform/sys/row_bands.h"
#include "platform/sys/work_ahead.h"

namespace catalogue {

// The page's reading connections: each opened by the first read that finds none free, and
// kept free for the next read until the page is done. Once one cannot open, no read opens
// another: the file would refuse it too, at a cost for each.
struct PhotoReadsAhead::Connections {
    explicit Connections(const db::Connection& file) : file(file.share()) {}

    // A free connection, or a new one; none when none can be had.
    std::unique_ptr<db::ReadingConnection> lease() {
        {
            const std::lock_guard lock(mutex);
            if (refused) return nullptr;
            if (!free.empty()) {
                std::unique_ptr<db::ReadingConnection> connection = std::move(free.back());
                free.pop_back();
                return connection;
            }
        }
        try {
            return std::make_unique<db::ReadingConnection>(file);
        } catch (const std::exception&) {
            const std::lock_guard lock(mutex);
            refused = true;
            return nullptr;
        }
    }
    void giveBack(std::unique_ptr<db::ReadingConnection> connection) {
        const std::lock_guard lock(mutex);
        free.push_back(std::move(connection));
    }

    db::Connection file;  // the file stays in use, for a compaction, while the page is read
    std::mutex mutex;
    std::vector<std::unique_ptr<db::ReadingConnection>> free;
    bool refused = false;
};

struct PhotoReadsAhead::Read {
    long position = 0;
    std::optional<db::StoredFieldPlace> place;
    sys::UnfilledBytes bytes;
    bool read = false;  // bytes holds what the loader reads of the record
    sys::WorkAhead work;
};

PhotoReadsAhead::PhotoReadsAhead(const db::Recordset& rs, const std::vector<long>& positions)
    : rs_(rs), reads_(positions.size()) {
    for (size_t i = 0; i < positions.size(); ++i) reads_[i].position = positions[i];
    if (sys::rowBandThreads() < 2 || !rs.connection().isOpen() || !rs.fieldIndex("Photo")) return;
    connections_ = std::make_unique<Connections>(rs.connection());
    for (Read& read : reads_) {
        read.place = rs.storedPlaceAt(read.position, "Photo");
        if (!read.place) continue;
        read.work = sys::WorkAhead([&read, &connections = *connections_] {
            std::unique_ptr<db::ReadingConnection> connection = connections.lease();
            if (!connection) return;
            read.bytes = PhotoLoaderBytes(connection->reader(*read.place));
            read.read = true;
            // A connection whose read failed closes: it may have met the file's trouble.
            connections.giveBack(std::move(connection));
        });
    }
}

PhotoReadsAhead::~PhotoReadsAhead() = default;

picture::Picture PhotoReadsAhead::take(size_t index) {
    Read& read = reads_.at(index);
    try {
        read.work.finish();
    } catch (const std::exception&) {
        read.read = false;
    }
    if (!read.read) return StoredPhotoPicture(rs_, read.position);
    read.read = false;
    ++readSideBySide_;
    return PhotoPictureFromBytes(std::move(read.bytes));
}

}  // namespace catalogue
