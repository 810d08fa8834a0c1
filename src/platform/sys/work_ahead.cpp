#include "platform/sys/work_ahead.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>

#include "platform/sys/band_threads.h"
#include "platform/sys/row_bands.h"

namespace sys {

namespace detail {

struct AheadJob {
    enum State : int { kQueued, kRunning, kDone, kDropped };
    std::function<void()> work;
    std::atomic<int> state{kQueued};
    std::exception_ptr failure;

    // True for the one thread that takes the job from the queue.
    bool take() {
        int queued = kQueued;
        return state.compare_exchange_strong(queued, kRunning);
    }
    void run() {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        work = nullptr;  // what it holds goes on the thread that ran it, before anyone waits
        state.store(kDone, std::memory_order_release);
        state.notify_all();
    }
    void awaitDone() {
        for (int s; (s = state.load(std::memory_order_acquire)) == kRunning;) state.wait(s, std::memory_order_acquire);
    }
};

}  // namespace detail

namespace {

using detail::AheadJob;

// Jobs in the order they were handed over, until a helper takes one or its owner takes or
// drops it. Never destroyed: helpers may look at it while the program exits.
struct Queue {
    std::mutex mutex;
    std::deque<std::shared_ptr<AheadJob>> jobs;
};
Queue& queue() {
    static auto* q = new Queue;
    return *q;
}

// A job its owner took or dropped, out of the queue: what its work holds (a picture's stream,
// say) goes now, not when a helper next passes by.
void unqueue(const std::shared_ptr<AheadJob>& job) {
    Queue& q = queue();
    const std::lock_guard<std::mutex> lock(q.mutex);
    for (auto it = q.jobs.begin(); it != q.jobs.end(); ++it)
        if (*it == job) {
            q.jobs.erase(it);
            return;
        }
}

// The helpers' idle work: the oldest job not yet taken.
bool runOneJob() {
    std::shared_ptr<AheadJob> job;
    {
        Queue& q = queue();
        const std::lock_guard<std::mutex> lock(q.mutex);
        while (!q.jobs.empty() && !job) {
            if (q.jobs.front()->take()) job = q.jobs.front();
            q.jobs.pop_front();
        }
    }
    if (!job) return false;
    job->run();
    return true;
}

}  // namespace

WorkAhead::WorkAhead(std::function<void()> work) : job_(std::make_shared<AheadJob>()) {
    job_->work = std::move(work);
    const int helpers = rowBandThreads() - 1;
    if (helpers < 1) return;  // finish() runs it
    static const bool registered = (detail::setIdleWork(runOneJob), true);
    (void)registered;
    {
        Queue& q = queue();
        const std::lock_guard<std::mutex> lock(q.mutex);
        q.jobs.push_back(job_);
    }
    detail::wakeForIdleWork(helpers);
}

WorkAhead::~WorkAhead() { drop(); }

WorkAhead& WorkAhead::operator=(WorkAhead&& other) noexcept {
    if (this != &other) {
        drop();
        job_ = std::move(other.job_);
    }
    return *this;
}

void WorkAhead::drop() noexcept {
    if (!job_) return;
    int queued = AheadJob::kQueued;
    if (job_->state.compare_exchange_strong(queued, AheadJob::kDropped)) {
        unqueue(job_);
        job_->work = nullptr;
    } else {
        job_->awaitDone();
    }
    job_.reset();
}

void WorkAhead::finish() {
    if (!job_) return;
    const std::shared_ptr<AheadJob> job = std::move(job_);
    if (job->take()) {
        unqueue(job);
        job->run();
    } else {
        job->awaitDone();
    }
    if (job->failure) std::rethrow_exception(job->failure);
}

}  // namespace sys
