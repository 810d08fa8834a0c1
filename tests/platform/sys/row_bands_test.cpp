#include "platform/sys/row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/row_band_policy.h"

namespace {

using std::chrono::microseconds;

// Counts how often each row was given to a band.
std::vector<int> rowsVisited(int64_t rows, int64_t minimumBandRows, int bandsPerThread = 1) {
    std::vector<std::atomic<int>> visits(size_t(std::max<int64_t>(rows, 0)));
    sys::forEachRowBand(rows, minimumBandRows, bandsPerThread, [&](int64_t first, int64_t count) {
        EXPECT_GE(count, 1);
        for (int64_t row = first; row < first + count; ++row) ++visits.at(size_t(row));
    });
    return std::vector<int>(visits.begin(), visits.end());
}

// The threads the process holds, and of them the row bands' helpers, known by their name.
struct Threads {
    int all = 0, helpers = 0;
};
Threads processThreads() {
    Threads threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        ++threads.all;
        threads.helpers += name == "row bands";
    }
    return threads;
}

// The most bands of one call seen running at once.
class Overlap {
public:
    void enter() {
        const int now = ++running_;
        for (int most = most_.load(); now > most && !most_.compare_exchange_weak(most, now);) {
        }
    }
    void leave() { --running_; }
    int most() const { return most_.load(); }

private:
    std::atomic<int> running_{0}, most_{0};
};

// The threads that ran bands of a call, and a place where bands wait for each other: a band
// that waits there until some number of threads have come, or until the other bands are
// done, returns only if the pool brings those threads. The bound turns a hang into a
// failure; no test expects anything within it.
class Meeting {
public:
    void arrive() {
        const std::lock_guard<std::mutex> lock(mutex_);
        threads_.insert(std::this_thread::get_id());
        changed_.notify_all();
    }
    void finish(int64_t rows) {
        const std::lock_guard<std::mutex> lock(mutex_);
        rows_ += rows;
        changed_.notify_all();
    }
    bool awaitThreads(size_t threads) { return await([&] { return threads_.size() >= threads; }); }
    bool awaitRows(int64_t rows) { return await([&] { return rows_ >= rows; }); }
    size_t threads() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return threads_.size();
    }

private:
    template <class Ready>
    bool await(Ready ready) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(2), ready);
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::thread::id> threads_;
    int64_t rows_ = 0;
};

// The program's policy with a late ring and spare cores of the test's own.
sys::RowBandPolicy policyWith(microseconds lateRing, int (*spareCores)() = nullptr) {
    sys::RowBandPolicy policy = sys::defaultRowBandPolicy();
    policy.lateRing = lateRing;
    if (spareCores) policy.spareCores = spareCores;
    return policy;
}

class RowBands : public ::testing::Test {
protected:
    void TearDown() override {
        sys::setRowBandThreads(0);
        sys::setMinimumBandPixels(0);
        sys::setRowBandPolicy(sys::defaultRowBandPolicy());
    }
};

// Every row once, in bands of at least a row, however the rows are cut and whether the
// helpers come at once, late (rung after the first band) or never.
TEST_F(RowBands, EveryRowOnceWhateverTheThreadsAndBandSizes) {
    struct Case {
        int64_t rows, minimumBandRows;
    };
    for (const microseconds lateRing : {microseconds(0), sys::kNeverRing})
        for (int threads : {1, 2, 3, 8})
            for (int bandsPerThread : {1, 4, 50}) {
                sys::setRowBandPolicy(policyWith(lateRing));
                sys::setRowBandThreads(threads);
                for (const Case c : {Case{0, 1}, Case{1, 1}, Case{7, 1}, Case{7, 0}, Case{100, 30}, Case{100, 51},
                                     Case{1001, 1}, Case{5, 100}, Case{200000, 1}}) {
                    SCOPED_TRACE(testing::Message() << threads << " threads, " << bandsPerThread << " bands each, "
                                                    << c.rows << " rows, bands of " << c.minimumBandRows
                                                    << (lateRing == sys::kNeverRing ? ", no late ring" : ""));
                    EXPECT_EQ(rowsVisited(c.rows, c.minimumBandRows, bandsPerThread),
                              std::vector<int>(size_t(c.rows), 1));
                }
            }
}

