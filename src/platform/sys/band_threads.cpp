#include "platform/sys/band_threads.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace sys::detail {

namespace {

// One for each core but the caller's, on a machine of up to eight.
constexpr int kMostHelpers = 7;

thread_local bool inBand = false;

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
// afford to start threads on every call). One call's bands at a time: a call that finds
// them taken runs on its own thread. A call rings (wakes) the helpers its policy allows at
// once, and the others once it is due for the late ring; each band goes to whichever thread asks
// first, the caller included, so a helper that is slow to wake, or held up by other work,
// leaves its bands to the others. Helpers sleep as soon as their bands are done.
class BandThreads {
public:
    ~BandThreads() {
        stopping_.store(true, std::memory_order_release);
        for (Helper& helper : helpers_) {
            if (!helper.thread.joinable()) continue;
            helper.wake.fetch_add(1, std::memory_order_release);
            helper.wake.notify_one();
            helper.thread.join();
        }
    }

    bool run(const BandCall& call, const BandWork& band) {
        std::unique_lock<std::mutex> taken(inUse_, std::try_to_lock);
        if (!taken.owns_lock()) return false;
        // A helper that cannot be started leaves its bands to the others and this thread.
        const int helpers = std::min(std::clamp(call.helpers, 0, kMostHelpers), startHelpers(call.helpers));
        int atOnce = std::clamp(call.atOnce, 0, helpers);
        const uint32_t generation = generation_ + 1;
        generation_ = generation;
        band_ = &band;
        threads_.store(atOnce + 1, std::memory_order_relaxed);
        done_.store(uint32_t(call.firstBand), std::memory_order_relaxed);
        claims_.store(uint64_t(generation) << 32 | uint64_t(call.firstBand) << 16 | uint64_t(call.bands),
                      std::memory_order_release);
        ringFrom(0, generation);
        const auto start = std::chrono::steady_clock::now();
        work(generation, [&] {
            if (atOnce == helpers) return;
            const uint64_t claims = claims_.load(std::memory_order_relaxed);
            const int64_t claimed = int64_t((claims >> 16) & 0xFFFF) - call.firstBand;
            const int64_t left = int64_t(claims & 0xFFFF) - call.firstBand - claimed;
            if (!lateRingDue(std::chrono::steady_clock::now() - start, claimed, left, call.lateRing)) return;
            threads_.store(helpers + 1, std::memory_order_relaxed);
            for (int thread = atOnce + 1; thread <= helpers; ++thread) ring(thread, generation);
            atOnce = helpers;
        });
        // The last bands are some microseconds from done: watch for them briefly, then sleep.
        const uint32_t bands = uint32_t(call.bands);
        const auto finished = [&] { return done_.load(std::memory_order_acquire) == bands; };
        if (!watch(call.callerWatch, finished))
            for (uint32_t done; (done = done_.load(std::memory_order_acquire)) != bands;)
                done_.wait(done, std::memory_order_acquire);
        return true;
    }

    void setIdleWork(bool (*take)()) { idleWork_.store(take, std::memory_order_release); }

    void wakeForIdleWork(int most) {
        const int running = startHelpers(std::clamp(most, 0, kMostHelpers));
        for (int i = 0; i < running; ++i) {
            Helper& helper = helpers_[size_t(i)];
            bool asleep = true;
            if (!helper.asleep.compare_exchange_strong(asleep, false)) continue;
            helper.wake.fetch_add(1);
            helper.wake.notify_one();
            return;
        }
        // Every helper is awake, or just started: each looks for idle work before it sleeps.
    }

private:
    // A helper's own cache line: `bell` holds the generation of the call whose bands it is
    // to take; it sleeps on `wake`, which every ring and every piece of idle work for it
    // changes, and sets `asleep` while it sleeps.
    struct alignas(64) Helper {
        std::atomic<uint32_t> bell{0};
        std::atomic<uint32_t> wake{0};
        std::atomic<bool> asleep{false};
        std::thread thread;
    };

