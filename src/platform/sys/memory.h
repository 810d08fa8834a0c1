#pragma once
// How the process keeps memory it frees, and blocks that are cheap to fill.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace sys {

// Pictures come and go in blocks of megabytes. By default the C library hands such blocks
// straight back to the system (or trims them off the heap once a few are free), so each
// next picture pays again for the system zeroing and mapping its pages. Keeping up to
// 64 MiB of freed memory for the next picture avoids that. Called once, at start.
void keepFreedPictureMemory();

// Every fresh 4 KiB page costs a fault when first written, dearly in some virtual machines
// (bench/catalogue/NOTES.md); a 2 MiB huge page costs one fault. Blocks of whole huge
// pages are aligned to them and offered to the system as huge pages (a hint it may
// decline); other sizes are ordinary heap blocks. Release with the same size.
inline constexpr size_t kHugePageBytes = size_t{2} << 20;
void* allocateBlock(size_t bytes);
// Bytes rounded up to whole huge pages: a capacity that allocateBlock gives as huge pages.
inline constexpr size_t hugePageCapacity(size_t bytes) {
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}
void releaseBlock(void* block, size_t bytes) noexcept;

// Makes every page of a block that is about to be filled present, on the row-band pool's
// threads side by side, its contents kept. A big new picture's pages otherwise fault one by
// one on the thread that fills it, which then spends much of its time in the system zeroing
// them (bench/decode/bench_decode_png.cpp); blocks under some megabytes are left to fault as
// they are written.
void faultInPages(void* block, size_t bytes);

// For containers that grow to megabytes: a capacity of whole huge pages gets them.
template <typename T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateBlock(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { releaseBlock(p, n * sizeof(T)); }
    friend bool operator==(const BlockAllocator&, const BlockAllocator&) { return true; }
};

// For buffers that are filled as soon as they are made: growing leaves the new elements
// as they are instead of zeroing them, a pass over megabytes that the fill then repeats.
template <typename T>
struct UnfilledAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <typename U>
    UnfilledAllocator(const UnfilledAllocator<U>&) {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
// Bytes read from a file or a record into a buffer made for them.
using UnfilledBytes = std::vector<uint8_t, UnfilledAllocator<uint8_t>>;

}  // namespace sys
