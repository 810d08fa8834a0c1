#pragma once
// libtiff over memory: reading the caller's bytes in place, or writing into a buffer.
// libtiff's messages are swallowed (a hostile file is refused by its status, not logged),
// and one allocation is capped, so a forged tag count cannot ask for gigabytes.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <tiffio.h>

#include "platform/sys/memory.h"

namespace gdiplus::detail {

struct TiffCloser {
    void operator()(TIFF* tif) const;
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// A file being written: megabytes of it in huge pages (sys::BlockAllocator).
using TiffBytes = std::vector<uint8_t, sys::BlockAllocator<uint8_t>>;

// The memory file behind one open TIFF; it must outlive the TIFF.
struct TiffMemory {
    std::span<const uint8_t> input;
    TiffBytes* output = nullptr;
    uint64_t position = 0;
};

TiffPtr openTiffForReading(TiffMemory& memory);
TiffPtr openTiffForWriting(TiffMemory& memory);

}  // namespace gdiplus::detail
