#include "platform/sys/spare_cores.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace sys {

namespace {

constexpr std::chrono::milliseconds kReadingAge{200};

struct Reading {
    std::chrono::steady_clock::time_point at;
    double busySeconds = 0;  // every core's, every process's
    double ownSeconds = 0;   // this process's
};

// The first line of /proc/stat: user, nice, system, idle, iowait, irq, softirq and steal
// time in clock ticks. Time stolen by the host counts as busy: no core was to be had then.
bool read(Reading& reading) {
    FILE* stat = std::fopen("/proc/stat", "r");
    if (!stat) return false;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    const int fields = std::fscanf(stat, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &user, &nice, &system, &idle,
                                   &iowait, &irq, &softirq, &steal);
    std::fclose(stat);
    if (fields < 4) return false;
    static const double tick = 1.0 / double(std::max(1L, sysconf(_SC_CLK_TCK)));
    timespec own{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    reading.at = std::chrono::steady_clock::now();
    reading.busySeconds = double(user + nice + system + irq + softirq + steal) * tick;
    reading.ownSeconds = double(own.tv_sec) + double(own.tv_nsec) * 1e-9;
    return true;
}

std::mutex reading;  // one thread reads at a time; the others take the last figure
Reading last;
bool readable = true;
std::atomic<double> othersBusy{0};  // cores' worth of other processes' work

}  // namespace

int spareCores() {
    static const int cores = int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    std::unique_lock<std::mutex> lock(reading, std::try_to_lock);
    if (lock.owns_lock() && readable && std::chrono::steady_clock::now() - last.at >= kReadingAge) {
        Reading now;
        readable = read(now);
        const double passed = std::chrono::duration<double>(now.at - last.at).count();
        // The first reading has nothing to be set against: until the next, no other work.
        if (readable && last.busySeconds > 0 && passed > 0) {
            const double others = (now.busySeconds - last.busySeconds) - (now.ownSeconds - last.ownSeconds);
            othersBusy.store(std::max(0.0, others / passed), std::memory_order_relaxed);
        }
        if (readable) last = now;
    }
    const int spare = cores - int(std::lround(othersBusy.load(std::memory_order_relaxed)));
    return std::clamp(spare, 1, cores);
}

}  // namespace sys
