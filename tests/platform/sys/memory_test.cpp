#include "platform/sys/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sys/row_bands.h"

namespace {

// How many of the pages of [block, block + bytes) are present.
size_t presentPages(uint8_t* block, size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> present((bytes + page - 1) / page);
    EXPECT_EQ(mincore(block, bytes, present.data()), 0);
    size_t count = 0;
    for (unsigned char p : present) count += p & 1;
    return count;
}

// Fresh pages of a big block become present on the pool's threads, whatever their number,
// and what was written before stays; a small block is left to fault as it is written.
TEST(Blocks, FaultInPagesMakesABigBlockPresentAndKeepsItsBytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    for (const int threads : {1, 4}) {
        sys::setRowBandThreads(threads);
        for (const size_t bytes : {size_t{20} << 20, (size_t{20} << 20) + 12345, size_t{1} << 20}) {
            SCOPED_TRACE(::testing::Message() << bytes << " bytes, " << threads << " threads");
            const size_t mapped = (bytes + page - 1) / page * page;
            void* map = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            ASSERT_NE(map, MAP_FAILED);
            auto* block = static_cast<uint8_t*>(map);
            madvise(block, mapped, MADV_NOHUGEPAGE);  // one fault a page, counted by mincore
            block[0] = 7, block[bytes / 2] = 9, block[bytes - 1] = 11;
            ASSERT_EQ(presentPages(block, bytes), 3u);
            sys::faultInPages(block, bytes);
            EXPECT_EQ(presentPages(block, bytes), bytes >= (size_t{16} << 20) ? mapped / page : 3u);
            EXPECT_EQ(block[0], 7);
            EXPECT_EQ(block[bytes / 2], 9);
            EXPECT_EQ(block[bytes - 1], 11);
            EXPECT_EQ(block[page], 0);
            munmap(map, mapped);
        }
    }
    sys::setRowBandThreads(0);
}

// Huge pages back only whole, aligned 2 MiB ranges; each block goes back the way it came
// (the sanitizer reports a block released as the other kind).
TEST(Blocks, WholeHugePagesAreAlignedToThemAndEverySizeIsWritable) {
    for (size_t bytes : {size_t{1}, size_t{16} << 10, sys::kHugePageBytes - 1, sys::kHugePageBytes,
                         3 * sys::kHugePageBytes}) {
        auto* block = static_cast<uint8_t*>(sys::allocateBlock(bytes));
        std::memset(block, 0xA5, bytes);
        if (bytes % sys::kHugePageBytes == 0) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % sys::kHugePageBytes, 0u) << bytes;
        }
        EXPECT_EQ(block[bytes - 1], 0xA5);
        sys::releaseBlock(block, bytes);
    }

    std::vector<int64_t, sys::BlockAllocator<int64_t>> values;
    values.reserve(sys::kHugePageBytes / sizeof(int64_t));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values.data()) % sys::kHugePageBytes, 0u);
    for (int64_t i = 0; i < 300000; ++i) values.push_back(i);  // grows past it into ordinary sizes
    EXPECT_EQ(values[299999], 299999);
}

}  // namespace
