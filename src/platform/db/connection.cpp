/*
 * Lets every Connection to one file share one engine handle. A process-wide registry maps each
 * file's canonical path to a SharedDatabase, guarded by one mutex. openFile either joins an
 * existing entry, which requires the same password, or opens the file, moves its long binaries,
 * removes a stale journal and only then registers it. Each Connection holds a shared_ptr and
 * counts as one user. close() drops that count, and the last user closes the handle and erases the
 * entry. closeAllConnections nulls the handle while the Connections still point at it, so they
 * read as closed.
 */
#include "platform/db/connection.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/db/connection_string.h"
#include "platform/db/encrypted_file.h"
#include "platform/db/errors.h"
#include "platform/db/layout_move.h"

namespace db {

namespace detail {

// One registry entry. Its db is null once closed, and every Connection pointing here then reports
// isOpen() false.
struct SharedDatabase {
    sqlite3* db = nullptr;
    std::string key;       // registry key: the canonical path
    std::string path;      // absolute, as given
    std::string password;
    // Counts the live Connection objects, not threads; it is changed only under registryMutex().
    int users = 0;
};

}  // namespace detail

namespace {

using detail::SharedDatabase;

// Never destroyed: a Connection held by a static object (program-wide state) is
// closed during exit, possibly after a function-local static would already be gone.
std::mutex& registryMutex() {
    // Deliberately leaked, so Connections closed during static destruction still find the mutex
    // and map.
    static auto* m = new std::mutex;
    return *m;
}

std::map<std::string, std::shared_ptr<SharedDatabase>>& registry() {
    static auto* r = new std::map<std::string, std::shared_ptr<SharedDatabase>>;
    return *r;
}

// Two spellings of one file (a symbolic link, "a/../b") must share one connection.
std::string canonical(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path), ec);
    // When weakly_canonical fails, the path is only normalized lexically, so a symbolic link then
    // keeps its own key.
    return ec ? std::filesystem::absolute(path).lexically_normal().string() : p.string();
}

// Nulls db rather than freeing the entry, because other Connections may still hold the shared_ptr.
void closeShared(SharedDatabase& shared) {
    if (shared.db) sqlite3_close_v2(shared.db);
    shared.db = nullptr;
}

}  // namespace

Connection::Connection(std::shared_ptr<SharedDatabase> shared) : shared_(std::move(shared)) {}

Connection::Connection(Connection&& other) noexcept : shared_(std::move(other.shared_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // Drops this object's user first, so moving into an open Connection never leaks a count.
        close();
        shared_ = std::move(other.shared_);
    }
    return *this;
}

Connection Connection::open(std::string_view connectionString) {
    const ConnectionString parsed = parseConnectionString(connectionString);
    return openFile(parsed.dataSource, parsed.password);
}

Connection Connection::openFile(const std::string& path, const std::string& password) {
    const std::string key = canonical(path);
    std::lock_guard lock(registryMutex());
    auto& entries = registry();
    // A second spelling of the same file lands here because the key is canonical; passwords must
    // match exactly, byte for byte.
    if (auto it = entries.find(key); it != entries.end()) {
        if (it->second->password != password)
            raiseDb(kErrNotValidPassword, "Not a valid password, or '" + path + "' is not a catalogue.");
        ++it->second->users;
        return Connection(it->second);
    }
    auto shared = std::make_shared<SharedDatabase>();
    shared->db = detail::openExisting(path, password);
    // Setup can fail after the handle is open; the handle is then closed and nothing is
    // registered, so no entry exists without a working db.
    try {
        detail::moveLongBinariesOut(shared->db);
        detail::removeStaleJournal(shared->db, path);
    } catch (...) {
        closeShared(*shared);
        throw;
    }
    shared->key = key;
    shared->path = std::filesystem::absolute(path).string();
    shared->password = password;
    shared->users = 1;
    entries.emplace(key, shared);
    return Connection(std::move(shared));
}

// The count is incremented under the lock because reading connections on helper threads also join.
Connection Connection::share() const {
    if (!isOpen()) raiseDb(kErrObjectClosed, "The connection is closed.");
    std::lock_guard lock(registryMutex());
    ++shared_->users;
    return Connection(shared_);
}

bool Connection::isOpen() const { return shared_ && shared_->db; }

sqlite3* Connection::handle() const {
    if (!isOpen()) raiseDb(kErrObjectClosed, "Operation is not allowed when the object is closed.");
    return shared_->db;
}

const std::string& Connection::path() const {
    static const std::string none;
    // A default-constructed, moved-from or closed Connection has no shared_, so it gets a static
    // empty string.
    return shared_ ? shared_->path : none;
}

const std::string& Connection::password() const {
    static const std::string none;
    return shared_ ? shared_->password : none;
}

void Connection::close() {
    if (!shared_) return;
    std::lock_guard lock(registryMutex());
    // A handle already nulled by closeAllConnections is neither counted down nor erased, since
    // that key may by now name a newer entry for the same file.
    if (shared_->db && --shared_->users == 0) {
        closeShared(*shared_);
        registry().erase(shared_->key);
    }
    shared_.reset();
}

bool isConnectionOpen(const std::string& path) { return connectionUsers(path) > 0; }

int connectionUsers(const std::string& path) {
    std::lock_guard lock(registryMutex());
    const auto it = registry().find(canonical(path));
    return it == registry().end() ? 0 : it->second->users;
}

void closeAllConnections(const std::string& path) {
    std::lock_guard lock(registryMutex());
    const auto it = registry().find(canonical(path));
    if (it == registry().end()) return;
    closeShared(*it->second);
    it->second->users = 0;
    // Setting users to 0 makes connectionUsers report 0 through any stale pointer.
    registry().erase(it);
}

}  // namespace db
