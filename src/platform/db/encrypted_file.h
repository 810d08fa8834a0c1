#pragma once
// Opening and creating the encrypted database files. Every open keys the file with its
// password, sets 4096-byte cipher pages right after the key, and reads the schema once
// so that a wrong password or a foreign file fails here, before anyone writes to it.
// Internal to the data layer.

#include <sqlcipher/sqlite3.h>

#include <string>

namespace db::detail {

inline constexpr int kCipherPageSize = 4096;

// An existing catalogue, read-write. Never creates a file and writes nothing while
// opening. Raises kErrNotValidPassword for a wrong password (or a file that is not
// ours) and kErrEngine for a missing, empty or unencrypted file.
sqlite3* openExisting(const std::string& path, const std::string& password);

// An existing catalogue, read-only, keyed only with the key derived from `password` at an
// earlier open of the file (derived_keys.h), so it costs no derivation of its own; locks are
// never waited for. Raises as openExisting does, and kErrEngine for a file busy with a write.
sqlite3* openForReading(const std::string& path, const std::string& password);

// Removes the file's rollback journal when it is stale: a journal whose header a kill
// left zeroed (the engine writes it whole only once the journal is on disk) is neither
// replayed nor removed by the engine, and would stay beside the catalogue for good. A
// hot journal is never touched, nor any journal while another connection, of this or
// another process, could be writing: the check runs only with the file locked for this
// connection alone, which the engine gives only after it has replayed a hot journal.
// Call after the open has read the file. Nothing is raised; a busy file keeps its journal.
void removeStaleJournal(sqlite3* db, const std::string& path);

// A new, empty encrypted file at a path that must not exist yet.
sqlite3* openNew(const std::string& path, const std::string& password);

// Sets the key and the page size of an attached or main schema.
void applyKey(sqlite3* db, const std::string& schema, const std::string& password);

// Flushes a file's bytes to disk.
void syncFile(const std::string& path);

}  // namespace db::detail
