#include "platform/sys/row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts how often each row was given to a band.
std::vector<int> rowsVisited(int64_t rows, int64_t minimumBandRows) {
    std::vector<std::atomic<int>> visits(size_t(std::max<int64_t>(rows, 0)));
    sys::forEachRowBand(rows, minimumBandRows, [&](int64_t first, int64_t count) {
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

class RowBands : public ::testing::Test {
protected:
    void TearDown() override {
        sys::setRowBandThreads(0);
        sys::setMinimumBandPixels(0);
    }
};

TEST_F(RowBands, SeveralBandsForEachThreadWhenAsked) {
    struct Case {
        int threads, bandsPerThread;
        int64_t rows, minimumBandRows, bands;
    };
    // minimumBandRows rows are worth a thread, and a quarter of them a band when the bands are
    // four a thread: at least four a thread, more where the rows make more, even where the
    // rows are worth one thread only (helpers may join it later).
    for (const Case c : {Case{2, 4, 100, 50, 8}, Case{2, 4, 100, 30, 14}, Case{8, 4, 100, 30, 14},
                         Case{2, 4, 1000, 100, 40}, Case{2, 4, 100, 1, 100}, Case{8, 4, 100, 51, 8},
                         Case{3, 1, 100, 1, 3}, Case{8, 1, 1000, 10, 8}, Case{1, 4, 100, 1, 1}, Case{4, 0, 100, 1, 4},
                         Case{8, 4, 5, 1, 5}}) {
        sys::setRowBandThreads(c.threads);
        std::atomic<int64_t> bands{0}, rows{0};
        sys::forEachRowBand(c.rows, c.minimumBandRows, c.bandsPerThread, [&](int64_t, int64_t count) {
            ++bands;
            rows += count;
        });
        EXPECT_EQ(bands.load(), c.bands) << c.threads << " threads, " << c.bandsPerThread << " bands each";
        EXPECT_EQ(rows.load(), c.rows);
    }
}

TEST_F(RowBands, AThreadIsWorthSome1MPixelsUnlessATestAsksForLess) {
    struct Case {
        int64_t bandPixels, rowPixels, rows;
    };
    for (const Case c : {Case{0, 1000, 1048}, Case{0, 1 << 21, 1}, Case{0, 0, 1048576}, Case{1, 1000, 1},
                         Case{5000, 1000, 5}, Case{0, 1000, 1048}}) {
        sys::setMinimumBandPixels(c.bandPixels);
        EXPECT_EQ(sys::minimumBandRows(c.rowPixels), c.rows) << c.bandPixels << " pixels, rows of " << c.rowPixels;
    }
}

TEST_F(RowBands, EveryRowOnceWhateverTheThreadsAndBandSizes) {
    struct Case {
        int64_t rows, minimumBandRows;
    };
    for (int threads : {1, 2, 3, 8}) {
        sys::setRowBandThreads(threads);
        for (const Case c : {Case{0, 1}, Case{1, 1}, Case{7, 1}, Case{7, 0}, Case{100, 30}, Case{1001, 1},
                             Case{5, 100}}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << c.rows << " rows, bands of "
                                            << c.minimumBandRows);
            EXPECT_EQ(rowsVisited(c.rows, c.minimumBandRows), std::vector<int>(size_t(c.rows), 1));
        }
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

// Work smaller than a thread's worth is not handed to a helper.
TEST_F(RowBands, WorkTooSmallForASecondThreadStaysOnTheCallingThread) {
    sys::setRowBandThreads(8);
    const std::thread::id caller = std::this_thread::get_id();
    for (const int bandsPerThread : {1, 4}) {
        std::atomic<int> elsewhere{0}, bands{0};
        sys::forEachRowBand(sys::minimumBandRows(1000) * 2 - 1, sys::minimumBandRows(1000), bandsPerThread,
                            [&](int64_t, int64_t) {
                                ++bands;
                                elsewhere += std::this_thread::get_id() != caller;
                            });
        if (bandsPerThread == 1) EXPECT_EQ(bands.load(), 1);
        EXPECT_EQ(elsewhere.load(), 0);
    }
}

TEST_F(RowBands, AnExceptionInABandReachesTheCallerAfterEveryBandIsDone) {
    sys::setRowBandThreads(4);
    std::atomic<int64_t> done{0};
    EXPECT_THROW(sys::forEachRowBand(400, 1,
                                     [&](int64_t first, int64_t count) {
                                         if (first == 0) throw std::runtime_error("band");
                                         done += count;
                                     }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 300);
    EXPECT_EQ(rowsVisited(400, 1), std::vector<int>(400, 1)) << "the helpers serve the next call";
}

}  // namespace
