#pragma once
// The processor time of the whole process (every thread's, helpers' included) beside a
// benchmark's wall time, and the threads the row may use: a row run on several threads says
// what it cost, not only how long it took.

#include <benchmark/benchmark.h>

namespace benchsupport {

// The processor time of the whole process so far (every thread's), in seconds.
double processSeconds();

// The threads the process holds now, -1 when that cannot be read.
int processThreads();

// The most memory the process has held resident so far, in kilobytes.
long peakResidentKilobytes();

// Made just before a row's timing loop: when it goes, it sets the counters "cpu ms" (the
// process's processor time per iteration) and "threads" (the most threads the row may use).
class ProcessorTime {
public:
    ProcessorTime(benchmark::State& state, int threads);
    ~ProcessorTime();
    ProcessorTime(const ProcessorTime&) = delete;
    ProcessorTime& operator=(const ProcessorTime&) = delete;

private:
    benchmark::State& state_;
    int threads_;
    double start_;
};

}  // namespace benchsupport
