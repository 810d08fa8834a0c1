#pragma once
// The number of threads the process holds now (Linux), -1 when it cannot be read: for the
// benchmarks that print how many threads each side used.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace benchsupport {

inline int64_t processThreads() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::atoll(line.c_str() + 8);
    return -1;
}

}  // namespace benchsupport
