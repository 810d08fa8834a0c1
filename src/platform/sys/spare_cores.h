#pragma once
// How many of the processor's cores other work leaves this process, from the kernel's count
// of busy time less this process's own, over the last fraction of a second.

namespace sys {

// The processor's cores not busy with other processes' work, at least 1: measured over the
// time since the last reading, read again once some 200 ms have passed. Cheap between
// readings; a reading costs some tens of microseconds. Where the kernel's count cannot be
// read, every core.
int spareCores();

}  // namespace sys
