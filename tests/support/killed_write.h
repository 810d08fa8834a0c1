#pragma once
// What an atomic write cut off by a kill leaves behind: the writer's hidden temporary file
// beside its target, never renamed over it, and no longer held by anyone.

#include <cstdint>
#include <span>
#include <string>

namespace testsupport {

// Writes `bytes` to `target` through sys::FileWriter in a child process that is killed
// before the commit. Gives the path of the partial file left beside the target, or ""
// when the child did not die by the kill or left no such file.
std::string leaveKilledWrite(const std::string& target, std::span<const uint8_t> bytes);

}  // namespace testsupport
