#include "spread_files.h"

#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

namespace showbench {

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return int(std::thread::hardware_concurrency());
    return CPU_COUNT(&set);
}

void forEachFileOnThreads(int files, int threads, const std::function<void(int file, int thread)>& work) {
    std::atomic<int> next{0};
    const auto take = [&](int thread) {
        for (int file; (file = next.fetch_add(1)) < files;) work(file, thread);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) helpers.emplace_back(take, t);
    take(0);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace showbench
