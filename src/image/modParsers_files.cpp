// modParsers: image files through file handles, and the probe for library functions.

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "image/modParsers.h"
#include "platform/sys/files.h"
#include "platform/sys/libraries.h"

namespace modParsers {

FileHandle::FileHandle() = default;

// Closing here means a written file that was neither abandoned nor failed replaces its target when
// the handle goes out of scope.
FileHandle::~FileHandle() { Close(); }

// The source is left with fd_ -1 and no writer, so its own destructor's Close finds nothing and
// does nothing.
FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), writer_(std::move(other.writer_)),
      writeFailed_(other.writeFailed_), keepMode_(other.keepMode_),
      hasKeepMode_(other.hasKeepMode_) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        // The file this handle already holds is closed or committed before it takes over the other
        // one.
        Close();
        fd_ = std::exchange(other.fd_, -1);
        writer_ = std::move(other.writer_);
        writeFailed_ = other.writeFailed_;
        keepMode_ = other.keepMode_;
        hasKeepMode_ = other.hasKeepMode_;
    }
    return *this;
}

int64_t FileHandle::Size() const {
    if (writer_) return int64_t(writer_->bytesWritten());
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return int64_t(st.st_size);
}

bool FileHandle::Seek(int64_t offset) {
    // A writer is sequential, so only its current position counts as a successful seek.
    if (writer_) return offset == int64_t(writer_->bytesWritten());
    if (fd_ < 0 || offset < 0) return false;
    return ::lseek(fd_, off_t(offset), SEEK_SET) == off_t(offset);
}

int64_t FileHandle::Read(std::span<uint8_t> buffer) {
    if (fd_ < 0) return -1;
    size_t done = 0;
    // read may return fewer bytes than asked, so it loops; EINTR retries, and 0 means end of file.
    while (done < buffer.size()) {
        const ssize_t n = ::read(fd_, buffer.data() + done, buffer.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return int64_t(done);
}

bool FileHandle::Write(std::span<const uint8_t> bytes) {
    // After one failed write, every later write is refused, so a partial file is never committed.
    if (!writer_ || writeFailed_) return false;
    try {
        writer_->write(bytes);
        return true;
    } catch (const std::exception&) {
        // The writer has dropped its temporary file; the target stays as it was.
        writeFailed_ = true;
        return false;
    }
}

bool FileHandle::Close() {
    if (fd_ >= 0) {
        // fd_ is reset even when close fails, so a second Close returns false.
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        return closed;
    }
    if (!writer_) return false;
    // The writer is taken out first, so the handle is no longer valid whatever the commit gives.
    auto writer = std::move(writer_);
    if (writeFailed_) return false;
    try {
        // The former mode bits are applied before the commit, so the replacing file carries them.
        if (hasKeepMode_) writer->keepMode(unsigned(keepMode_));
        writer->commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void FileHandle::Abandon() {
    if (writer_) {
        writer_->abandon();
        writer_.reset();
    }
    if (fd_ >= 0) Close();
}

FileHandle OpenImageFileHandle(const std::string& FileName, bool bOpen, bool bUnicode) {
    FileHandle handle;
    // An empty name gives an invalid handle.
    if (FileName.empty()) return handle;
    struct stat st {};
    const bool exists = ::stat(FileName.c_str(), &st) == 0;
    if (bOpen) {
        // A missing file or a non-regular file is refused; a failed open leaves fd_ at -1, so the
        // handle stays invalid.
        if (!exists || !S_ISREG(st.st_mode)) return handle;
        handle.fd_ = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
        return handle;
    }
    if (exists && S_ISDIR(st.st_mode)) return handle;
    try {
        // A writer that throws while being made leaves the handle invalid.
        handle.writer_ = std::make_unique<sys::FileWriter>(FileName);
    } catch (const std::exception&) {
        return handle;
    }
    if (exists) {
        // All permission bits, including set-id and sticky, are kept for the commit.
        handle.keepMode_ = unsigned(st.st_mode & 07777);
        handle.hasKeepMode_ = true;
    }
    return handle;
}

bool DeleteImageFile(const std::string& FileName, bool bUnicode) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link is removed itself rather than its target.
    if (FileName.empty() || ::lstat(FileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(FileName.c_str()) == 0;
}

bool ImageFileExists(const std::string& FileName, bool bUnicode) {
    struct stat st {};
    // stat follows links, so a dangling link counts as absent.
    return !FileName.empty() && ::stat(FileName.c_str(), &st) == 0;
}

bool IsDllFunctionAvailable(const std::string& DllName, const std::string& FunctionName) {
    const sys::LibraryHandle library = sys::LoadLibrary(DllName);
    if (!library) return false;
    const bool found = sys::GetProcAddress(library, FunctionName) != nullptr;
    // The library is freed before returning; only whether the function was found is kept.
    sys::FreeLibrary(library);
    return found;
}

}  // namespace modParsers
