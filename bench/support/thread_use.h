#pragma once
// What a stretch of work cost the whole process: the processor time of all its threads, and
// how many of its threads ran meanwhile (from the kernel's run time of each thread), so that
// a benchmark row can say how many threads each side used.

#include <cstdint>
#include <map>

class ThreadUse {
public:
    // Starts the count: every thread's run time so far, and the process's processor time.
    ThreadUse();

    // Processor time of all the process's threads since the start, in seconds.
    double processorSeconds() const;
    // The threads that ran since the start and are still there (a thread started since
    // counts when it ran), the one with id `ignored` left out (0: none).
    int threadsThatRan(int ignored = 0) const;

private:
    std::map<int, uint64_t> runTimes_;  // ns on a processor, by thread id
    double processorStart_ = 0;
};

// The calling thread's id as the kernel numbers threads.
int currentThreadId();
