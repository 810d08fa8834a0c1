#pragma once
// A Huffman table of a JPEG scan (ITU T.81 Annex C): the canonical codes BITS and HUFFVAL
// define, looked up by the next 16 bits of the stream (the first of them the highest).
// Codes of up to kLookBits bits are found in one step, longer ones by their length.

#include <array>
#include <cstdint>

#include "platform/picture/jpeg_frame.h"

namespace picture::detail {

class JpegHuffmanTable {
public:
    static constexpr int kLookBits = 9;

    struct Code {
        uint8_t length;  // bits of the code
        uint8_t symbol;
    };
    // An AC code with the bits of the coefficient value that follow it, for a coefficient
    // only skipped: all its bits, and how far it moves along the zig-zag order (run + 1,
    // 16 for a run of sixteen zeros, 0 for the end of the block).
    struct Skip {
        uint8_t bits;
        uint8_t steps;
    };
    // Two AC codes and their values at once, for skipping runs of coefficients twice as
    // fast, by the next kPairBits bits: `first` is the first code alone (0 bits where it is
    // longer than kPairBits); `both` the two together (0 bits where the first ends the block
    // or the second code does not end within kPairBits); `ends`: the second ends the block.
    static constexpr int kPairBits = 11;
    struct Pair {
        Skip first;
        Skip both;
        bool ends;
    };
    const Pair& pair(uint64_t buffer) const { return pair_[buffer >> (64 - kPairBits)]; }

    // False for counts that make no prefix code (more codes of a length than it has room
    // for) or no code at all, and for a DC table with a symbol above 15; libjpeg refuses
    // such tables too.
    bool build(const HuffmanSpec& spec, bool dc);

    Code decode(uint32_t next16) const {
        const Code c = fast_[next16 >> (16 - kLookBits)];
        return c.length ? c : decodeLong(next16);
    }

private:
    // NOTE: bits that are no code of the table are read as the 16 bits' symbol 0: for a DC
    // table a difference of 0, for an AC table the end of the block.
    Code decodeLong(uint32_t next16) const;

    std::array<Code, 1 << kLookBits> fast_{};
    std::array<Pair, 1 << kPairBits> pair_{};
    std::array<int32_t, 18> maxCode_{};  // the largest code of each length, -1 for none
    std::array<int32_t, 18> offset_{};   // symbols_[code + offset_[length]] is the code's symbol
    std::array<uint8_t, 256> symbols_{};
};

}  // namespace picture::detail
