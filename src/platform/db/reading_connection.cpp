/*
 * Opens a read-only handle of its own on the file a shared Connection has open, holding a share of
 * that connection while it lives, and hands out FieldReaders over stored bytes found by table,
 * column and row key.
 */
#include "platform/db/reading_connection.h"

#include <cstdint>

#include "platform/db/encrypted_file.h"
#include "platform/db/errors.h"

namespace db {

ReadingConnection::ReadingConnection(const Connection& file)
    : file_(file.share()), db_(detail::openForReading(file_.path(), file_.password())) {}

ReadingConnection::~ReadingConnection() { sqlite3_close_v2(db_); }

FieldReader ReadingConnection::reader(const StoredFieldPlace& place) {
    FieldReader reader;
    // INT64_MAX leaves the reader's size at the whole stored value.
    if (!reader.open(db_, place, INT64_MAX))
        raiseDb(kErrEngine, "No stored bytes of '" + place.column + "' in row " + std::to_string(place.key) +
                                " of '" + place.table + "': " + sqlite3_errmsg(db_));
    return reader;
}

}  // namespace db
