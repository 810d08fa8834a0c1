#include "platform/sys/row_bands.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/sys/band_threads.h"
#include "platform/sys/row_band_policy.h"

namespace sys {

namespace {

// More threads than this gain nothing on the memory-bound kernels.
constexpr int kMostThreads = 8;
// At most this many bands in one call, so that the helpers' claims fit their word.
constexpr int64_t kMostBands = 0xFFFF;
// The pixels a thread is worth, in pixels of the cheapest kernels (Brightness, a saturating
// add), so that a call on n threads has n times this much work: below it a helper costs more
// than it saves (bench/filterlib/NOTES.md).
constexpr int64_t kThreadPixels = int64_t{1} << 20;

std::atomic<int> threadsChosen{0};            // 0: the processor's
std::atomic<int64_t> threadPixelsChosen{0};  // 0: kThreadPixels

// The processor's cores this process may run on, read again once a second: asking the
// kernel on every call would cost a small call a noticeable part of its time.
int coresToRunOn() {
    static std::atomic<int> cores{0};
    static std::atomic<int64_t> readAt{0};
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch() / std::chrono::milliseconds(1);
    int known = cores.load(std::memory_order_relaxed);
    if (known > 0 && now - readAt.load(std::memory_order_relaxed) < 1000) return known;
    cpu_set_t set;
    CPU_ZERO(&set);
    known = sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0
                ? CPU_COUNT(&set)
                : int(std::max(1u, std::thread::hardware_concurrency()));
    cores.store(known, std::memory_order_relaxed);
    readAt.store(now, std::memory_order_relaxed);
    return known;
}

// The exception of the lowest band that threw, kept until every band is done.
class FirstFailure {
public:
    void keep(int64_t band, std::exception_ptr failure) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (band < band_) band_ = band, failure_ = std::move(failure);
    }
    void rethrow() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    std::mutex mutex_;
    int64_t band_ = std::numeric_limits<int64_t>::max();
    std::exception_ptr failure_;
};

}  // namespace

int rowBandThreads() {
    const int chosen = threadsChosen.load(std::memory_order_relaxed);
    return std::clamp(chosen > 0 ? chosen : coresToRunOn(), 1, kMostThreads);
}

int64_t minimumBandRows(int64_t rowPixels) {
    const int64_t chosen = threadPixelsChosen.load(std::memory_order_relaxed);
    return std::max<int64_t>(1, (chosen > 0 ? chosen : kThreadPixels) / std::max<int64_t>(1, rowPixels));
}

void setMinimumBandPixels(int64_t pixels) {
    threadPixelsChosen.store(std::max<int64_t>(0, pixels), std::memory_order_relaxed);
}

void setRowBandThreads(int threads) { threadsChosen.store(std::max(0, threads), std::memory_order_relaxed); }

void forEachRowBand(int64_t rows, int64_t minimumBandRows, const std::function<void(int64_t, int64_t)>& work) {
    forEachRowBand(rows, minimumBandRows, 1, work);
}

void forEachRowBand(int64_t rows, int64_t minimumBandRows, int bandsPerThread,
                    const std::function<void(int64_t, int64_t)>& work) {
    if (rows < 1) return;
    const int most = rowBandThreads();
    const int64_t perThread = std::max(1, bandsPerThread);
    const int64_t threads = std::clamp<int64_t>(rows / std::max<int64_t>(1, minimumBandRows), 1, most);
    // With several bands a thread, helpers up to every core may join work that runs long
    // enough: its pixels may cost far more than the cheapest kernels'. A band's own bands run
    // on its thread.
    const int helpers = detail::runningBand() ? 0 : perThread == 1 ? int(threads - 1) : most - 1;
    if (helpers == 0 || rows == 1) {
        work(0, rows);
        return;
    }
    const RowBandPolicy policy = rowBandPolicy();
    // Helpers at once for the threads the pixels are worth, and only for the cores other work
    // leaves: on a machine busy with other work, a helper woken to a core that is taken waits
    // for it, and the caller for the helper's band. A number a test set is used as it is.
    const bool chosen = threadsChosen.load(std::memory_order_relaxed) > 0;
    const int atOnce = threads == 1 ? 0 : std::min<int>(int(threads - 1), chosen ? helpers : policy.spareCores() - 1);
    // Bands of a bandsPerThread-th of a thread's worth, at least bandsPerThread a thread: on a
    // large picture a helper held up by other work keeps the caller waiting for no more than
    // such a band.
    const int64_t bandRows = std::max<int64_t>(1, std::max<int64_t>(1, minimumBandRows) / perThread);
    const int64_t bands =
        perThread == 1 ? threads : std::min({rows, std::max(threads * perThread, rows / bandRows), kMostBands});
    // Rows shared out evenly, the first bands one row longer where they do not divide.
    const int64_t each = rows / bands, longer = rows % bands;
    const auto firstRow = [&](int64_t band) { return band * each + std::min(band, longer); };
    FirstFailure failure;
    const auto runBand = [&](int64_t band) {
        try {
            work(firstRow(band), firstRow(band + 1) - firstRow(band));
        } catch (...) {
            failure.keep(band, std::current_exception());
        }
    };
    int64_t next = 0;
    if (atOnce == 0) {
        // No helper yet: the bands run here as a plain loop, touching nothing the helpers
        // share, until the call is due for the late ring; the rest then go to every helper.
        const detail::RunningBands running;
        const bool mayRing = policy.lateRing != kNeverRing;
        const auto start = mayRing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        while (next < bands) {
            runBand(next++);
            if (mayRing && next < bands &&
                detail::lateRingDue(std::chrono::steady_clock::now() - start, next, bands - next, policy.lateRing))
                break;
        }
    }
    if (next < bands) {
        detail::BandCall call;
        call.firstBand = next;
        call.bands = bands;
        call.helpers = helpers;
        call.atOnce = next > 0 ? helpers : atOnce;
        call.lateRing = policy.lateRing;
        call.callerWatch = policy.callerWatch;
        if (!detail::runOnHelpers(call, detail::BandWork(runBand)))
            for (; next < bands; ++next) runBand(next);
    }
    failure.rethrow();
}

}  // namespace sys
