#include "platform/db/encrypted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/db/derived_keys.h"
#include "platform/db/errors.h"
#include "platform/db/sqlite_statement.h"

namespace db::detail {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// A plain SQLite file starts with these 16 bytes; an encrypted one starts with its salt.
constexpr char kPlainHeader[16] = "SQLite format 3";

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    raiseDb(kErrEngine, "Cannot open the catalogue '" + path + "': " + why);
}

// The file's first 16 bytes: an encrypted file's key salt.
KeySalt checkFile(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) refuse(path, "the file does not exist.");
    if (!std::filesystem::is_regular_file(status)) refuse(path, "it is not a file.");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) refuse(path, std::strerror(errno));
    KeySalt header{};
    const ssize_t n = ::read(fd, header.data(), header.size());
    ::close(fd);
    // An empty file would be taken for a new database and filled on the first write.
    if (n <= 0) refuse(path, "the file is empty, not a catalogue.");
    if (n == 16 && std::memcmp(header.data(), kPlainHeader, 16) == 0)
        refuse(path, "it is an unencrypted database, not a catalogue.");
    return header;
}

sqlite3* openHandle(const std::string& path, int flags, int busyTimeoutMs) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        refuse(path, message);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return db;
}

}  // namespace

void applyKey(sqlite3* db, const std::string& schema, const std::string& password) {
    const std::string prefix = schema == "main" ? "" : quoteIdentifier(schema) + ".";
    exec(db, "PRAGMA " + prefix + "key = " + quoteLiteral(password));
    exec(db, "PRAGMA " + prefix + "cipher_page_size = " + std::to_string(kCipherPageSize));
}

namespace {

// Keyed with `keyText` (a password, or a raw key as "x'...'"), the file's schema is read:
// a wrong key cannot decrypt it. False for a wrong key or a file that is not ours.
bool keyOpens(sqlite3* db, const std::string& path, const std::string& keyText) {
    applyKey(db, "main", keyText);
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(probe);
    sqlite3_finalize(probe);
    if (rc == SQLITE_ROW) return true;
    const int code = sqlite3_errcode(db);
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) return false;
    raiseSqlite(db, rc, "opening the catalogue '" + path + "'");
}

// The file opened with `flags` and keyed with `keyText`; null when the key does not open it.
sqlite3* openKeyed(const std::string& path, int flags, const std::string& keyText, int busyTimeoutMs) {
    sqlite3* db = openHandle(path, flags, busyTimeoutMs);
    try {
        if (keyOpens(db, path, keyText)) return db;
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
    return nullptr;
}

[[noreturn]] void refusePassword(const std::string& path) {
    raiseDb(kErrNotValidPassword, "Not a valid password, or '" + path + "' is not a catalogue.");
}

}  // namespace

sqlite3* openExisting(const std::string& path, const std::string& password) {
    const KeySalt salt = checkFile(path);
    // The key derived at an earlier open of the file, or now: SQLCipher then skips its own
    // slow derivation. Should that key not open the file (a wrong password, or a library
    // that derives otherwise), the password itself is tried, for SQLCipher to derive from.
    const std::string raw = rawKeyText(salt, password);
    for (const std::string* keyText : {&raw, &password}) {
        if (keyText->empty()) continue;
        if (sqlite3* db = openKeyed(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, *keyText, kBusyTimeoutMs))
            return db;
    }
    refusePassword(path);
}

sqlite3* openForReading(const std::string& path, const std::string& password) {
    const std::string raw = rawKeyText(checkFile(path), password);
    // A reader that finds the file busy gives way at once: its caller has another road to
    // the bytes.
    if (!raw.empty())
        if (sqlite3* db = openKeyed(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, raw, 0)) return db;
    refusePassword(path);
}

namespace {

// The engine's journals begin with their magic only once they count: a journal whose
// first byte is zero, or that is empty, holds nothing to replay.
bool journalIsStale(const std::string& journal) {
    const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char first = 0;
    const ssize_t n = ::read(fd, &first, 1);
    ::close(fd);
    return n == 0 || (n == 1 && first == 0);
}

}  // namespace

void removeStaleJournal(sqlite3* db, const std::string& path) {
    const std::string journal = path + "-journal";
    struct stat st {};
    if (::lstat(journal.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // The lock is tried without waiting: a file in use keeps its journal until a
    // later open.
    sqlite3_busy_timeout(db, 0);
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        if (journalIsStale(journal)) ::unlink(journal.c_str());
        // A transaction left open would keep the whole file locked against every other
        // connection, and the next statement of this one would run inside it.
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
}

sqlite3* openNew(const std::string& path, const std::string& password) {
    if (std::filesystem::exists(path)) refuse(path, "a file of that name exists already.");
    sqlite3* db = openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, kBusyTimeoutMs);
    try {
        applyKey(db, "main", password);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

void syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) raiseDb(kErrEngine, "Cannot flush '" + path + "': " + std::strerror(errno));
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) raiseDb(kErrEngine, "Cannot flush '" + path + "': " + std::strerror(err));
}

}  // namespace db::detail
