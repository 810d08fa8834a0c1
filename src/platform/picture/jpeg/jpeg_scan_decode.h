#pragma once
// A whole scan decoded into the coefficients a reduced decode keeps (jpeg_entropy.h), split
// across the row bands' threads. Restart intervals decode on their own. A scan without
// them is decoded speculatively: each piece of the data from an arbitrary byte, as if an
// MCU began there. Huffman codes fall back into step within a few blocks, so a piece's
// decoder soon starts its MCUs where the true decode does; a piece is taken from the first
// MCU start it shares with the true decode that reaches it from the piece before (found by
// decoding on from that piece's end), and the MCUs before are decoded again, truly. The
// result is the same as one decode from the start, whatever the threads. Each piece adds its
// DC differences up from zero; where it is taken, the true sums are known, and the
// difference is kept as a shift of the piece's DC terms.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/picture/jpeg/jpeg_entropy.h"

namespace picture::detail {

struct DecodedScan {
    // Per MCU, layout.coefficientsPerMcu coefficients.
    std::unique_ptr<int16_t[]> coefficients;
    // MCUs the data held no bits for are left out, all their coefficients zero, as libjpeg
    // leaves them: those after the MCU the data (or its restart interval) ran out in.
    std::vector<uint8_t> decoded;
    // The MCUs from `first` on, up to the next shift's, have DC terms `dc` (by the
    // component's place in the scan) short of their values, modulo 2^16: a piece decoded
    // speculatively could not know where its DC terms start.
    struct Shift {
        int64_t first;
        std::array<uint16_t, 4> dc;
    };
    std::vector<Shift> shifts;
};

// Empty when the restart markers are not where the restart interval puts them (libjpeg
// then resynchronises in ways of its own), or the memory cannot be had.
DecodedScan decodeScan(const ScanLayout& layout, const EntropyData& data, int restartInterval);

// For tests: pieces of this many bytes of data (0: some 32 KB), so that a small stream too
// is split into many.
void setScanPieceBytes(int64_t bytes);

}  // namespace picture::detail
