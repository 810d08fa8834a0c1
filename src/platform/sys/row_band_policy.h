#pragma once
// When the row bands' helper threads join a call, apart from how they run its bands
// (band_threads.h): the tuning that depends on the machine and its load. The defaults come
// from the measurements in bench/filterlib/NOTES.md; a test sets its own, so that what it
// checks does not depend on how busy the machine is.

#include <chrono>

namespace sys {

struct RowBandPolicy {
    // The cores that other processes leave this one, at least 1: a call wakes at once no
    // more helpers than these less its own thread. Not consulted where a test set the threads
    // (setRowBandThreads), which are then used as they are.
    int (*spareCores)() = nullptr;
    // A call that has run this long on fewer threads than it may use, and has as long again
    // to go at its pace so far, rings the helpers it did not wake at once. kNeverRing: never.
    std::chrono::microseconds lateRing{0};
    // How long the calling thread spins for the last bands on other threads before it sleeps.
    std::chrono::microseconds callerWatch{0};
};

inline constexpr std::chrono::microseconds kNeverRing = std::chrono::microseconds::max();

// The program's: the cores /proc/stat shows idle (spare_cores.h), a late ring after 2 ms and
// a watch of 20 µs.
RowBandPolicy defaultRowBandPolicy();

// The policy that calls follow.
RowBandPolicy rowBandPolicy();

// Calls from now on follow `policy` (a missing spareCores counts as the default's); tests
// set one of their own and go back to defaultRowBandPolicy() after.
void setRowBandPolicy(const RowBandPolicy& policy);

}  // namespace sys
