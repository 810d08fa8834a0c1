#include "platform/db/connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue_fixture.h"
#include "platform/db/connection_string.h"
#include "platform/db/derived_keys.h"
#include "platform/db/encrypted_file.h"
#include "platform/db/errors.h"
#include "platform/db/reading_connection.h"
#include "platform/sys/files.h"
#include "support/error_number.h"

namespace {

using dbtest::CatalogueTest;
using dbtest::kPassword;

using testsupport::errorNumber;

TEST(ConnectionString, PairsInAnyOrderKeysIgnoringCase) {
    struct Case {
        const char* text;
        const char* source;
        const char* password;
    };
    const Case cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/p/Quillmere.mdb;Persist Security Info=False;"
         "Jet OLEDB:Database Password=480517362904",
         "/p/Quillmere.mdb", "480517362904"},
        {"jet oledb:database password=pw;DATA SOURCE = /a b/c.mdb ;provider=microsoft.jet.oledb.4.0;", "/a b/c.mdb",
         "pw"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/x;y/z.mdb\";Jet OLEDB:Database Password='a''b;c'",
         "/x;y/z.mdb", "a'b;c"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/q.mdb;Jet OLEDB:Database Password=a=b", "/q.mdb", "a=b"},
    };
    for (const auto& c : cases) {
        const auto parsed = db::parseConnectionString(c.text);
        EXPECT_EQ(parsed.dataSource, c.source) << c.text;
        EXPECT_EQ(parsed.password, c.password) << c.text;
    }
    // What we build parses back, even with awkward characters.
    for (const std::string source : {"/plain/Quillmere.mdb", "/semi;colon/ x.mdb", "\"quoted\""}) {
        const auto back = db::parseConnectionString(db::makeConnectionString(source, " p;w "));
        EXPECT_EQ(back.dataSource, source);
        EXPECT_EQ(back.password, " p;w ");
    }
}

TEST(ConnectionString, RefusesWhatItCannotUse) {
    EXPECT_EQ(errorNumber([] { db::parseConnectionString("Provider=SQLOLEDB;Data Source=/a;Jet OLEDB:Database Password=p"); }),
              db::kErrProviderNotFound);
    for (const char* bad : {
             "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=p",                 // no source
             "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a",                                 // no password
             "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a;Jet OLEDB:Database Password=",    // empty password
             "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a;Data Source=/b;Jet OLEDB:Database Password=p",
             "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a;Jet OLEDB:Database Password=p;Mode=Share",
             "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='/a;Jet OLEDB:Database Password=p",  // open quote
             "Provider=Microsoft.Jet.OLEDB.4.0;garbage;Data Source=/a;Jet OLEDB:Database Password=p",
         })
        EXPECT_EQ(errorNumber([&] { db::parseConnectionString(bad); }), db::kErrBadArgument) << bad;
}

class Connections : public CatalogueTest {};

