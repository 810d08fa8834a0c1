#pragma once
// A real full disk for tests: a tmpfs of a given size mounted over a folder, in a mount
// namespace of the test's own thread, so that no other process sees it and it goes with
// the test program whatever happens. Mounting needs root; where it is refused, mounted()
// is false and the test skips.

#include <cstdint>
#include <string>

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
    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace testsupport
