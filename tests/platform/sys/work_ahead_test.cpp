#include "platform/sys/work_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/sys/row_bands.h"

namespace {

// A flag one thread raises and another waits for. The bound turns a hang into a failure;
// no test expects anything within it.
class Signal {
public:
    void raise() {
        const std::lock_guard<std::mutex> lock(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    bool await() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(2), [&] { return raised_; });
    }
    bool raised() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return raised_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

class WorkAheadTest : public ::testing::Test {
protected:
    void TearDown() override { sys::setRowBandThreads(0); }
};

// The caller goes on while a helper runs the work: the work waits for the caller, which
// could not answer if the work ran on its own thread.
TEST_F(WorkAheadTest, RunsOnAHelperWhileTheCallerGoesOn) {
    sys::setRowBandThreads(2);
    Signal started, answered;
    std::thread::id ranOn;
    sys::WorkAhead work([&] {
        ranOn = std::this_thread::get_id();
        started.raise();
        EXPECT_TRUE(answered.await());
    });
    ASSERT_TRUE(started.await());
    answered.raise();
    work.finish();
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(work.pending());
    work.finish();  // nothing more to do
}

// With one thread to run on, the work waits for finish() and runs there; dropped before, it
// never runs.
TEST_F(WorkAheadTest, WithOneThreadItRunsWhenFinishedOrNever) {
    sys::setRowBandThreads(1);
    int runs = 0;
    std::thread::id ranOn;
    sys::WorkAhead work([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(work.pending());
    work.finish();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    { sys::WorkAhead dropped([&] { ++runs; }); }
    EXPECT_EQ(runs, 1);
}

// Work queued behind a helper held up: dropped, it never runs and what it holds goes at
// once; finished, it runs on the caller, which does not wait for the helper; a band call
// meanwhile ends too, on the caller.
TEST_F(WorkAheadTest, WorkNoHelperTookIsTheCallersToRunOrDrop) {
    sys::setRowBandThreads(2);  // one helper
    Signal started, release;
    sys::WorkAhead holding([&] {
        started.raise();
        EXPECT_TRUE(release.await());
    });
    ASSERT_TRUE(started.await());
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> heldByWork = held;
    { sys::WorkAhead dropped([&runs, held = std::move(held)] { ++runs; }); }
    EXPECT_TRUE(heldByWork.expired()) << "a dropped job kept what it holds";
    sys::WorkAhead queued([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    queued.finish();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    int64_t rows = 0;
    sys::forEachRowBand(100, 1, [&](int64_t, int64_t count) { rows += count; });
    EXPECT_EQ(rows, 100);
    EXPECT_FALSE(release.raised());
    release.raise();
    holding.finish();
    EXPECT_EQ(runs.load(), 1) << "the dropped work never ran";
}

TEST_F(WorkAheadTest, WhatTheWorkThrowsIsThrownByFinishOnce) {
    for (int threads : {1, 4}) {
        sys::setRowBandThreads(threads);
        sys::WorkAhead work([] { throw std::runtime_error("no memory for the rows"); });
        EXPECT_THROW(work.finish(), std::runtime_error) << threads;
        EXPECT_NO_THROW(work.finish());
    }
}

// Many pieces of work at once, on every helper: each runs once, and its row bands run on
// its own thread.
TEST_F(WorkAheadTest, ManyAtOnceEachRunsOnceItsBandsOnItsThread) {
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        sys::setRowBandThreads(threads);
        constexpr int kWorks = 40;
        std::vector<std::atomic<int>> runs(kWorks);
        std::vector<std::set<std::thread::id>> bandThreads(kWorks);
        std::vector<sys::WorkAhead> works;
        for (int i = 0; i < kWorks; ++i)
            works.emplace_back([&, i] {
                ++runs[size_t(i)];
                std::mutex mutex;
                sys::forEachRowBand(64, 1, 4, [&](int64_t, int64_t) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    bandThreads[size_t(i)].insert(std::this_thread::get_id());
                });
            });
        // Finished in the reverse order, so some are taken back from the queue.
        for (int i = kWorks - 1; i >= 0; --i) works[size_t(i)].finish();
        for (int i = 0; i < kWorks; ++i) {
            EXPECT_EQ(runs[size_t(i)].load(), 1) << i;
            // Taken back by the caller, its bands may have had helpers too.
            if (bandThreads[size_t(i)].count(std::this_thread::get_id()) == 0) {
                EXPECT_EQ(bandThreads[size_t(i)].size(), 1u) << i;
            }
        }
    }
}

}  // namespace