// Work worth n threads' rows runs on n threads (no more than the threads there are), however
// wide its rows, and a test may make a thread worth fewer pixels: each band waits until the
// threads expected have come.
TEST_F(RowBands, WorkWorthSeveralThreadsRunsOnThatMany) {
    sys::setRowBandPolicy(policyWith(sys::kNeverRing));
    sys::setRowBandThreads(3);
    struct Case {
        int64_t threadPixels, rowPixels, rowsPerThread;
        size_t threads;
    };
    for (const Case c : {Case{0, 1000, 2, 2}, Case{0, 1000, 3, 3}, Case{0, 1000, 5, 3}, Case{0, int64_t{1} << 32, 2, 2},
                         Case{5000, 1000, 3, 3}}) {
        sys::setMinimumBandPixels(c.threadPixels);
        const int64_t threadRows = sys::minimumBandRows(c.rowPixels);
        SCOPED_TRACE(testing::Message() << c.rowsPerThread << " threads' worth of rows of " << c.rowPixels
                                        << " pixels, " << c.threadPixels << " pixels a thread");
        Meeting meeting;
        std::atomic<int> bands{0}, met{0};
        sys::forEachRowBand(threadRows * c.rowsPerThread, threadRows, [&](int64_t, int64_t) {
            ++bands;
            meeting.arrive();
            met += meeting.awaitThreads(c.threads);
        });
        EXPECT_EQ(met.load(), bands.load()) << "a band waited in vain for the threads";
        EXPECT_EQ(meeting.threads(), c.threads);
    }
}

// Bands are taken by the threads as they come free: while one thread is held up in its band,
// the other takes all the others.
TEST_F(RowBands, AThreadHeldUpInABandLeavesTheOtherBandsToTheOthers) {
    sys::setRowBandPolicy(policyWith(sys::kNeverRing));
    sys::setRowBandThreads(2);
    for (const int bandsPerThread : {4, 50}) {
        SCOPED_TRACE(testing::Message() << bandsPerThread << " bands each");
        Meeting meeting;
        std::atomic<bool> heldUpInVain{false};
        sys::forEachRowBand(400, 200, bandsPerThread, [&](int64_t first, int64_t count) {
            if (first == 0 && !meeting.awaitRows(400 - count)) heldUpInVain = true;
            meeting.arrive();
            meeting.finish(count);
        });
        EXPECT_FALSE(heldUpInVain.load()) << "the other bands waited for the one held up";
        EXPECT_EQ(meeting.threads(), 2u);
    }
}

// A band that asks for bands of its own, and callers on several threads at once, each get
// their rows (run on their own thread when the helpers are taken) and nothing waits forever.
TEST_F(RowBands, NestedAndSimultaneousCallsAllFinish) {
    sys::setRowBandThreads(4);
    std::atomic<int64_t> inner{0};
    sys::forEachRowBand(40, 1, [&](int64_t, int64_t count) {
        for (int64_t k = 0; k < count; ++k)
            sys::forEachRowBand(10, 1, [&](int64_t, int64_t rows) { inner += rows; });
    });
    EXPECT_EQ(inner.load(), 400);

    std::vector<std::thread> callers;
    std::atomic<int> correct{0};
    for (int caller = 0; caller < 6; ++caller)
        callers.emplace_back([&, caller] {
            for (int round = 0; round < 50; ++round)
                if (rowsVisited(97 + caller, 3) == std::vector<int>(size_t(97 + caller), 1)) ++correct;
        });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(correct.load(), 300);
}

// However many bands a call is cut into, no more of them run at once than there are threads,
// and the process keeps no more threads than that: the helpers are one fewer than the
// threads, whatever the number of calls, bands, or callers on threads of their own. Each band
// holds on for a moment (a bound, not a timing) so that the helpers can catch up with it.
TEST_F(RowBands, NoMoreBandsRunAtOnceThanThereAreThreads) {
    const Threads before = processThreads();
    const int others = before.all - before.helpers;
    int most = 1;  // the most threads asked for so far
    auto expectThreadsWithin = [&] {
        const Threads now = processThreads();
        EXPECT_LE(now.helpers, std::max(before.helpers, most - 1)) << most << " threads";
        EXPECT_EQ(now.all - now.helpers, others) << "threads other than the helpers";
    };
    // 0: the cores', some helpers rung at once and the others later where the machine is busy.
    for (const int chosen : {2, 3, 8, 0}) {
        sys::setRowBandThreads(chosen);
        const int threads = sys::rowBandThreads();
        most = std::max(most, threads);
        for (const int bandsPerThread : {1, 4, 50}) {
            Overlap overlap;
            std::atomic<int64_t> rows{0};
            for (int call = 0; call < 20; ++call)
                sys::forEachRowBand(400, 1, bandsPerThread, [&](int64_t, int64_t count) {
                    overlap.enter();
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    rows += count;
                    overlap.leave();
                });
            EXPECT_EQ(rows.load(), 20 * 400);
            EXPECT_LE(overlap.most(), threads) << threads << " threads, " << bandsPerThread << " bands each";
            expectThreadsWithin();
        }
    }
    // Callers at once: each call is within the threads, the helpers are shared.
    sys::setRowBandThreads(3);
    std::vector<std::thread> callers;
    std::atomic<int> tooMany{0};
    for (int caller = 0; caller < 4; ++caller)
        callers.emplace_back([&] {
            for (int call = 0; call < 20; ++call) {
                Overlap overlap;
                sys::forEachRowBand(90, 1, 4, [&](int64_t, int64_t) {
                    overlap.enter();
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    overlap.leave();
                });
                tooMany += overlap.most() > 3;
            }
        });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(tooMany.load(), 0);
    expectThreadsWithin();
}

