#pragma once
// A real full disk for tests: a tmpfs of a given size mounted over a folder, in a mount
// namespace of the test's own, so that no other process sees it and it goes with the test
// program whatever happens. Mounting needs root; where it is refused, mounted() is false and
// the test skips.
//
// The kernel gives a thread a mount namespace of its own, not the process: the disk is there
// only for the thread that made it (each thread that makes one gets a namespace of its own).
// Files that other threads write (the row bands' helpers, Qt's) land in the folder beneath
// it, and from other threads freeBytes() is 0 and leaveFree() writes nothing.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace testsupport {

class SmallDisk {
public:
    SmallDisk(std::string folder, uint64_t bytes);
    ~SmallDisk();  // lets go of the disk, also while files on it are still open
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }  // when not mounted
    uint64_t freeBytes() const;
    // Takes up the disk with a file of its own until at most `bytes` are free.
    void leaveFree(uint64_t bytes);

private:
    bool onItsThread() const;

    std::string folder_;
    pid_t thread_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace testsupport
