#include "platform/picture/jpeg/jpeg_huffman.h"

#include <algorithm>

namespace picture::detail {

bool JpegHuffmanTable::build(const StoredHuffmanTable& table, bool dc) {
    fast_.fill({0, 0});
    dc_ = dc;
    maxCode_.fill(-1);
    symbols_ = table.symbols;
    // Codes are given out in order of length, each one more than the last, and shifted
    // left by one for each longer length (T.81 C.2).
    int32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        const int n = table.counts[size_t(length)];
        if (k + n > 256 || code + n > (int32_t{1} << length)) return false;
        offset_[size_t(length)] = k - code;
        for (int i = 0; i < n; ++i, ++code, ++k) {
            const uint8_t symbol = table.symbols[size_t(k)];
            if (dc && symbol > 15) return false;
            if (length > kLookBits) continue;
            // Every lookup index whose first `length` bits are the code.
            const int spread = kLookBits - length;
            std::fill_n(&fast_[size_t(code << spread)], 1 << spread, Code{uint8_t(length), symbol});
        }
        if (n > 0) maxCode_[size_t(length)] = code - 1;
        code <<= 1;
    }
    if (k == 0) return false;
    // The skips, by decoding each pattern of kSkipBits bits (and zeros after) twice.
    struct One {
        int bits, steps;
        bool ends;
        uint32_t half() const { return uint32_t(bits) | uint32_t(steps) << 5 | uint32_t(ends) << 11; }
    };
    const auto skipOf = [](Code c) {
        const int run = c.symbol >> 4, size = c.symbol & 15;
        if (size == 0) return run == 15 ? One{c.length, 16, false} : One{c.length, 0, true};
        return One{c.length + size, run + 1, false};
    };
    for (uint32_t pattern = 0; pattern < (1u << kSkipBits); ++pattern) {
        const uint32_t window = pattern << (32 - kSkipBits);  // the pattern at the top of 32 bits
        const Code c1 = decode(window >> 16);
        if (c1.length > kSkipBits) {
            skip_[pattern] = {0};
            continue;
        }
        const One first = skipOf(c1);
        One both = first;
        if (!first.ends && first.bits < kSkipBits) {
            const Code c2 = decode((window << first.bits) >> 16);
            if (first.bits + c2.length <= kSkipBits) {
                const One second = skipOf(c2);
                both = {first.bits + second.bits, first.steps + second.steps, second.ends};
            }
        }
        skip_[pattern] = {first.half() | both.half() << 16};
    }
    // The values, by decoding each pattern of kValueBits bits once.
    for (uint32_t pattern = 0; pattern < (1u << kValueBits); ++pattern) {
        const uint32_t window = pattern << (32 - kValueBits);
        const Code c = decode(window >> 16);
        int advance = 0, size = 0;
        meaning(c.symbol, advance, size);
        if (c.length + size > kValueBits) {
            value_[pattern] = Value::of(0, 0, 0);
            continue;
        }
        int v = 0;
        if (size > 0) {
            v = int((window << c.length) >> (32 - size));
            if (v < (1 << (size - 1))) v -= (1 << size) - 1;
        }
        value_[pattern] = Value::of(c.length + size, advance, v);
    }
    return true;
}

}  // namespace picture::detail
