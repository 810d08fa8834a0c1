#include "spread_files.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace showbench {

namespace {

// Helpers that sleep between calls; a call wakes as many as it wants and waits for them.
class Helpers {
public:
    void run(int helpers, const std::function<void(int thread)>& take) {
        std::unique_lock lock(mutex_);
        while (int(threads_.size()) < helpers) {
            const int index = int(threads_.size()) + 1;
            threads_.emplace_back([this, index] { serve(index); });
        }
        take_ = &take;
        wanted_ = helpers;
        busy_ = helpers;
        ++call_;
        wake_.notify_all();
        lock.unlock();
        take(0);
        lock.lock();
        done_.wait(lock, [&] { return busy_ == 0; });
        take_ = nullptr;
    }

private:
    [[noreturn]] void serve(int index) {
        long seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return call_ != seen; });
            seen = call_;
            if (index > wanted_) continue;
            const std::function<void(int)>* take = take_;
            lock.unlock();
            (*take)(index);
            lock.lock();
            if (--busy_ == 0) done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::jthread> threads_;
    const std::function<void(int)>* take_ = nullptr;
    int wanted_ = 0, busy_ = 0;
    long call_ = 0;
};

}  // namespace

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return int(std::thread::hardware_concurrency());
    return CPU_COUNT(&set);
}

void forEachFileOnThreads(int files, int threads, const std::function<void(int file, int thread)>& work) {
    // Never joined: the helpers sleep until the process ends.
    static Helpers& helpers = *new Helpers;
    std::atomic<int> next{0};
    const std::function<void(int)> take = [&](int thread) {
        for (int file; (file = next.fetch_add(1)) < files;) work(file, thread);
    };
    // One thread keeps to the caller: waking the helpers only to find no work would count
    // them as threads the row ran on.
    if (threads <= 1) take(0);
    else helpers.run(threads - 1, take);
}

}  // namespace showbench