// Work smaller than a thread's worth wakes no helper, however long the calling thread is held
// up in it: with no late ring, its bands stay on the calling thread.
TEST_F(RowBands, WorkTooSmallForASecondThreadStaysOnTheCallingThread) {
    sys::setRowBandPolicy(policyWith(sys::kNeverRing));
    sys::setRowBandThreads(8);
    const std::thread::id caller = std::this_thread::get_id();
    for (const int bandsPerThread : {1, 4}) {
        std::atomic<int> elsewhere{0}, bands{0};
        sys::forEachRowBand(sys::minimumBandRows(1000) * 2 - 1, sys::minimumBandRows(1000), bandsPerThread,
                            [&](int64_t, int64_t) {
                                ++bands;
                                elsewhere += std::this_thread::get_id() != caller;
                                // Longer than the program's late ring: as if the caller lost its core.
                                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                            });
        if (bandsPerThread == 1) {
            EXPECT_EQ(bands.load(), 1);
        }
        EXPECT_EQ(elsewhere.load(), 0) << bandsPerThread << " bands each";
    }
}

// Small work cut into several bands a thread is joined by the helpers once the late ring is
// due (here after its first band): each later band waits until another thread has come.
TEST_F(RowBands, TheLateRingBringsHelpersToSmallWorkThatRunsLong) {
    sys::setRowBandPolicy(policyWith(microseconds(0)));
    sys::setRowBandThreads(4);
    Meeting meeting;
    std::atomic<int> later{0}, met{0};
    sys::forEachRowBand(sys::minimumBandRows(1000), sys::minimumBandRows(1000), 8, [&](int64_t first, int64_t) {
        meeting.arrive();
        if (first == 0) return;
        ++later;
        met += meeting.awaitThreads(2);
    });
    EXPECT_GT(later.load(), 0);
    EXPECT_EQ(met.load(), later.load()) << "no helper came";
    EXPECT_LE(meeting.threads(), 4u);
}

// Where other processes keep cores busy, a call wakes at once only as many helpers as the
// cores left, and with no late ring no more come.
TEST_F(RowBands, HelpersWokenAtOnceAreAsManyAsTheSpareCores) {
    if (sys::rowBandThreads() < 3) GTEST_SKIP() << "fewer than three cores: nothing to hold back";
    sys::setRowBandPolicy(policyWith(sys::kNeverRing, [] { return 2; }));
    const int threads = sys::rowBandThreads();
    for (const int bandsPerThread : {1, 4}) {
        SCOPED_TRACE(testing::Message() << bandsPerThread << " bands each");
        Meeting meeting;
        std::atomic<int> bands{0}, met{0};
        sys::forEachRowBand(threads * 100, 100, bandsPerThread, [&](int64_t, int64_t) {
            ++bands;
            meeting.arrive();
            met += meeting.awaitThreads(2);
        });
        EXPECT_EQ(met.load(), bands.load());
        EXPECT_EQ(meeting.threads(), 2u);
    }
}

TEST_F(RowBands, AnExceptionInABandReachesTheCallerAfterEveryBandIsDone) {
    sys::setRowBandThreads(4);
    // 400 rows worth four threads, and worth less than one cut into four bands on this thread.
    for (const int64_t threadRows : {100, 1000}) {
        SCOPED_TRACE(testing::Message() << "a thread worth " << threadRows << " rows");
        std::atomic<int64_t> done{0};
        EXPECT_THROW(sys::forEachRowBand(400, threadRows, threadRows == 100 ? 1 : 4,
                                         [&](int64_t first, int64_t count) {
                                             if (first == 0) throw std::runtime_error("band");
                                             done += count;
                                         }),
                     std::runtime_error);
        EXPECT_EQ(done.load(), 300);
        EXPECT_EQ(rowsVisited(400, threadRows), std::vector<int>(400, 1)) << "the helpers serve the next call";
    }
}

}  // namespace
