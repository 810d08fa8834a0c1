#pragma once
// The row bands' helper threads, and how the bands of one call are shared out between them
// and the calling thread. When to wake them is the caller's to say (row_band_policy.h).

#include <chrono>
#include <cstdint>

namespace sys::detail {

// The band with a given index of the call, as a reference to the caller's callable: no copy
// and no allocation however much it holds.
class BandWork {
public:
    template <class Work>
    explicit BandWork(const Work& work)
        : work_(&work), call_([](const void* w, int64_t band) { (*static_cast<const Work*>(w))(band); }) {}
    void operator()(int64_t band) const { call_(work_, band); }

private:
    const void* work_;
    void (*call_)(const void*, int64_t);
};

struct BandCall {
    int64_t firstBand = 0, bands = 0;  // bands firstBand to bands - 1 are to run
    int helpers = 0;                   // the most helpers it may use besides the calling thread
    int atOnce = 0;                    // of them woken at once, the others on the late ring
    std::chrono::microseconds lateRing{0}, callerWatch{0};
};

// Runs the call's bands on this thread and its helpers, each band once, and returns when all
// are done; false when another call holds the helpers, and nothing has run. A band's
// exceptions are its own to catch.
bool runOnHelpers(const BandCall& call, const BandWork& work);

// Whether a call that has run for `elapsed`, with `done` bands taken and `left` to go, is due
// to ring its late helpers: it has run lateRing, and has as long again to go at its pace so far.
bool lateRingDue(std::chrono::steady_clock::duration elapsed, int64_t done, int64_t left,
                 std::chrono::microseconds lateRing);

// Whether this thread is running a band: a band's own bands run on its thread.
bool runningBand();

// Work besides the bands (work_ahead.h): `take` runs one piece of it and returns true, or
// returns false when there is none. Helpers call it, as if running a band, whenever no
// band of a call is left to them.
void setIdleWork(bool (*take)());
// Wakes a helper that sleeps to call the idle work, starting one when fewer than `most`
// helpers run; nothing when `most` is 0 or no thread can be had.
void wakeForIdleWork(int most);

// Marks this thread as running bands while it lives.
class RunningBands {
public:
    RunningBands();
    ~RunningBands();
    RunningBands(const RunningBands&) = delete;
    RunningBands& operator=(const RunningBands&) = delete;

private:
    bool was_;
};

}  // namespace sys::detail
