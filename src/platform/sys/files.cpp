#include "platform/sys/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/error.h"
#include "platform/sys/file_owners.h"

namespace sys {

namespace {

int64_t g_failBeyond = -1;
thread_local std::optional<runtime::Error> t_lastError;

// mkostemp's template: it puts letters and digits in the place of the six X.
constexpr const char* kTemporarySuffixTemplate = "XXXXXX";
constexpr size_t kTemporarySuffixLength = 6;
constexpr size_t kNameMax = 255;  // bytes of one name in a folder

[[noreturn]] void raiseErrno(int err, const std::string& path) {
    long number;
    switch (err) {
    case ENOENT: number = runtime::kErrFileNotFound; break;
    case ENOTDIR: number = runtime::kErrPathNotFound; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: number = runtime::kErrDiskFull; break;
    case EACCES:
    case EPERM:
    case EROFS: number = runtime::kErrPermissionDenied; break;
    case EIO: number = runtime::kErrDeviceIO; break;
    default: number = runtime::kErrPathFileAccess; break;
    }
    t_lastError = runtime::Error(number, runtime::describeError(number) + " (" + path + ": " + std::strerror(err) + ")");
    throw *t_lastError;
}

std::string folderOf(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::mutex g_scratchMutex;
std::set<std::string> g_scratchFiles;

std::string normalPath(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

bool isScratchFile(const std::string& path) {
    const std::lock_guard lock(g_scratchMutex);
    return g_scratchFiles.count(normalPath(path)) != 0;
}

// The umask without changing it: umask(2) reads it only by setting it, and the mask is
// shared by every thread that shares the file-system state, so a file another thread made
// in between would get none. The kernel shows it in /proc: the calling thread's own (a
// thread that unshared its file-system state has a mask of its own), or on older kernels
// the main thread's; where it shows neither, the mask read once at start serves.
const mode_t g_umaskAtStart = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();

std::optional<mode_t> umaskShownIn(const char* statusPath) {
    std::ifstream status(statusPath);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) continue;
        try {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

mode_t currentUmask() {
    for (const char* status : {"/proc/thread-self/status", "/proc/self/status"})
        if (const auto mask = umaskShownIn(status)) return *mask;
    return g_umaskAtStart;
}

std::atomic<int> g_lockError{0};  // the error every lock fails with, for tests; 0: the real locks

int lockFile(int fd, int operation) {
    if (g_lockError == 0) return ::flock(fd, operation);
    errno = g_lockError;
    return -1;
}

enum class Lock { Taken, HeldByAnother, Unsupported };

// The exclusive lock on a file, waited for or not. A file system without advisory locks
// (NFS without its lock service, some SMB and FUSE mounts) answers as such, which says
// nothing of whether another process holds the file; only EWOULDBLOCK says that one does.
Lock lockExclusively(int fd, bool wait) {
    for (;;) {
        if (lockFile(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return Lock::Taken;
        switch (errno) {
        case EINTR: continue;
        case EWOULDBLOCK: return Lock::HeldByAnother;
        case ENOLCK:
        case EOPNOTSUPP:
        case ENOSYS:
        case EINVAL: return Lock::Unsupported;
        default: return wait ? Lock::Unsupported : Lock::HeldByAnother;  // a sweep keeps what it cannot tell
        }
    }
}

// The owner records of the files this process holds where locks are missing, by the
// descriptor that holds each.
std::mutex g_recordsMutex;
std::map<int, std::string> g_ownerRecords;

// Closes a descriptor that held a file, and deletes the file's owner record if it had one.
void closeHeld(int fd) {
    {
        const std::lock_guard lock(g_recordsMutex);
        if (const auto it = g_ownerRecords.find(fd); it != g_ownerRecords.end()) {
            ::unlink(it->second.c_str());
            g_ownerRecords.erase(it);
        }
    }
    ::close(fd);
}

// Holds a file this process has just made in `folder`: by its lock, or where there are
// no locks by an owner record. False when a sweep took the file before it was held: its
// name is free again.
bool holdNewFile(int fd, const std::string& folder) {
    struct stat st {};
    if (lockExclusively(fd, true) == Lock::Unsupported && ::fstat(fd, &st) == 0) {
        std::string record = recordOwnership(folder, st.st_ino);
        if (!record.empty()) {
            const std::lock_guard lock(g_recordsMutex);
            g_ownerRecords[fd] = std::move(record);
        }
    }
    return ::fstat(fd, &st) != 0 || st.st_nlink > 0;
}

// A new file that `make` makes (raising where it cannot) in `folder`, held; made again
// where a sweep of another process takes it before it is held, a few times at most. The
// error then names `named`.
int makeHeldFile(const std::function<int()>& make, const std::string& folder, const std::string& named) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = make();
        if (holdNewFile(fd, folder)) return fd;
        closeHeld(fd);
    }
    raiseErrno(EBUSY, named);
}

// The scratch files this process holds after their write, by path, with the descriptors
// that hold them.
std::mutex g_heldMutex;
std::map<std::string, int> g_heldScratch;

void holdScratchFile(const std::string& path, int fd) {
    const std::lock_guard lock(g_heldMutex);
    const auto [it, fresh] = g_heldScratch.emplace(normalPath(path), fd);
    if (!fresh) {
        closeHeld(it->second);  // an earlier file of that name, which the rename replaced
        it->second = fd;
    }
}

void letGoOfScratchFile(const std::string& path) {
    const std::lock_guard lock(g_heldMutex);
    const auto it = g_heldScratch.find(normalPath(path));
    if (it == g_heldScratch.end()) return;
    closeHeld(it->second);
    g_heldScratch.erase(it);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Lets go of the scratch file this process holds that is this very file, under whatever
// name; true when there was one.
bool letGoOfOwnFile(const struct stat& file) {
    const std::lock_guard lock(g_heldMutex);
    for (auto it = g_heldScratch.begin(); it != g_heldScratch.end(); ++it) {
        struct stat held {};
        if (::fstat(it->second, &held) == 0 && sameFile(held, file)) {
            closeHeld(it->second);
            g_heldScratch.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string makeScratchFile(const std::string& prefix, const std::string& suffix) {
    const std::string folder = folderOf(prefix + "-");
    std::string made;
    const int fd = makeHeldFile(
        [&] {
            std::string name = prefix + kTemporarySuffixTemplate + suffix;
            const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
            if (fd < 0) raiseErrno(errno, folder);
            made = name;
            return fd;
        },
        folder, folder);
    markScratchFile(made);
    holdScratchFile(made, fd);
    return made;
}

bool holdsScratchFile(const std::string& path) {
    const std::lock_guard lock(g_heldMutex);
    const auto it = g_heldScratch.find(normalPath(path));
    if (it == g_heldScratch.end()) return false;
    struct stat held {}, named {};
    if (::fstat(it->second, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && sameFile(held, named)) return true;
    closeHeld(it->second);
    g_heldScratch.erase(it);
    return false;
}

void markScratchFile(const std::string& path) {
    const std::lock_guard lock(g_scratchMutex);
    g_scratchFiles.insert(normalPath(path));
}

std::string partialFileTarget(const std::string& fileName) {
    const std::string_view marker(kPartialFileMarker);
    // "." + at least one character + the marker + the suffix
    if (fileName.size() < 2 + marker.size() + kTemporarySuffixLength || fileName.front() != '.') return {};
    const size_t at = fileName.size() - kTemporarySuffixLength - marker.size();
    if (fileName.compare(at, marker.size(), marker) != 0 || fileName.find('/') != std::string::npos) return {};
    for (size_t i = at + marker.size(); i < fileName.size(); ++i) {
        const char c = fileName[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
    }
    return fileName.substr(1, at - 1);
}

bool isPartialFileName(const std::string& fileName) { return !partialFileTarget(fileName).empty(); }

std::optional<runtime::Error> lastFileError() { return t_lastError; }
void clearLastFileError() { t_lastError.reset(); }

namespace testing {
void failWritesBeyond(int64_t bytes) { g_failBeyond = bytes; }

void failLocksWith(int error) { g_lockError = error; }

void forgetHeldFiles() {
    const std::lock_guard lock(g_heldMutex);
    // Closing a copy of a descriptor keeps the lock for the parent's own, and the
    // parent's owner records stay.
    for (const auto& [path, fd] : g_heldScratch) ::close(fd);
    g_heldScratch.clear();
    const std::lock_guard records(g_recordsMutex);
    g_ownerRecords.clear();
}
}  // namespace testing

std::vector<uint8_t> readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) raiseErrno(errno, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        raiseErrno(err, path);
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            raiseErrno(err, path);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

FileReader::FileReader(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) raiseErrno(errno, path);
}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

// Up to length bytes, from the file position or, when given, from offset on; fewer only
// at the end of the file.
size_t readFully(int fd, const std::string& path, void* data, size_t length, const uint64_t* offset) {
    auto* p = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = offset ? ::pread(fd, p + done, length - done, static_cast<off_t>(*offset + done))
                                 : ::read(fd, p + done, length - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            raiseErrno(errno, path);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace

size_t FileReader::read(void* data, size_t length) { return readFully(fd_, path_, data, length, nullptr); }

bool FileReader::atEnd() {
    uint8_t probe;
    return read(&probe, 1) == 0;
}

size_t FileReader::readAt(uint64_t offset, void* data, size_t length) {
    return readFully(fd_, path_, data, length, &offset);
}

uint64_t FileReader::size() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) raiseErrno(errno, path_);
    return static_cast<uint64_t>(st.st_size);
}

void writeFile(const std::string& path, std::span<const uint8_t> bytes, Access access) {
    FileWriter writer(path, access);
    writer.write(bytes);
    writer.commit();
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// A regular file without any write bit: the read-only attribute (a folder has none).
bool readOnly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0; }

}  // namespace

bool isReadOnly(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && readOnly(st);
}

void clearReadOnly(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) raiseErrno(errno, path);
    if (readOnly(st) && ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) raiseErrno(errno, path);
}

bool folderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint64_t fileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) raiseErrno(errno, path);
    return static_cast<uint64_t>(st.st_size);
}

bool deleteFile(const std::string& path) {
    const bool gone = ::unlink(path.c_str()) == 0 || errno == ENOENT;
    if (gone) letGoOfScratchFile(path);
    return gone;
}

bool deleteFileUnlessHeld(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) return errno == ENOENT;
    if (!S_ISREG(named.st_mode)) return false;
    if (letGoOfOwnFile(named)) return deleteFile(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    const Lock lock = lockExclusively(fd, false);
    struct stat opened {};
    bool unheld = lock == Lock::Taken;
    if (lock == Lock::Unsupported && ::fstat(fd, &opened) == 0)
        unheld = !heldByRunningOwner(folderOf(path), opened.st_ino);
    bool gone = false;
    if (unheld) {
        // Deleted while locked, so its owner, should it be taking the lock just now, finds
        // it gone; and only if the name still means the file that was looked at. Without
        // locks the look at the records and the delete are two steps: a maker that records
        // itself just between them loses its new file unless its own look after recording
        // (holdNewFile) comes later, a gap this narrows but cannot close.
        struct stat locked {}, now {};
        if (::fstat(fd, &locked) == 0 && ::lstat(path.c_str(), &now) == 0 && sameFile(locked, now))
            gone = ::unlink(path.c_str()) == 0 || errno == ENOENT;
    }
    ::close(fd);
    return gone;
}

void sweepFiles(const std::string& folder, const std::function<bool(const std::string&)>& matches) {
    std::vector<std::string> doomed;  // gathered first: the folder is not changed while it is read
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        if (it->is_directory(statusError)) continue;
        if (matches(it->path().filename().string())) doomed.push_back(it->path().string());
    }
    for (const std::string& path : doomed) deleteFileUnlessHeld(path);
    removeRecordsOfEndedOwners(folder);
}

HeldFile HeldFile::createNew(const std::string& path) {
    return HeldFile(makeHeldFile(
        [&] {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST)
                throw runtime::Error(runtime::kErrFileAlreadyExists, "The file '" + path + "' exists already.");
            if (fd < 0) raiseErrno(errno, path);
            return fd;
        },
        folderOf(path), path));
}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void HeldFile::release() {
    if (fd_ >= 0) closeHeld(fd_);
    fd_ = -1;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) raiseErrno(errno, folder);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL) raiseErrno(err, folder);
}

void renameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) raiseErrno(errno, to);
    syncFolder(folderOf(to));
}