    // The number of helpers running, at least `wanted` where threads can be had.
    int startHelpers(int wanted) {
        // Band calls and idle work both start helpers.
        const std::lock_guard<std::mutex> lock(starting_);
        int started = 0;
        for (Helper& helper : helpers_) {
            if (started == wanted) break;
            if (!helper.thread.joinable()) {
                try {
                    helper.thread = std::thread([this, &helper] { serve(helper); });
                } catch (const std::exception&) {  // no thread to be had
                    break;
                }
                // Named here rather than by the helper itself, so that tests and a debugger
                // see the name as soon as the call that started it returns.
                pthread_setname_np(helper.thread.native_handle(), "row bands");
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

    // A late ring never moves a helper back from a newer call to an older one.
    void ring(int thread, uint32_t generation) {
        Helper& helper = helpers_[size_t(thread - 1)];
        uint32_t rung = helper.bell.load(std::memory_order_relaxed);
        while (int32_t(generation - rung) > 0 &&
               !helper.bell.compare_exchange_weak(rung, generation, std::memory_order_release,
                                                  std::memory_order_relaxed)) {
        }
        helper.wake.fetch_add(1);
        helper.wake.notify_one();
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
        const RunningBands running;
        int64_t index;
        for (uint32_t bands; claim(generation, index, bands);) {
            (*band_)(index);
            if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) done_.notify_one();
            afterBand();
        }
    }

    bool takeIdleWork() {
        bool (*take)() = idleWork_.load(std::memory_order_acquire);
        if (!take) return false;
        const RunningBands running;
        return take();
    }

    // Bands first, as their caller waits for them; then idle work, a piece at a time. The
    // wake count is read before anything is checked, so a ring or a piece of work that
    // comes after the checks ends the sleep.
    void serve(Helper& me) {
        const int thread = int(&me - helpers_.data()) + 1;
        uint32_t seen = 0;
        for (;;) {
            const uint32_t woken = me.wake.load();
            if (stopping_.load(std::memory_order_acquire)) return;
            const uint32_t rung = me.bell.load(std::memory_order_acquire);
            if (rung != seen) {
                seen = rung;
                ringFrom(thread, seen);
                work(seen, [] {});
                continue;
            }
            if (takeIdleWork()) continue;
            // Marked asleep before the last check: idle work queued after it finds the
            // helper asleep and wakes it.
            me.asleep.store(true);
            if (takeIdleWork()) {
                me.asleep.store(false);
                continue;
            }
            me.wake.wait(woken);
            me.asleep.store(false);
        }
    }

    std::mutex inUse_;
    std::mutex starting_;
    std::array<Helper, kMostHelpers> helpers_;
    std::atomic<bool (*)()> idleWork_{nullptr};
    const BandWork* band_ = nullptr;
    uint32_t generation_ = 0;          // the callers' own, under inUse_
    std::atomic<uint64_t> claims_{0};  // generation, next band, bands
    std::atomic<uint32_t> done_{0};    // bands finished, counted from the call's first
    std::atomic<int> threads_{1};      // the caller and the helpers it rings
    std::atomic<bool> stopping_{false};
};

BandThreads& bandThreads() {
    static BandThreads threads;
    return threads;
}

}  // namespace

bool runOnHelpers(const BandCall& call, const BandWork& work) {
    if (call.bands > 0xFFFF || call.firstBand < 0 || call.firstBand > call.bands) return false;
    return bandThreads().run(call, work);
}

void setIdleWork(bool (*take)()) { bandThreads().setIdleWork(take); }

void wakeForIdleWork(int most) {
    if (most > 0) bandThreads().wakeForIdleWork(most);
}

bool lateRingDue(std::chrono::steady_clock::duration elapsed, int64_t done, int64_t left,
                 std::chrono::microseconds lateRing) {
    // Only while as much work is still to go as has run: a helper that arrives for the last
    // few bands keeps the caller waiting while it waits for a core.
    const int64_t ran = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    if (done <= 0 || left <= 0 || ran < lateRing.count()) return false;
    return ran * left / done >= lateRing.count();
}

bool runningBand() { return inBand; }

RunningBands::RunningBands() : was_(inBand) { inBand = true; }
RunningBands::~RunningBands() { inBand = was_; }

}  // namespace sys::detail
