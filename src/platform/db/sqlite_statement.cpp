#include "platform/db/sqlite_statement.h"

#include "platform/db/errors.h"

namespace db::detail {

bool isUniqueViolation(int extendedCode) {
    return extendedCode == SQLITE_CONSTRAINT_UNIQUE || extendedCode == SQLITE_CONSTRAINT_PRIMARYKEY;
}

namespace {

// The engine reports a write that found no room on the disk as SQLITE_FULL (it keeps no
// errno for it); we never cap the catalogue's pages, so it always means the disk.
[[noreturn]] void raiseEngineFailure(int rc, const std::string& message) {
    // Masking with 0xFF takes the primary code out of an extended one.
    if ((rc & 0xFF) == SQLITE_FULL)
        raiseDb(runtime::kErrDiskFull, runtime::describeError(runtime::kErrDiskFull) + " (" + message + ")");
    raiseDb(kErrEngine, message);
}

}  // namespace

void raiseSqlite(sqlite3* db, int rc, std::string_view doing, long duplicateNumber) {
    // The extended code tells a UNIQUE or PRIMARY KEY violation apart from other constraint
    // failures; without a connection, rc is used as it is.
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    // A duplicateNumber of 0 turns off the duplicate mapping, so the violation goes on to be
    // raised as an engine failure.
    if (duplicateNumber != 0 && isUniqueViolation(extended))
        raiseDb(duplicateNumber, kDuplicateValueDescription);
    if ((extended & 0xFF) == SQLITE_TOOBIG) raiseDb(kErrTooLarge, "The value is too large for the catalogue.");
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    raiseEngineFailure(extended, std::string(doing) + ": " + message);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // Finalizing and clearing stmt_ before raising leaves no half-prepared statement held.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        raiseSqlite(db, rc, "preparing a statement");
    }
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    raiseSqlite(db_, rc, "reading the catalogue");
}

int Statement::run() {
    int rc;
    // Steps past any rows and returns the final code, SQLITE_DONE on success, without raising; the
    // caller decides how a failure is reported.
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {}
    return rc;
}

void Statement::bind(int index, int64_t v) { sqlite3_bind_int64(stmt_, index, v); }

void Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the viewed characters need not outlive the
    // bind.
    sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::bindNull(int index) { sqlite3_bind_null(stmt_, index); }

ScopedPragma::ScopedPragma(sqlite3* db, std::string name, std::string_view value, bool active)
    : name_(std::move(name)) {
    if (!active) return;
    {
        Statement current(db, "PRAGMA " + name_);
        if (!current.step()) return;
        previous_ = std::to_string(sqlite3_column_int64(current.get(), 0));
    }
    exec(db, "PRAGMA " + name_ + " = " + std::string(value));
    db_ = db;
}

ScopedPragma::~ScopedPragma() {
    // Errors from restoring the value are ignored.
    if (db_) sqlite3_exec(db_, ("PRAGMA " + name_ + " = " + previous_).c_str(), nullptr, nullptr, nullptr);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* t = sqlite3_column_text(stmt, column);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        raiseEngineFailure(rc, message);
    }
}

std::string quoteLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        // Each quote is doubled: it's becomes 'it''s'.
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        // a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace db::detail
