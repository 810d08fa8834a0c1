#include "platform/sys/row_bands.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sys/spare_cores.h"

namespace sys {

namespace {

// More threads than this gain nothing on the memory-bound kernels.
constexpr int kMostThreads = 8;
std::atomic<int> threadsChosen{0};  // 0: the processor's
// The pixels a thread is worth, in pixels of the cheapest kernels (Brightness: a saturating
// add, some 5 pixels a nanosecond on one core), so that a call on n threads has n times this
// much work. Measured with Brightness's kernel on rows of 1920 pixels, one thread against 2, 3
// and 8 in turns, calls 5 ms apart as a slider makes them, medians of 31 to 51 calls, wall
// time and the whole process's processor time: a helper costs some 35-60 µs of processor time
// a call (waking, and sleeping again) and the caller 7-25 µs of wall time, and two threads
// were not ahead below some 1M pixels. With 512K, bench/filterlib's cheap items at 1920x1080
// on 3 threads took 1.01-1.14x one thread's wall time (processor time 1.0-1.17x). So 1M:
// 640x480 and 1920x1080 of the cheap kernels stay on the calling thread, and work that costs
// more than its pixels say gets its helpers late (kLateRing). The shared machine this was
// measured on was loaded at 10 to 30 the whole time.
constexpr int64_t kThreadPixels = int64_t{1} << 20;
std::atomic<int64_t> threadPixelsChosen{0};  // 0: kThreadPixels
thread_local bool runningBand = false;

// The processor's cores this process may run on.
int coresToRunOn() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Spins until ready() or the time is up; true when ready.
template <class Ready>
bool watch(std::chrono::microseconds time, Ready ready) {
    if (time.count() <= 0) return ready();
    const auto until = std::chrono::steady_clock::now() + time;
    for (;;) {
        for (int spin = 0; spin < 64; ++spin) {
            if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= until) return ready();
    }
}

// Helper threads kept for the life of the program (a blend of a few milliseconds cannot
// afford to start threads on every call), at most one for each core but the caller's. One
// call's bands at a time: a call that finds them taken, or comes from inside a band, runs on
// its own thread. A call rings as many helpers as it has threads to use, less its own (where
// other processes keep cores busy, as many as there are cores left, and the rest where the
// call has run for kLateRing and has as long again to go), and each band goes to whichever of them asks first, the caller
// included; so a helper that is slow to wake, or held up by other work, leaves its bands to
// the others.
//
// Helpers sleep as soon as their bands are done. Measured as above at 2M pixels, a helper
// that watched for the next call for 300 µs before sleeping made a threaded call
// 2.0-2.6x one thread's wall time and 1.8-3.3x its processor time, and 100 µs 1.5-2.2x and
// 1.3-1.8x; sleeping at once 1.25-1.5x and 1.4-2.4x (all on a machine loaded at 25, where the
// watching took the cores the work needed). The caller watches for its last bands for 20 µs,
// less than a helper's waking, before it sleeps too.
class BandThreads {
public:
    ~BandThreads() {
        stopping_.store(true, std::memory_order_release);
        for (Helper& helper : helpers_) {
            if (!helper.thread.joinable()) continue;
            helper.bell.fetch_add(1, std::memory_order_release);
            helper.bell.notify_one();
            helper.thread.join();
        }
    }

