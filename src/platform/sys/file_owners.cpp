/*
 * Makes, finds and deletes owner records: empty files named by the marker, the inode and the
 * process stamp. forEachRecord scans a folder, keeps the names that match both the wanted prefix
 * and isOwnerRecordName, and passes each record's stamp to a callback. Whether a record still
 * holds its file is up to stampedProcessMayRun, which both the lookup and the sweep consult.
 */
#include "platform/sys/file_owners.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <vector>

#include "platform/sys/process_stamp.h"

namespace sys {

namespace {

// Calls `each` with the stamp of every record in `folder` for `inode`, or for every inode
// when `inode` is 0 (no file has inode 0), and the record's path.
void forEachRecord(const std::string& folder, uint64_t inode,
                   const std::function<void(const std::string& stamp, const std::string& path)>& each) {
    // Inode 42 gives the marker followed by "42.", whose dot keeps records of inode 421 from
    // matching.
    const std::string prefix = kOwnerRecordMarker + (inode ? std::to_string(inode) + "." : std::string());
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !isOwnerRecordName(name)) continue;
        // The marker itself holds dots, so the search for the dot that ends the inode starts after
        // it.
        each(name.substr(name.find('.', std::string(kOwnerRecordMarker).size()) + 1), it->path().string());
    }
}

}  // namespace

bool isOwnerRecordName(const std::string& fileName) {
    const std::string marker(kOwnerRecordMarker);
    if (fileName.rfind(marker, 0) != 0) return false;
    const size_t dot = fileName.find('.', marker.size());
    // Rejects names with no dot, no inode digits, or an empty stamp.
    if (dot == std::string::npos || dot == marker.size() || dot + 1 == fileName.size()) return false;
    for (size_t i = marker.size(); i < dot; ++i)
        if (fileName[i] < '0' || fileName[i] > '9') return false;
    for (size_t i = dot + 1; i < fileName.size(); ++i) {
        const char c = fileName[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-')) return false;
    }
    return true;
}

std::string recordOwnership(const std::string& folder, uint64_t inode) {
    const std::string path = folder + "/" + kOwnerRecordMarker + std::to_string(inode) + "." + processStamp();
    // O_CREAT without O_EXCL reopens a record of the same name, and O_NOFOLLOW makes open fail on
    // a symbolic link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return {};
    ::close(fd);
    return path;
}

bool heldByRunningOwner(const std::string& folder, uint64_t inode) {
    bool held = false;
    forEachRecord(folder, inode, [&](const std::string& stamp, const std::string&) {
        // Once one running owner is found, the other records are still visited but no longer asked
        // about.
        if (!held) held = stampedProcessMayRun(stamp);
    });
    return held;
}

void removeRecordsOfEndedOwners(const std::string& folder) {
    std::vector<std::string> ended;  // gathered first: the folder is not changed while it is read
    forEachRecord(folder, 0, [&](const std::string& stamp, const std::string& path) {
        if (!stampedProcessMayRun(stamp)) ended.push_back(path);
    });
    // A record that cannot be unlinked is left in place, and no error is reported.
    for (const std::string& path : ended) ::unlink(path.c_str());
}

}  // namespace sys
