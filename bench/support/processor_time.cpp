#include "processor_time.h"

#include <time.h>

namespace benchsupport {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

ProcessorTime::ProcessorTime(benchmark::State& state, int threads)
    : state_(state), threads_(threads), start_(processSeconds()) {}

ProcessorTime::~ProcessorTime() {
    const double seconds = processSeconds() - start_;
    state_.counters["cpu ms"] = state_.iterations() > 0 ? seconds * 1e3 / double(state_.iterations()) : 0;
    state_.counters["threads"] = threads_;
}

}  // namespace benchsupport
