#include "support/small_disk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vector>

namespace testsupport {

namespace {

// Made once for each thread that asks, for the kernel unshares mounts for the calling thread
// alone: a mount made on a thread without one of its own would be the machine's. Its mounts
// are private, so none reaches the machine's own.
std::string privateMountNamespace() {
    thread_local const std::string why = [] {
        if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("private mounts: ") + std::strerror(errno);
        return std::string();
    }();
    return why;
}

}  // namespace

SmallDisk::SmallDisk(std::string folder, uint64_t bytes) : folder_(std::move(folder)), thread_(gettid()) {
    why_ = privateMountNamespace();
    if (!why_.empty()) return;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why_ = std::string("mount: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

// On another thread it is not there to let go of: it goes with its thread's namespace.
SmallDisk::~SmallDisk() {
    if (mounted_ && onItsThread()) umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallDisk::onItsThread() const { return gettid() == thread_; }

uint64_t SmallDisk::freeBytes() const {
    if (!mounted_ || !onItsThread()) return 0;
    struct statvfs s {};
    if (statvfs(folder_.c_str(), &s) != 0) return 0;
    return static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
}

void SmallDisk::leaveFree(uint64_t bytes) {
    // Elsewhere the folder is the one beneath the disk, on the machine's own.
    if (!mounted_ || !onItsThread()) return;
    const int fd = open((folder_ + "/.filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    const std::vector<char> block(4096, 0x5a);
    while (freeBytes() > bytes) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), freeBytes() - bytes));
        if (write(fd, block.data(), n) <= 0) break;
    }
    close(fd);
}

}  // namespace testsupport
