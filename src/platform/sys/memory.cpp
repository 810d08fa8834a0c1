#include "platform/sys/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "platform/sys/row_bands.h"

namespace sys {

namespace {

bool wholeHugePages(size_t bytes) { return bytes > 0 && bytes % kHugePageBytes == 0; }

}  // namespace

void keepFreedPictureMemory() {
    constexpr int kKept = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, kKept);
    mallopt(M_TRIM_THRESHOLD, kKept);
}

void* allocateBlock(size_t bytes) {
    if (!wholeHugePages(bytes)) return ::operator new(bytes);
    void* block = ::operator new(bytes, std::align_val_t(kHugePageBytes));
    ::madvise(block, bytes, MADV_HUGEPAGE);  // declined: ordinary pages, same contents
    return block;
}

void releaseBlock(void* block, size_t bytes) noexcept {
    if (wholeHugePages(bytes))
        ::operator delete(block, std::align_val_t(kHugePageBytes));
    else
        ::operator delete(block);
}

void faultInPages(void* block, size_t bytes) {
    constexpr size_t kPage = 4096;
    // Below this one thread's faults cost less than waking helpers.
    constexpr size_t kWorthBands = size_t{16} << 20;
    if (!block || bytes < kWorthBands) return;
    auto* const first = static_cast<uint8_t*>(block);
    const int64_t pieces = int64_t((bytes + kHugePageBytes - 1) / kHugePageBytes);
    // A piece of a huge page's size is some hundreds of microseconds of the system's zeroing:
    // worth a band of its own, and several a thread so that helpers that come late take some.
    sys::forEachRowBand(pieces, 1, 4, [&](int64_t piece, int64_t count) {
        const size_t end = std::min(bytes, size_t(piece + count) * kHugePageBytes);
        // A locked add of 0 writes nothing new but is a write from the first access, so each
        // page faults once, straight to a page of its own.
        for (size_t at = size_t(piece) * kHugePageBytes; at < end; at += kPage)
            __atomic_fetch_add(first + at, uint8_t{0}, __ATOMIC_RELAXED);
    });
}

}  // namespace sys
