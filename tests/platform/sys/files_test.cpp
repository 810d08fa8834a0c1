#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/program_folder.h"
#include "support/other_process.h"
#include "support/temp_folder.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

size_t entriesIn(const std::string& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

class Files : public ::testing::Test {
protected:
    void TearDown() override {
        sys::testing::failWritesBeyond(-1);
        sys::testing::failLocksWith(0);
    }
    testsupport::TempFolder dir;
};

TEST_F(Files, WriteThenReadBack) {
    const auto path = dir.file("a.bin");
    sys::writeFile(path, bytes("hello"));
    EXPECT_EQ(sys::readFile(path), bytes("hello"));
    EXPECT_EQ(sys::fileSize(path), 5u);
    EXPECT_TRUE(sys::fileExists(path));
    EXPECT_FALSE(sys::fileExists(dir.path()));
    EXPECT_TRUE(sys::folderExists(dir.path()));
}

TEST_F(Files, WriteThatFailsMidwayLeavesOldFileIntact) {
    // Scratch files skip only the flushes: their writes are as atomic as any.
    sys::markScratchFile(dir.file("scratch.bin"));
    for (const char* name : {"catalogue.bin", "scratch.bin"}) {
        SCOPED_TRACE(name);
        const auto path = dir.file(name);
        sys::testing::failWritesBeyond(-1);
        sys::writeFile(path, bytes("old contents"));
        sys::testing::failWritesBeyond(4);
        try {
            sys::writeFile(path, bytes("new and longer contents"));
            FAIL() << "the write should have failed";
        } catch (const runtime::Error& e) {
            EXPECT_EQ(e.number(), runtime::kErrDiskFull);
        }
        EXPECT_EQ(sys::readFile(path), bytes("old contents"));
        sys::testing::failWritesBeyond(-1);
        sys::writeFile(path, bytes("new"));
        EXPECT_EQ(sys::readFile(path), bytes("new"));
    }
    EXPECT_EQ(entriesIn(dir.path()), 2u) << "no temporary file may stay";
}

TEST_F(Files, AbandonedWriterLeavesNothingBehind) {
    const auto path = dir.file("x.bmp");
    sys::writeFile(path, bytes("keep"));
    {
        sys::FileWriter writer(path);
        writer.write(bytes("partial"));
        EXPECT_TRUE(sys::fileExists(writer.temporaryPath()));
    }  // interrupted before commit
    EXPECT_EQ(sys::readFile(path), bytes("keep"));
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST_F(Files, ErrorsCarryRunTimeNumbers) {
    try {
        sys::readFile(dir.file("missing"));
        FAIL();
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.number(), runtime::kErrFileNotFound);
    }
    try {
        sys::writeFile(dir.file("no/such/folder/f"), bytes("x"));
        FAIL();
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.number(), runtime::kErrFileNotFound);
    }
    EXPECT_TRUE(sys::deleteFile(dir.file("never-was")));
    EXPECT_THROW(sys::readFile(dir.path()), runtime::Error);
}

// Read-only is a mode without any write bit: the platform's attribute, which stops
// every writer, root's too (whom the system lets write such a file).
TEST_F(Files, ReadOnlyFilesAreNotReplaced) {
    const struct { mode_t mode; bool readOnly; } cases[] = {
        {0444, true}, {0400, true}, {0555, true}, {0000, true},
        {0644, false}, {0200, false}, {0464, false}, {0446, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode);
        const auto path = dir.file("picture.png");
        std::filesystem::remove(path);
        sys::writeFile(path, bytes("old"));
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(sys::isReadOnly(path), c.readOnly);
        if (c.readOnly) {
            try {
                sys::writeFile(path, bytes("new"));
                FAIL() << "a read-only file was replaced";
            } catch (const runtime::Error& e) {
                EXPECT_EQ(e.number(), runtime::kErrPermissionDenied);
            }
            EXPECT_THROW(sys::FileWriter writer(path), runtime::Error);
            EXPECT_EQ(sys::readFile(path), bytes("old"));
            EXPECT_EQ(testsupport::modeOf(path), c.mode) << "the mode is kept";
            // With the attribute cleared it is written as any other.
            sys::clearReadOnly(path);
            EXPECT_FALSE(sys::isReadOnly(path));
        }
        sys::writeFile(path, bytes("new"));
        EXPECT_EQ(sys::readFile(path), bytes("new"));
        EXPECT_EQ(entriesIn(dir.path()), 1u) << "no temporary file may stay";
    }
    EXPECT_FALSE(sys::isReadOnly(dir.file("missing")));
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    EXPECT_FALSE(sys::isReadOnly(dir.path())) << "a folder is not a read-only file";
    ::chmod(dir.path().c_str(), 0755);
}