namespace {

// "." + the target's name + the marker + the template, the name cut short (never inside
// a character) where the whole would be longer than a folder allows.
std::string partialNameTemplate(const std::string& targetName) {
    const size_t room = kNameMax - 1 - std::strlen(kPartialFileMarker) - kTemporarySuffixLength;
    size_t keep = std::min(targetName.size(), room);
    while (keep > 0 && keep < targetName.size() && (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80)
        --keep;
    return "." + targetName.substr(0, keep) + kPartialFileMarker + kTemporarySuffixTemplate;
}

}  // namespace

FileWriter::FileWriter(std::string targetPath, Access access) : target_(std::move(targetPath)) {
    // The rename would replace a read-only file as readily as any other; the platform's
    // programs cannot open one for writing.
    if (isReadOnly(target_)) raiseErrno(EACCES, target_);
    const std::filesystem::path target(target_);
    const std::string partialName = partialNameTemplate(target.filename().string());
    const std::string pattern =
        target.parent_path().empty() ? partialName : (target.parent_path() / partialName).string();
    // A sweep of another process may take the new file before it is held; another name
    // is then made.
    fd_ = makeHeldFile(
        [&] {
            std::vector<char> name(pattern.begin(), pattern.end());
            name.push_back('\0');
            const int fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd < 0) raiseErrno(errno, target_);
            tempPath_ = name.data();
            return fd;
        },
        folderOf(target_), target_);
    // mkostemp makes the file 0600, and so it stays while it is written: a write cut off
    // by a kill leaves it behind, readable by the user alone. A shared file gets its
    // final mode only when it is complete (commit).
    shared_ = access == Access::Shared && !isScratchFile(target_);
}