    // Runs band(0) to band(bands - 1) on this thread and at most `helpers` helpers, `atOnce`
    // of them from the start and the rest once the call has run for kLateRing; false when
    // the helpers are taken, and nothing has run.
    bool run(int64_t bands, int helpers, int atOnce, const std::function<void(int64_t)>& band) {
        std::unique_lock<std::mutex> taken(inUse_, std::try_to_lock);
        if (!taken.owns_lock()) return false;
        // A helper that cannot be started leaves its bands to the others and this thread.
        helpers = std::min(helpers, startHelpers(helpers));
        atOnce = std::min(atOnce, helpers);
        const uint32_t generation = generation_ + 1;
        generation_ = generation;
        band_ = &band;
        threads_.store(atOnce + 1, std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
        claims_.store(uint64_t(generation) << 32 | uint64_t(bands), std::memory_order_release);
        ringFrom(0, generation);
        const auto start = std::chrono::steady_clock::now();
        work(generation, [&] {
            if (atOnce == helpers) return;
            const auto now = std::chrono::steady_clock::now();
            if (now - start < kLateRing) return;
            // Only for as long again still to go, at the pace so far: a helper that comes
            // for the last few bands keeps the caller waiting while it waits for a core.
            const uint64_t claims = claims_.load(std::memory_order_relaxed);
            const uint64_t claimed = (claims >> 16) & 0xFFFF, left = (claims & 0xFFFF) - claimed;
            if (claimed > 0 && (now - start) * int64_t(left) / int64_t(claimed) >= kLateRing) {
                threads_.store(helpers + 1, std::memory_order_relaxed);
                for (int thread = atOnce + 1; thread <= helpers; ++thread) ring(thread, generation);
            }
            atOnce = helpers;
        });
        // The last bands are some microseconds from done: watch for them briefly, then sleep.
        const auto finished = [&] { return done_.load(std::memory_order_acquire) == uint32_t(bands); };
        if (!watch(kCallerWatch, finished))
            for (uint32_t done; (done = done_.load(std::memory_order_acquire)) != uint32_t(bands);)
                done_.wait(done, std::memory_order_acquire);
        return true;
    }

private:
    static constexpr std::chrono::microseconds kCallerWatch{20};
    // On a machine whose cores are taken, a woken helper waits for one, often a whole time
    // slice (helpers woken at a load of 17 were mostly not running 1.3 ms later): worth it
    // only for work that has run this long already.
    static constexpr std::chrono::milliseconds kLateRing{2};

    // A helper's own cache line: its bell rings with the generation of the call it is to
    // take bands of.
    struct alignas(64) Helper {
        std::atomic<uint32_t> bell{0};
        std::thread thread;
    };

    // The number of helpers running, at least `wanted` where threads can be had.
    int startHelpers(int wanted) {
        int started = 0;
        for (Helper& helper : helpers_) {
            if (started == wanted) break;
            if (!helper.thread.joinable()) {
                try {
                    helper.thread = std::thread([this, &helper] { serve(helper); });
                } catch (const std::exception&) {  // no thread to be had
                    break;
                }
            }
            ++started;
        }
        return started;
    }

    // The threads of a call wake each other as a tree: thread k (the caller is 0, helper i
    // is i + 1) rings threads 2k + 1 and 2k + 2, so the caller pays for two wakings and the
    // last helper is woken after three, not seven. A helper rung late for a call that has
    // ended takes no band of the next.
    void ringFrom(int thread, uint32_t generation) {
        const int threads = threads_.load(std::memory_order_relaxed);
        for (int next = 2 * thread + 1; next <= 2 * thread + 2 && next < threads; ++next) {
            if (!bandsLeft(generation)) return;
            ring(next, generation);
        }
    }

    // A helper rung late never puts another back to an older call.
    void ring(int thread, uint32_t generation) {
        Helper& helper = helpers_[size_t(thread - 1)];
        uint32_t rung = helper.bell.load(std::memory_order_relaxed);
        while (int32_t(generation - rung) > 0 &&
               !helper.bell.compare_exchange_weak(rung, generation, std::memory_order_release,
                                                  std::memory_order_relaxed)) {
        }
        helper.bell.notify_one();
    }

    bool bandsLeft(uint32_t generation) const {
        const uint64_t claims = claims_.load(std::memory_order_acquire);
        return uint32_t(claims >> 32) == generation && ((claims >> 16) & 0xFFFF) < (claims & 0xFFFF);
    }

    // The claims are one word, the generation above the next band and the number of bands,
    // so that a band is claimed only of the call it belongs to.
    bool claim(uint32_t generation, int64_t& index, uint32_t& bands) {
        uint64_t claims = claims_.load(std::memory_order_acquire);
        for (;;) {
            const uint64_t next = (claims >> 16) & 0xFFFF;
            bands = uint32_t(claims & 0xFFFF);
            if (uint32_t(claims >> 32) != generation || next >= bands) return false;
            if (claims_.compare_exchange_weak(claims, claims + (uint64_t{1} << 16), std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
                index = int64_t(next);
                return true;
            }
        }
    }

    // Takes bands of the given call until none is left, calling afterBand() after each. The
    // call's work stays where it is until its last band is done, so a band claimed may read it.
    template <class AfterBand>
    void work(uint32_t generation, AfterBand afterBand) {
        runningBand = true;
        int64_t index;
        for (uint32_t bands; claim(generation, index, bands);) {
            (*band_)(index);
            if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) done_.notify_one();
            afterBand();
        }
        runningBand = false;
    }

    void serve(Helper& me) {
        pthread_setname_np(pthread_self(), "row bands");  // as tests and a debugger see it
        const int thread = int(&me - helpers_.data()) + 1;
        uint32_t seen = 0;
        for (;;) {
            me.bell.wait(seen, std::memory_order_acquire);
            if (stopping_.load(std::memory_order_acquire)) return;
            seen = me.bell.load(std::memory_order_acquire);
            ringFrom(thread, seen);
            work(seen, [] {});
        }
    }

    std::mutex inUse_;
    std::array<Helper, kMostThreads - 1> helpers_;
    const std::function<void(int64_t)>* band_ = nullptr;
    uint32_t generation_ = 0;                // the callers' own, under inUse_
    std::atomic<uint64_t> claims_{0};        // generation, next band, bands
    std::atomic<uint32_t> done_{0};          // bands finished
    std::atomic<int> threads_{1};            // the caller and the helpers it rings
    std::atomic<bool> stopping_{false};
};

BandThreads& bandThreads() {
    static BandThreads threads;
    return threads;
}

// At most this many bands in one call, so that the claims fit their word.
constexpr int64_t kMostBands = 0xFFFF;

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
    const int64_t perThread = std::max(1, bandsPerThread);
    const int64_t threads = std::clamp<int64_t>(rows / std::max<int64_t>(1, minimumBandRows), 1, rowBandThreads());
    // Helpers at once for the threads the pixels are worth, and only for the cores other work
    // leaves: on a machine busy with other work, a helper woken to a core that is taken waits
    // for it, and the caller for the helper's band. With several bands a thread the others,
    // up to every core, join work that runs long enough: its pixels may cost far more than
    // the cheapest kernels'. A number a test set is used as it is. A band's own bands run on
    // its thread.
    const int helpers = runningBand ? 0 : perThread == 1 ? int(threads - 1) : rowBandThreads() - 1;
    if (helpers == 0 || rows == 1) {
        work(0, rows);
        return;
    }
    const int atOnce = std::min<int>(
        int(threads - 1), threadsChosen.load(std::memory_order_relaxed) > 0 ? helpers : spareCores() - 1);
    // Bands of a bandsPerThread-th of a thread's worth, at least bandsPerThread a thread: on a
    // large picture a helper held up by other work keeps the caller waiting for no more than
    // such a band.
    const int64_t bandRows = std::max<int64_t>(1, std::max<int64_t>(1, minimumBandRows) / perThread);
    const int64_t bands =
        perThread == 1 ? threads : std::min({rows, std::max(threads * perThread, rows / bandRows), kMostBands});
    // Rows shared out evenly, the first bands one row longer where they do not divide.
    const int64_t each = rows / bands, longer = rows % bands;
    auto firstRow = [&](int64_t band) { return band * each + std::min(band, longer); };
    std::vector<std::exception_ptr> failures(static_cast<size_t>(bands));
    const std::function<void(int64_t)> runBand = [&](int64_t band) {
        try {
            work(firstRow(band), firstRow(band + 1) - firstRow(band));
        } catch (...) {
            failures[size_t(band)] = std::current_exception();
        }
    };
    if (!bandThreads().run(bands, helpers, atOnce, runBand))
        for (int64_t band = 0; band < bands; ++band) runBand(band);
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace sys