TEST_F(Files, EmptyFileIsWritten) {
    const auto path = dir.file("empty");
    sys::writeFile(path, {});
    EXPECT_TRUE(sys::fileExists(path));
    EXPECT_EQ(sys::fileSize(path), 0u);
}

TEST_F(Files, PrivateAndScratchFilesAreForTheUserAloneOthersFollowTheUmask) {
    const mode_t mask = ::umask(022);
    sys::markScratchFile(dir.file("scratch"));
    const struct { const char* name; sys::Access access; mode_t mode; } cases[] = {
        {"picture", sys::Access::Shared, 0644},
        {"catalogue", sys::Access::OwnerOnly, 0600},
        {"scratch", sys::Access::Shared, 0600},
    };
    for (const auto& c : cases) {
        sys::writeFile(dir.file(c.name), bytes("x"), c.access);
        EXPECT_EQ(testsupport::modeOf(dir.file(c.name)), c.mode) << c.name;
    }
    ::umask(mask);
}

// A write cut off by a kill leaves its temporary file behind: whatever the target's mode
// will be, the partial bytes are readable by the user alone until the write completes.
TEST_F(Files, AFileBeingWrittenIsTheUsersAloneUntilItIsComplete) {
    const mode_t mask = ::umask(022);
    const struct { const char* name; sys::Access access; mode_t mode; } cases[] = {
        {"picture.png", sys::Access::Shared, 0644},
        {"catalogue.mdb", sys::Access::OwnerOnly, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sys::FileWriter writer(dir.file(c.name), c.access);
        writer.write(bytes("partial"));
        EXPECT_EQ(testsupport::modeOf(writer.temporaryPath()), 0600u);
        writer.write(bytes(" and the rest"));
        writer.commit();
        EXPECT_EQ(testsupport::modeOf(dir.file(c.name)), c.mode);
    }
    ::umask(mask);
}

// A shared file gets the umask's mode without the umask being touched: it is the whole
// process's, and a file another thread makes meanwhile must get it too. Only a race
// shows the fault, so the test gives it many chances; it cannot fail without it.
TEST_F(Files, ASharedWriteLeavesTheUmaskInForceForOtherThreads) {
    const mode_t mask = ::umask(022);
    std::atomic<bool> stop{false};
    std::atomic<int> made{0}, unmasked{0};
    std::thread maker([&] {
        const std::string path = dir.file("another thread's file");
        while (!stop) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) continue;
            struct stat st {};
            if (::fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0644) ++unmasked;
            ++made;
            ::close(fd);
            ::unlink(path.c_str());
        }
    });
    for (int i = 0; i < 300; ++i) sys::writeFile(dir.file("picture.png"), bytes("x"));
    stop = true;
    maker.join();
    ::umask(mask);
    EXPECT_GT(made, 0);
    EXPECT_EQ(unmasked, 0);
    EXPECT_EQ(testsupport::modeOf(dir.file("picture.png")), 0644u);
}

// A thread that unshared its file-system state has a umask of its own, and its shared
// files follow that one, not the main thread's.
TEST_F(Files, ASharedFileFollowsTheUmaskOfTheThreadThatWritesIt) {
    const mode_t mask = ::umask(022);
    std::optional<unsigned> mode;
    std::thread own([&] {
        if (::unshare(CLONE_FS) != 0) return;
        ::umask(077);
        sys::writeFile(dir.file("private.png"), bytes("x"));
        mode = testsupport::modeOf(dir.file("private.png"));
    });
    own.join();
    sys::writeFile(dir.file("shared.png"), bytes("x"));
    ::umask(mask);
    ASSERT_TRUE(mode) << "the thread could not have a file-system state of its own";
    EXPECT_EQ(*mode, 0600u);
    EXPECT_EQ(testsupport::modeOf(dir.file("shared.png")), 0644u);
}

// Only the matching files go; a folder of a matching name, and every other file, stay.
TEST_F(Files, SweepingTakesOnlyTheMatchingFiles) {
    for (const char* name : {"a.old", "b.old", "c.new"}) sys::writeFile(dir.file(name), bytes("x"));
    std::filesystem::create_directory(dir.file("d.old"));
    const auto isOld = [](const std::string& name) { return name.ends_with(".old"); };
    sys::sweepFiles(dir.path(), isOld);
    EXPECT_FALSE(sys::fileExists(dir.file("a.old")));
    EXPECT_FALSE(sys::fileExists(dir.file("b.old")));
    EXPECT_TRUE(sys::fileExists(dir.file("c.new")));
    EXPECT_TRUE(sys::folderExists(dir.file("d.old")));
    sys::sweepFiles(dir.file("no such folder"), isOld);  // nothing to do, nothing raised
}