FileWriter::~FileWriter() { abandon(); }

void FileWriter::write(std::span<const uint8_t> bytes) { write(bytes.data(), bytes.size()); }

void FileWriter::write(const void* data, size_t length) {
    if (fd_ < 0) throw runtime::Error(runtime::kErrPathFileAccess, "File is not open for writing");
    const auto* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        size_t piece = length;
        if (g_failBeyond >= 0) {
            const uint64_t room = written_ < static_cast<uint64_t>(g_failBeyond)
                                      ? static_cast<uint64_t>(g_failBeyond) - written_
                                      : 0;
            if (room == 0) {
                abandon();
                raiseErrno(ENOSPC, target_);
            }
            piece = std::min<uint64_t>(piece, room);
        }
        const ssize_t n = ::write(fd_, p, piece);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            abandon();
            raiseErrno(err, target_);
        }
        p += n;
        length -= static_cast<size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
}

void FileWriter::commit() {
    if (fd_ < 0) throw runtime::Error(runtime::kErrPathFileAccess, "File is not open for writing");
    const bool durable = !isScratchFile(target_);
    // A saved picture should be as readable as any file the user makes; set before the
    // flush, so that the mode reaches the disk with the bytes.
    if (keptMode_ >= 0) {
        ::fchmod(fd_, mode_t(keptMode_));
    } else if (shared_) {
        ::fchmod(fd_, 0666 & ~currentUmask());
    }
    if (durable && ::fsync(fd_) != 0) {
        const int err = errno;
        abandon();
        raiseErrno(err, target_);
    }
    // Renamed while still held, so that no sweep takes the complete file just before.
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        abandon();
        raiseErrno(err, target_);
    }
    tempPath_.clear();
    if (durable) {
        // The bytes are on disk already: a late error of the close can lose nothing.
        closeHeld(fd_);
    } else {
        holdScratchFile(target_, fd_);
    }
    fd_ = -1;
    if (durable) syncFolder(folderOf(target_));
}

void FileWriter::abandon() {
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    if (fd_ >= 0) {
        closeHeld(fd_);
        fd_ = -1;
    }
}

}  // namespace sys
