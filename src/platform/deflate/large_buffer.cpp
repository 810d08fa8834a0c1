/*
 * Allocates and frees LargeBuffer memory through sys::allocateBlock and sys::releaseBlock,
 * rounding any request of a huge page or more up to whole huge pages. Release recomputes that
 * rounded size from the stored byte count, so size_ must keep the requested size for the block's
 * whole life.
 */
#include "platform/deflate/large_buffer.h"

#include <utility>

#include "platform/sys/memory.h"

namespace flate {

namespace {

// What is actually allocated: 2 MB and more rounded up to whole huge pages.
size_t blockBytes(size_t bytes) {
    if (bytes < sys::kHugePageBytes) return bytes;
    // The mask rounds correctly only for a power-of-two page size; with 2 MB pages, 3 MB becomes 4
    // MB.
    return (bytes + sys::kHugePageBytes - 1) & ~(sys::kHugePageBytes - 1);
}

void release(uint8_t* data, size_t bytes) {
    if (data) sys::releaseBlock(data, blockBytes(bytes));
}

}  // namespace

LargeBuffer::LargeBuffer(size_t bytes) : size_(bytes) {
    // A zero-byte buffer keeps data_ null, which release skips.
    if (bytes == 0) return;
    data_ = static_cast<uint8_t*>(sys::allocateBlock(blockBytes(bytes)));
}

LargeBuffer::~LargeBuffer() { release(data_, size_); }

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    // Without this check, self-assignment would free the block and then keep the freed pointer.
    if (this != &other) {
        release(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

}  // namespace flate