// The partial file's name carries the program's marker, which no user's file has; it
// leads back to its target, whose name is cut short where the whole would not fit.
TEST_F(Files, ThePartialFilesNameHasTheMarkerAndLeadsBackToItsTarget) {
    // 250 bytes, the cut falling inside a two-byte letter
    const std::string longName = std::string(228, 'a') + "\u00e9\u00e9\u00e9" + std::string(12, 'y') + ".png";
    for (const std::string& target : {std::string("TmpFile1.png"), std::string(".hidden"), longName}) {
        SCOPED_TRACE(target.size());
        sys::FileWriter writer(dir.file(target));
        const std::string partial = std::filesystem::path(writer.temporaryPath()).filename().string();
        EXPECT_LE(partial.size(), 255u);
        EXPECT_TRUE(sys::isPartialFileName(partial)) << partial;
        const std::string back = sys::partialFileTarget(partial);
        EXPECT_EQ(back, target.substr(0, back.size()));
        EXPECT_GE(back.size(), std::min<size_t>(target.size(), 200));
        writer.write(bytes("whole"));
        writer.commit();
        EXPECT_EQ(sys::readFile(dir.file(target)), bytes("whole")) << "a long name is saved too";
    }
    const struct { const char* name; const char* target; } cases[] = {
        {".Quillmere.mdb.quillmere-partial.Ab12Cd", "Quillmere.mdb"},
        {".a.quillmere-partial.000000", "a"},
        {"..a.quillmere-partial.zzzzzz", ".a"},
        {".holiday.png.backup", ""},  // the user's own files of the writer's old form
        {".holiday.jpg.before", ""},
        {".scan.tif.orig01", ""},
        {"Quillmere.mdb.quillmere-partial.Ab12Cd", ""},
        {".Quillmere.mdb.quillmere-partial.Ab12C", ""},
        {".Quillmere.mdb.quillmere-partial.Ab12Cde", ""},
        {".Quillmere.mdb.quillmere-partial-Ab12Cd", ""},
        {".Quillmere.mdb.quillmere-partial.Ab_2Cd", ""},
        {".quillmere-partial.Ab12Cd", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sys::partialFileTarget(c.name), c.target) << c.name;
}

// A write under way in another process holds its partial file: a sweep leaves it, and
// the write then completes; the same partial file left by a kill is taken.
TEST_F(Files, ASweepLeavesAPartialFileThatAnotherProcessHolds) {
    const auto isPartial = [](const std::string& name) { return sys::isPartialFileName(name); };
    const std::string target = dir.file("holiday.png");
    std::optional<sys::FileWriter> writer;
    testsupport::OtherProcess other([&] {
        writer.emplace(target);
        writer->write(bytes("picture"));
        return writer->temporaryPath();
    }, [&] { writer->commit(); });
    ASSERT_FALSE(other.told().empty());
    EXPECT_FALSE(sys::deleteFileUnlessHeld(other.told()));
    sys::sweepFiles(dir.path(), isPartial);
    EXPECT_TRUE(sys::fileExists(other.told()));
    ASSERT_TRUE(other.finish());
    EXPECT_EQ(sys::readFile(target), bytes("picture"));

    // A write of this process is held as well, until its end.
    sys::FileWriter own(dir.file("own.png"));
    sys::sweepFiles(dir.path(), isPartial);
    EXPECT_TRUE(sys::fileExists(own.temporaryPath()));

    std::optional<sys::FileWriter> killed;
    auto dies = std::make_unique<testsupport::OtherProcess>([&] {
        killed.emplace(dir.file("killed.png"));
        killed->write(bytes("half"));
        return killed->temporaryPath();
    });
    const std::string partial = dies->told();
    ASSERT_FALSE(partial.empty());
    dies.reset();  // killed while writing
    sys::sweepFiles(dir.path(), isPartial);
    EXPECT_FALSE(sys::fileExists(partial)) << "nobody holds what a kill left";
    EXPECT_TRUE(sys::fileExists(own.temporaryPath()));
}

// A scratch file stays held after its write, against every other process's sweep, until
// this process deletes it; this process's own sweep lets go of it and takes it.
TEST_F(Files, AScratchFileIsHeldUntilThisProcessLetsGoOfIt) {
    const auto all = [](const std::string&) { return true; };
    const std::string scratch = dir.file("TmpFile1.png");
    sys::markScratchFile(scratch);
    sys::writeFile(scratch, bytes("record"));
    const auto sweptElsewhere = [&] {
        testsupport::OtherProcess other([&] {
            sys::sweepFiles(dir.path(), all);
            return std::string(sys::fileExists(scratch) ? "kept" : "taken");
        });
        return other.told();
    };
    EXPECT_EQ(sweptElsewhere(), "kept");
    sys::writeFile(scratch, bytes("another record"));  // the new file is held in its place
    EXPECT_EQ(sweptElsewhere(), "kept");
    sys::sweepFiles(dir.path(), all);
    EXPECT_FALSE(sys::fileExists(scratch));

    sys::writeFile(scratch, bytes("record"));
    EXPECT_TRUE(sys::deleteFile(scratch));
    sys::writeFile(dir.file("plain.bin"), bytes("x"));  // nobody holds a finished file
    EXPECT_EQ(sweptElsewhere(), "taken");
    EXPECT_FALSE(sys::fileExists(dir.file("plain.bin")));
}

TEST_F(Files, AHeldFileIsMadeNewAndKeptFromSweepsUntilLetGo) {
    const std::string copy = dir.file("QuillmereC.mdb");
    sys::HeldFile held = sys::HeldFile::createNew(copy);
    EXPECT_EQ(testsupport::modeOf(copy), 0600u);
    try {
        sys::HeldFile::createNew(copy);
        FAIL() << "an existing file was made anew";
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.number(), runtime::kErrFileAlreadyExists);
    }
    EXPECT_FALSE(sys::deleteFileUnlessHeld(copy));
    held.release();
    EXPECT_TRUE(sys::deleteFileUnlessHeld(copy));
    EXPECT_FALSE(sys::fileExists(copy));
}

