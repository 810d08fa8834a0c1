#include "platform/sys/row_band_policy.h"

#include <atomic>
#include <cstdint>

#include "platform/sys/spare_cores.h"

namespace sys {

namespace {

constexpr std::chrono::microseconds kLateRing = std::chrono::milliseconds(2);
constexpr std::chrono::microseconds kCallerWatch{20};

// Each part on its own, set before any code runs: a call reads them at its start, and a
// test sets them between calls.
constinit std::atomic<int (*)()> spareCoresNow{&spareCores};
constinit std::atomic<int64_t> lateRingNow{kLateRing.count()};
constinit std::atomic<int64_t> callerWatchNow{kCallerWatch.count()};

}  // namespace

RowBandPolicy defaultRowBandPolicy() {
    RowBandPolicy policy;
    policy.spareCores = &spareCores;
    policy.lateRing = kLateRing;
    policy.callerWatch = kCallerWatch;
    return policy;
}

RowBandPolicy rowBandPolicy() {
    RowBandPolicy policy;
    policy.spareCores = spareCoresNow.load(std::memory_order_relaxed);
    policy.lateRing = std::chrono::microseconds(lateRingNow.load(std::memory_order_relaxed));
    policy.callerWatch = std::chrono::microseconds(callerWatchNow.load(std::memory_order_relaxed));
    return policy;
}

void setRowBandPolicy(const RowBandPolicy& policy) {
    spareCoresNow.store(policy.spareCores ? policy.spareCores : &spareCores, std::memory_order_relaxed);
    lateRingNow.store(policy.lateRing.count(), std::memory_order_relaxed);
    callerWatchNow.store(policy.callerWatch.count(), std::memory_order_relaxed);
}

}  // namespace sys