TEST_F(Connections, FileIsEncryptedNotAPlainDatabase) {
    const auto bytes = sys::readFile(path);
    ASSERT_GE(bytes.size(), 4096u);
    EXPECT_NE(std::string(bytes.begin(), bytes.begin() + 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(bytes.size() % 4096, 0u) << "4096-byte cipher pages";
}

TEST_F(Connections, WrongPasswordFailsAtOpenAndLeavesFileUntouched) {
    addPictures({"a"});
    const auto before = sys::readFile(path);
    for (const char* wrong : {"480517362905", "x", "' OR 1"}) {
        try {
            db::Connection::open(db::makeConnectionString(path, wrong));
            FAIL() << "opened with " << wrong;
        } catch (const runtime::Error& e) {
            EXPECT_EQ(e.number(), db::kErrNotValidPassword);
            EXPECT_NE(e.description().find("password"), std::string::npos);
        }
    }
    EXPECT_EQ(sys::readFile(path), before);
    EXPECT_FALSE(db::isConnectionOpen(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no journal left";
}

// Each window that loads again opens its catalogue afresh: the password's key is derived
// once per file, a wrong password is still refused, and a file made anew (a compaction's,
// with a salt of its own) gets a key of its own.
TEST_F(Connections, AFilesKeyIsDerivedOnceAndAWrongPasswordStaysWrong) {
    const int before = db::detail::keyDerivations();
    for (int i = 0; i < 3; ++i) {
        db::Connection c = db::Connection::openFile(path, kPassword);
        EXPECT_TRUE(c.isOpen());
    }
    EXPECT_EQ(db::detail::keyDerivations() - before, 1);
    EXPECT_EQ(errorNumber([&] { db::Connection::openFile(path, "480517362905"); }), db::kErrNotValidPassword);
    EXPECT_EQ(errorNumber([&] { db::Connection::openFile(path, "480517362905"); }), db::kErrNotValidPassword)
        << "a wrong password's key, kept, opens nothing";
    EXPECT_TRUE(db::Connection::openFile(path, kPassword).isOpen());

    const std::string other = dir.file("Other.mdb");
    db::createDatabase(other, kPassword, dbtest::testSchema());
    const int beforeOther = db::detail::keyDerivations();
    EXPECT_TRUE(db::Connection::openFile(other, kPassword).isOpen());
    EXPECT_EQ(db::detail::keyDerivations() - beforeOther, 1) << "another salt";
}

TEST_F(Connections, ForeignOrMissingFilesAreRefusedAndNeverWritten) {
    struct Case {
        const char* name;
        std::string contents;
    };
    std::string random(8192, '\0');
    for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>(i * 131 + 7);
    const Case cases[] = {
        {"empty.mdb", ""},
        {"plain.mdb", std::string("SQLite format 3\0", 16) + std::string(4080, '\0')},
        {"random.mdb", random},
    };
    for (const auto& c : cases) {
        const auto file = dir.file(c.name);
        std::ofstream(file, std::ios::binary) << c.contents;
        EXPECT_NE(errorNumber([&] { db::Connection::openFile(file, kPassword); }), 0) << c.name;
        EXPECT_EQ(sys::readFile(file), std::vector<uint8_t>(c.contents.begin(), c.contents.end())) << c.name;
    }
    EXPECT_NE(errorNumber([&] { db::Connection::openFile(dir.file("missing.mdb"), kPassword); }), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.mdb"))) << "opening never creates";
}

TEST_F(Connections, OneSharedConnectionCountedByItsUsers) {
    EXPECT_EQ(db::connectionUsers(path), 0);
    db::Connection a = db::Connection::open(connectionString());
    // Another spelling of the same file joins the same connection.
    db::Connection b = db::Connection::openFile(dir.path() + "/./Quillmere.mdb", kPassword);
    EXPECT_EQ(a.handle(), b.handle());
    db::Connection c = a.share();
    EXPECT_EQ(db::connectionUsers(path), 3);
    EXPECT_EQ(errorNumber([&] { db::Connection::openFile(path, "other"); }), db::kErrNotValidPassword)
        << "a second user must know the password too";

    b.close();
    db::Connection moved = std::move(c);
    EXPECT_EQ(db::connectionUsers(path), 2);
    a.close();
    EXPECT_TRUE(db::isConnectionOpen(path));
    moved.close();
    EXPECT_FALSE(db::isConnectionOpen(path));
}

TEST_F(Connections, CloseAllLeavesUsersWithAClosedConnection) {
    auto rs = open("Select * from Pictures");
    db::Connection other = db::Connection::open(connectionString());
    db::closeAllConnections(path);
    EXPECT_FALSE(db::isConnectionOpen(path));
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(errorNumber([&] { other.handle(); }), db::kErrObjectClosed);
    EXPECT_EQ(errorNumber([&] { rs->addNew(); rs->update(); }), db::kErrObjectClosed);
    rs.reset();
    other.close();
    // A later open starts a new shared connection.
    db::Connection again = db::Connection::open(connectionString());
    EXPECT_EQ(db::connectionUsers(path), 1);
}

// What a kill leaves of a write: a journal whose header it never completed, which the
// engine neither replays nor removes, goes at the next open; a hot one is replayed, not
// removed first; and a journal that another connection is writing stays, so that its
// write completes.
TEST_F(Connections, AStaleJournalGoesAtOpenAHotOrLiveOneIsLeftToTheEngine) {
    addPictures({"a", "b"});
    const std::string journal = path + "-journal";
    const auto pictures = [&] {
        db::Connection c = db::Connection::openFile(path, kPassword);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(c.handle(), "SELECT count(*) FROM Pictures", -1, &stmt, nullptr);
        const int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return n;
    };

    // A write killed in another process before its commit: `rows` of `bytes` each, with a
    // cache of `pages`, so that a large write spills into the file before it ends.
    const auto killedWrite = [&](int rows, int bytes, int pages) {
        const pid_t child = ::fork();
        if (child == 0) {
            sqlite3* raw = db::detail::openExisting(path, kPassword);
            sqlite3_exec(raw, ("PRAGMA cache_size = " + std::to_string(pages) + "; BEGIN").c_str(), nullptr,
                         nullptr, nullptr);
            for (int i = 0; i < rows; ++i)
                sqlite3_exec(raw, ("INSERT INTO Pictures (PhotoDescription, Notes) VALUES ('k" + std::to_string(i) +
                                   "', zeroblob(" + std::to_string(bytes) + "))").c_str(),
                             nullptr, nullptr, nullptr);
            ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };

    // Killed early: the journal's header is still zeroed.
    ASSERT_TRUE(killedWrite(1, 10, 2000));
    ASSERT_TRUE(std::filesystem::exists(journal));
    ASSERT_EQ(sys::readFile(journal).at(0), 0) << "a journal the engine does not replay";
    EXPECT_EQ(pictures(), 2);
    EXPECT_FALSE(std::filesystem::exists(journal));
    sys::writeFile(journal, {});
    EXPECT_EQ(pictures(), 2);
    EXPECT_FALSE(std::filesystem::exists(journal)) << "an empty journal";

    // Killed after its journal was complete and pages of the file were changed.
    ASSERT_TRUE(killedWrite(64, 8000, 2));
    ASSERT_TRUE(std::filesystem::exists(journal));
    ASSERT_NE(sys::readFile(journal).at(0), 0) << "a hot journal";
    EXPECT_EQ(pictures(), 2) << "the killed write was rolled back";
    EXPECT_FALSE(std::filesystem::exists(journal));

    // A write under way on another connection.
    sqlite3* writer = db::detail::openExisting(path, kPassword);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; INSERT INTO Pictures (PhotoDescription) VALUES ('c')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(std::filesystem::exists(journal));
    {
        db::Connection reader = db::Connection::openFile(path, kPassword);
        EXPECT_TRUE(std::filesystem::exists(journal));
    }
    EXPECT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    EXPECT_EQ(pictures(), 3);
}

// The clean-up locks the file in a transaction of its own; a commit that fails must not
// leave that transaction open, holding the file against every other connection.
TEST_F(Connections, AFailedCommitOfTheJournalCheckLeavesNoTransactionOpen) {
    addPictures({"a"});
    sys::writeFile(path + "-journal", {});
    sqlite3* raw = db::detail::openExisting(path, kPassword);
    const auto refuseCommit = [](void*, int action, const char* what, const char*, const char*, const char*) {
        return action == SQLITE_TRANSACTION && what && std::string_view(what) == "COMMIT" ? SQLITE_DENY : SQLITE_OK;
    };
    sqlite3_set_authorizer(raw, refuseCommit, nullptr);
    db::detail::removeStaleJournal(raw, path);
    sqlite3_set_authorizer(raw, nullptr, nullptr);
    EXPECT_NE(sqlite3_get_autocommit(raw), 0) << "the transaction is still open";
    sqlite3* other = db::detail::openExisting(path, kPassword);
    sqlite3_busy_timeout(other, 0);
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO Pictures (PhotoDescription) VALUES ('b')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    sqlite3_close(raw);
}

// A connection of its own for another thread: opened with the key already derived, it reads
// what the record set stores, holds the file while open, and gives way at once to a write
// or a row gone.
TEST_F(Connections, AReadingConnectionReadsStoredBytesWithTheKeyAlreadyDerived) {
    auto rs = open("Select * from Pictures");
    const db::Bytes stored = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const char* name : {"kept", "deleted"}) {
        rs->addNew();
        rs->field("PhotoDescription").setValue(std::string(name));
        rs->field("Photo").appendChunk(db::Bytes(stored));
        rs->update();
    }
    const int users = db::connectionUsers(path);
    const int derivations = db::detail::keyDerivations();
    {
        db::ReadingConnection reading(rs->connection());
        EXPECT_EQ(db::detail::keyDerivations(), derivations);
        EXPECT_EQ(db::connectionUsers(path), users + 1) << "no compaction while it reads";

        {
            db::FieldReader reader = reading.reader(*rs->storedPlaceAt(1, "Photo"));
            db::Bytes read(static_cast<size_t>(reader.size()));
            EXPECT_EQ(reader.readAt(0, read.data(), read.size()), stored.size());
            EXPECT_EQ(read, stored);
        }

        const db::StoredFieldPlace gone = *rs->storedPlaceAt(2, "Photo");
        rs->setAbsolutePosition(2);
        rs->deleteCurrent();
        EXPECT_EQ(errorNumber([&] { reading.reader(gone); }), db::kErrEngine);

        ASSERT_EQ(sqlite3_exec(rs->connection().handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(errorNumber([&] { reading.reader(*rs->storedPlaceAt(1, "Photo")); }), db::kErrEngine);
        EXPECT_NE(errorNumber([&] { db::ReadingConnection another(rs->connection()); }), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "no wait for the lock";
        ASSERT_EQ(sqlite3_exec(rs->connection().handle(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    EXPECT_EQ(db::connectionUsers(path), users);
}

TEST_F(Connections, ConnectionHeldByAStaticClosesCleanlyAtExit) {
    // A re-executed child, so the registry is made after the static that holds the
    // connection and static destruction would tear it down first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string cs = connectionString();
    EXPECT_EXIT(
        {
            static std::unique_ptr<db::Connection> programWide;
            programWide = std::make_unique<db::Connection>(db::Connection::open(cs));
            std::exit(programWide->isOpen() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
