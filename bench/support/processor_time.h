#pragma once
// The processor time of the whole process (every thread's, helpers' included) beside a
// benchmark's wall time, and the threads the row may use: a row run on several threads says
// what it cost, not only how long it took.

#include <benchmark/benchmark.h>

namespace benchsupport {

// The processor time of the whole process so far, in seconds.
double processSeconds();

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