// On a file system without advisory locks a process holds its files by owner records: a
// sweep leaves what a running process holds, and its write completes; it takes what a
// killed one held, and the records with it; this process's own held file stays until
// let go.
TEST_F(Files, WithoutLocksASweepTellsARunningHolderFromAKilledOne) {
    const std::string scratch = dir.file("TmpFile1.png"), copy = dir.file("QuillmereC.mdb");
    const auto ours = [](const std::string& name) {
        return sys::isPartialFileName(name) || name == "TmpFile1.png" || name == "QuillmereC.mdb";
    };
    std::optional<sys::FileWriter> writer;
    std::optional<sys::HeldFile> held;
    const auto atWork = [&] {
        sys::markScratchFile(scratch);
        sys::writeFile(scratch, bytes("record"));
        held.emplace(sys::HeldFile::createNew(copy));
        writer.emplace(dir.file("holiday.png"));
        writer->write(bytes("picture"));
        return writer->temporaryPath();
    };
    for (const int error : {ENOLCK, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        sys::testing::failLocksWith(error);
        {
            testsupport::OtherProcess running(atWork, [&] { writer->commit(); });
            ASSERT_FALSE(running.told().empty());
            sys::sweepFiles(dir.path(), ours);
            for (const std::string& path : {scratch, copy, running.told()}) EXPECT_TRUE(sys::fileExists(path)) << path;
            ASSERT_TRUE(running.finish());
            EXPECT_EQ(sys::readFile(dir.file("holiday.png")), bytes("picture"));
        }
        ASSERT_TRUE(std::filesystem::remove(dir.file("holiday.png")));
        sys::sweepFiles(dir.path(), ours);  // what the ended process held, and its records
        EXPECT_EQ(entriesIn(dir.path()), 0u);

        auto killed = std::make_unique<testsupport::OtherProcess>(atWork);
        const std::string partial = killed->told();
        ASSERT_FALSE(partial.empty());
        killed.reset();
        sys::HeldFile own = sys::HeldFile::createNew(dir.file("own.mdb"));
        sys::sweepFiles(dir.path(), [&](const std::string& name) { return ours(name) || name == "own.mdb"; });
        EXPECT_EQ(entriesIn(dir.path()), 2u) << "this process's own file and its record";
        EXPECT_TRUE(sys::fileExists(dir.file("own.mdb")));
        own.release();
        EXPECT_EQ(entriesIn(dir.path()), 1u) << "let go: the record is gone";
        EXPECT_TRUE(sys::deleteFileUnlessHeld(dir.file("own.mdb")));
    }
    sys::testing::failLocksWith(0);
}

TEST(ProgramFolder, IsTheExecutablesFolderUnlessOverridden) {
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(sys::programFolder(), exe.parent_path().string());
    sys::setProgramFolder("/tmp/somewhere/");
    EXPECT_EQ(sys::programFolder(), "/tmp/somewhere");
    sys::setProgramFolder("");
    EXPECT_EQ(sys::programFolder(), exe.parent_path().string());
}

}  // namespace
