#pragma once
// Who holds a file where the file system has no advisory locks (NFS without its lock
// service, some SMB and FUSE mounts): an owner record beside the file, an empty file
// named ".quillmere-owner.<inode>.<process stamp>", made once the file is made and
// deleted when its process lets go of it. A record of a process that has ended holds
// nothing: what a killed process held can be swept. Internal to the file layer.

#include <cstdint>
#include <string>

namespace sys {

inline constexpr const char* kOwnerRecordMarker = ".quillmere-owner.";

bool isOwnerRecordName(const std::string& fileName);

// Makes this process's record for the file `inode` in `folder`; its path, or "" where it
// cannot be made.
std::string recordOwnership(const std::string& folder, uint64_t inode);

// True when a record in `folder` says that a process that may still run holds `inode`.
bool heldByRunningOwner(const std::string& folder, uint64_t inode);

// Deletes the records in `folder` whose processes have ended.
void removeRecordsOfEndedOwners(const std::string& folder);

}  // namespace sys
