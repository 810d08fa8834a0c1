#pragma once
// A connection of its own to a catalogue file that a shared connection (connection.h) has
// open, for reading stored bytes on another thread while the shared one serves the windows.
// It is opened read-only with the key the shared connection's open derived, so it costs no
// derivation (well under a millisecond, not tens of them), and it never waits for a lock:
// on a file busy with a write it fails at once, and the caller reads through the shared
// connection instead. While open it counts as a user of the file's shared connection, so
// no compaction runs under it; keep it no longer than the work it serves, as a compaction
// replaces the file and a connection kept would go on reading the one that is gone.
//
// One thread at a time may use it (and the readers it gives); any thread may open it.

#include <sqlcipher/sqlite3.h>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace db {

class ReadingConnection {
public:
    // Raises kErrObjectClosed when `file` is closed, and as opening the file does:
    // kErrEngine for a file gone or busy, kErrNotValidPassword when the key derived for it
    // does not open it.
    explicit ReadingConnection(const Connection& file);
    ~ReadingConnection();
    ReadingConnection(const ReadingConnection&) = delete;
    ReadingConnection& operator=(const ReadingConnection&) = delete;

    // The stored bytes at `place`, read a piece at a time; valid while this connection is.
    // Raises kErrEngine when there are none (a null value, a row deleted since) or the file
    // is busy with a write.
    FieldReader reader(const StoredFieldPlace& place);

private:
    Connection file_;
    sqlite3* db_ = nullptr;
};

}  // namespace db
