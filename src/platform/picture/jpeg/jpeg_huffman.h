#pragma once
// A Huffman table of a JPEG scan (ITU T.81 Annex C): the canonical codes BITS and HUFFVAL
// define, looked up by the next 16 bits of the stream (the first of them the highest).
// Codes of up to kLookBits bits are found in one step, longer ones by their length.

#include <array>
#include <cstdint>

#include "platform/picture/jpeg/jpeg_frame.h"

namespace picture::detail {

class JpegHuffmanTable {
public:
    static constexpr int kLookBits = 9;

    struct Code {
        uint8_t length;  // bits of the code
        uint8_t symbol;
    };
    // AC codes with the bits of their coefficient values, for coefficients only skipped,
    // looked up by the next kSkipBits bits: the first code alone, and it with the next one
    // where that fits in the lookup too (else the first alone again). Each as 16 bits: all
    // its bits (0 for a first code longer than the lookup, for decode()), how far it moves
    // along the zig-zag order (run + 1, 16 for a run of sixteen zeros, 0 for the end of the
    // block), and whether it ends the block.
    static constexpr int kSkipBits = 11;
    struct Skip {
        uint32_t packed;  // the first code alone in the low half, the two in the high half
        static int bits(uint32_t half) { return int(half & 31); }
        static int steps(uint32_t half) { return int((half >> 5) & 63); }
        static bool ends(uint32_t half) { return (half >> 11) & 1; }
    };
    Skip skip(uint64_t buffer) const { return skip_[buffer >> (64 - kSkipBits)]; }

    // A code and the bits of its value in one lookup by the next kValueBits bits, where
    // both fit there, as most do: all their bits (0 where they do not fit, for decode()),
    // how far the code moves along the zig-zag order (run + 1, 16 for a run of sixteen
    // zeros, 64 for the end of the block, 1 for a DC difference) and the value.
    static constexpr int kValueBits = 11;
    // Fields of their own, each read straight from the table.
    struct Value {
        uint8_t length;   // all the bits
        uint8_t advance;
        int16_t coefficient;
        static constexpr int kEndOfBlock = 64;
        int bits() const { return length; }
        int value() const { return coefficient; }
        static Value of(int bits, int advance, int value) {
            return {uint8_t(bits), uint8_t(advance), int16_t(value)};
        }
    };
    const Value& value(uint64_t buffer) const { return value_[buffer >> (64 - kValueBits)]; }
    // What a symbol of this table means: the advance and the bits of its value.
    void meaning(uint8_t symbol, int& advance, int& size) const {
        if (dc_) {
            advance = 1, size = symbol;
            return;
        }
        const int run = symbol >> 4;
        size = symbol & 15;
        advance = size ? run + 1 : run == 15 ? 16 : Value::kEndOfBlock;
    }

    // False for counts that make no prefix code (more codes of a length than it has room
    // for) or no code at all, and for a DC table with a symbol above 15; libjpeg refuses
    // such tables too.
    bool build(const StoredHuffmanTable& table, bool dc);

    Code decode(uint32_t next16) const {
        const Code c = fast_[next16 >> (16 - kLookBits)];
        return c.length ? c : decodeLong(next16);
    }

private:
    // NOTE: bits that are no code of the table are read as the 16 bits' symbol 0: for a DC
    // table a difference of 0, for an AC table the end of the block.
    Code decodeLong(uint32_t next16) const {
        for (int length = kLookBits + 1; length <= 16; ++length) {
            const int32_t code = int32_t(next16 >> (16 - length));
            if (code <= maxCode_[size_t(length)]) return {uint8_t(length), symbols_[size_t(code + offset_[size_t(length)])]};
        }
        return {16, 0};
    }

    std::array<Code, 1 << kLookBits> fast_{};
    std::array<Skip, 1 << kSkipBits> skip_{};
    std::array<Value, 1 << kValueBits> value_{};
    bool dc_ = false;
    std::array<int32_t, 18> maxCode_{};  // the largest code of each length, -1 for none
    std::array<int32_t, 18> offset_{};   // symbols_[code + offset_[length]] is the code's symbol
    std::array<uint8_t, 256> symbols_{};
};

}  // namespace picture::detail
