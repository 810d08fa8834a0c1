#pragma once
// A running process named so that no other process, before or after it, has the same
// name: its id with its start time, on its host and boot. A file system without advisory
// locks cannot tell whether the process that made a file still needs it; such a stamp
// can, as long as the process ran on this host.

#include <string>

namespace sys {

// This process's stamp: "<id>-<start time in clock ticks>-<host>-<boot>", the last two
// as eight hexadecimal digits each. Letters, digits and '-' only.
std::string processStamp();

// False only when the stamped process has surely ended: it ran on this host, and either
// in an earlier boot or no process of its id and start time runs now. A stamp of another
// host, or one that cannot be read, counts as running.
bool stampedProcessMayRun(const std::string& stamp);

}  // namespace sys
