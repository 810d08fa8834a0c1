/*
 * Reads the process's own figures from the kernel: processor time of all its threads, its thread
 * count and its peak resident size. ProcessorTime takes processSeconds when made and, when it
 * goes, turns the difference into counters.
 */
#include "processor_time.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace benchsupport {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int processThreads() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return -1;
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

ProcessorTime::ProcessorTime(benchmark::State& state, int threads)
    : state_(state), threads_(threads), start_(processSeconds()) {}

ProcessorTime::~ProcessorTime() {
    const double seconds = processSeconds() - start_;
    // Dividing by the iterations gives a per-call figure; a row that ran no iteration gets 0
    // rather than a division by zero.
    state_.counters["cpu ms"] = state_.iterations() > 0 ? seconds * 1e3 / double(state_.iterations()) : 0;
    state_.counters["threads"] = threads_;
}

}  // namespace benchsupport
