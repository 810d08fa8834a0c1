#pragma once
// Files of the program. Every write goes to a temporary name beside the target and
// is renamed over it only when complete and flushed to disk, so a failed or
// interrupted write leaves the old file as it was.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/error.h"

namespace sys {

// Raises runtime::Error with the matching run-time number (53 file not found,
// 75 path/file access, 61 disk full, ...) when the file cannot be read.
std::vector<uint8_t> readFile(const std::string& path);

// Who may read a file the program creates: everyone the user's umask lets (a picture
// the user saves), or the user alone (the catalogue and the plain copies of its records).
enum class Access { Shared, OwnerOnly };

// Writes the whole file atomically: temporary file, fsync, rename, fsync of the folder.
// Raises runtime::Error on failure, Permission denied (70) for a read-only target; the
// target is then untouched.
void writeFile(const std::string& path, std::span<const uint8_t> bytes, Access access = Access::Shared);

// A scratch file is one the program deletes again and whose loss in a crash costs
// nothing: its writes are still atomic, but not flushed to disk, which would make every
// picture shown wait for the disk. It is always written for the user alone. Marks `path`
// (as written later) as one.
void markScratchFile(const std::string& path);

// A new, empty scratch file under a name of its own: `prefix` + six letters or digits +
// `suffix` (prefix holding the folder). Made exclusively, so that nothing that stood at a
// name, a file, a folder or a link, is touched or followed, and held like a written
// scratch file, its rewrites included, until this process deletes it. Returns its path;
// raises as the write functions do, naming the folder.
std::string makeScratchFile(const std::string& prefix, const std::string& suffix);
// True when this process holds a scratch file at `path`, and the name still means it; a
// file held there that another took away is let go.
bool holdsScratchFile(const std::string& path);

// The writer's partial file beside a target: "." + the target's name (cut short where the
// whole would be too long a name) + kPartialFileMarker + six letters or digits, such as
// ".holiday.png.quillmere-partial.Ab12Cd". The marker is the program's own, so a sweep
// that takes only such names never takes a file of the user's.
inline constexpr const char* kPartialFileMarker = ".quillmere-partial.";
// The target's name (or the start of it) when `fileName` (a name without folder) has
// that form, else "": a write cut off by a kill leaves such a file behind.
std::string partialFileTarget(const std::string& fileName);
bool isPartialFileName(const std::string& fileName);

bool fileExists(const std::string& path);  // a regular file (not a folder)
// A file that nobody may write (no write bit in its mode) is read-only, the platform's
// attribute: no writer replaces it, whoever runs the program (root included, whom the
// system would let write it). False for a missing file or a folder.
bool isReadOnly(const std::string& path);
// Gives a read-only file its owner's write bit back (the attribute set to normal).
// Raises as the write functions do when the mode cannot be changed.
void clearReadOnly(const std::string& path);
bool folderExists(const std::string& path);
// Size in bytes; raises File not found when absent.
uint64_t fileSize(const std::string& path);
// Deletes a file; true when it is gone afterwards (also when it never existed). A scratch
// file this process holds is let go.
bool deleteFile(const std::string& path);
// Held files: a file that a process holds (an advisory lock on it, or where the file
// system has no such locks an owner record beside it naming a process that still runs)
// is one it still needs, and no sweep takes it. The writer holds its partial file from its creation to
// its end; a scratch file stays held after its write, until this process deletes it or
// ends, so that another running copy of the program leaves it alone. A kill lets go of
// everything the process held.
//
// Deletes `path` unless a process holds it (this process's own scratch files excepted,
// which are let go and deleted); true when it is gone afterwards. A folder is never
// deleted, nor a file that cannot be opened to see whether it is held.
bool deleteFileUnlessHeld(const std::string& path);
// deleteFileUnlessHeld for every file directly in `folder` (not a subfolder) whose name
// (without folder) `matches`, and then the folder's owner records of processes that have
// ended; a missing folder has none.
void sweepFiles(const std::string& folder, const std::function<bool(const std::string&)>& matches);

// A file made and held for as long as the object lives, as the writer holds its partial
// file: the compacted copy of the catalogue, which the engine fills, is one.
class HeldFile {
public:
    HeldFile() = default;
    // Creates `path` empty, for the user alone, and holds it. Raises File already
    // exists (58) when there is a file of that name, as the platform's errors otherwise.
    static HeldFile createNew(const std::string& path);
    ~HeldFile() { release(); }
    HeldFile(HeldFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool holds() const { return fd_ >= 0; }
    // Lets go; the file stays as it is.
    void release();

private:
    explicit HeldFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Renames atomically within one file system and flushes the folder.
void renameFile(const std::string& from, const std::string& to);
// Flushes the folder's entries to disk, so a rename or create inside it survives a crash.
void syncFolder(const std::string& folder);

// A file read piece by piece from its start.
class FileReader {
public:
    explicit FileReader(const std::string& path);  // raises as readFile does
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Reads up to length bytes; fewer only at the end of the file. Raises on a read error.
    size_t read(void* data, size_t length);
    // True when no byte is left.
    bool atEnd();
    // Reads up to length bytes from offset on, wherever the pieces read so far ended;
    // fewer only at the end of the file. Raises on a read error.
    size_t readAt(uint64_t offset, void* data, size_t length);
    uint64_t size();  // raises when the file cannot be examined

private:
    std::string path_;
    int fd_ = -1;
};

// A file written piece by piece. Nothing reaches the target until commit(); a writer
// destroyed without commit() removes its partial file, which it holds while it lives.
class FileWriter {
public:
    // Raises when the folder is not writable, or Permission denied (70) when the target
    // is read-only. The temporary file is the user's alone until commit() gives a shared
    // file its mode.
    explicit FileWriter(std::string targetPath, Access access = Access::Shared);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void write(std::span<const uint8_t> bytes);
    void write(const void* data, size_t length);
    uint64_t bytesWritten() const { return written_; }
    // Flushes, renames over the target and flushes the folder.
    void commit();
    // Drops the temporary file; the target stays as it was.
    void abandon();

    const std::string& temporaryPath() const { return tempPath_; }
    // The mode the file gets at commit(), instead of the one its access gives (a save that
    // keeps the mode of the file it replaces).
    void keepMode(unsigned mode) { keptMode_ = int(mode & 07777); }

private:
    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
    uint64_t written_ = 0;
    bool shared_ = false;  // gets the umask's mode at commit()
    int keptMode_ = -1;     // or this one, when set
};

// The error that the last failed file operation of this thread raised, as the platform
// keeps a last-error code: a caller that learns only that something failed from a layer in
// between (GDI+'s Win32Error) reads the cause here. Empty after clearLastFileError().
std::optional<runtime::Error> lastFileError();
void clearLastFileError();

namespace testing {
// Makes the write that would take a file past this many bytes fail as a full disk
// (-1 switches it off). For tests of what a failed write leaves behind.
void failWritesBeyond(int64_t bytes);
// In a forked child that plays another running copy of the program: forgets the scratch
// files the parent holds (their locks and owner records stay the parent's), as a process
// of its own would not know them.
void forgetHeldFiles();
// Makes every advisory lock fail with `error` (ENOLCK, EOPNOTSUPP), as on a file system
// without locks; 0 gives the real locks back.
void failLocksWith(int error);
}  // namespace testing

}  // namespace sys
