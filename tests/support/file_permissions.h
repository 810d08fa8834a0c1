#pragma once
// Tests run as root, whom the system lets read and write every file. While an object of
// this class lives, the calling thread does without the capabilities that pass over
// file permissions, so that a file the user may not read is refused as it would be to
// the user. Where the thread has none of them (not root), nothing changes.

namespace testsupport {

class FilePermissionsApply {
public:
    FilePermissionsApply();
    ~FilePermissionsApply();  // the capabilities back
    FilePermissionsApply(const FilePermissionsApply&) = delete;
    FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

    // False when the capabilities could not be put aside; permissions may then not apply.
    bool applied() const { return applied_; }

private:
    bool applied_ = false;
    unsigned effective_[2] = {0, 0};
};

}  // namespace testsupport
