#pragma once
// The entropy-coded data of a sequential Huffman scan (ITU T.81 F.2.2) and the decoder
// that reads it an MCU at a time for a reduced decode. Of each block it keeps the DC term,
// the differences the stream codes added up from wherever the decoder was set going
// (jpeg_scan_decode.h puts them right), and, where the block stands for more than one
// sample, the rest of its inverse DCT at that size: each sample the mean of the whole-size
// samples it stands for, less the DC term's part, which is the same for all of them. A
// block kept as its DC term alone has its coefficients skipped, two codes at a time where
// they are short; the others have each coefficient added into the samples as it comes.
//
// Decoding Huffman codes is a chain of lookups, each waiting on the one before; two runs of
// MCUs from different places of the data are decoded side by side, a code of each in turn,
// so that the processor works on one while the other's lookup is under way.

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/picture/jpeg/jpeg_huffman.h"

namespace picture::detail {

// The scan's bytes with the stuffed zero after each 0xFF taken out, up to the first marker
// that is not a restart marker (or the end of the data), and where each restart interval
// after the first begins in them. Restart markers count only in a scan with restart
// intervals; in any other, the first marker of any kind ends the data, as it does for
// libjpeg.
struct EntropyData {
    std::vector<uint8_t> bytes;
    std::vector<size_t> restarts;  // offsets in `bytes`
    bool restartsInOrder = true;   // RST0 to RST7 and round again, as T.81 numbers them
};
EntropyData unstuffScan(std::span<const uint8_t> scan, bool restartIntervals);

// How the scan's MCUs are made of blocks, and what is kept of each block.
struct ScanLayout {
    // The most samples a block is kept as: 8 x 8, a whole decode's worth.
    static constexpr int kMostSamples = 64;
    // Rows of a block's weights: each zig-zag position a code can reach (a run past the
    // block's end, or its end, moves beyond 63), so that none needs a bounds check.
    static constexpr int kWeightRows = 128;

    struct Block {
        const JpegHuffmanTable* dc = nullptr;
        const JpegHuffmanTable* ac = nullptr;
        int component = 0;
        // Where its record begins in the MCU's: the DC term, then for more than one sample
        // the across x down samples (row by row) of the rest of its transform, in 1/16
        // levels.
        int first = 0;
        int across = 1, down = 1;
        // The samples its weights have room for: 0 for the DC term alone, else 4, 16 or 64.
        int lanes = 0;
        // Per zig-zag position, each sample's share of the coefficient's value there (its
        // quantisation and the transform's weight, in 1/16 levels), `lanes` to a row.
        const float* weights = nullptr;
        int samples() const { return across * down; }
        int recordSize() const { return samples() == 1 ? 1 : 1 + samples(); }
    };
    std::vector<Block> blocks;  // in the order the MCU codes them
    int coefficientsPerMcu = 0;
    int64_t mcusAcross = 0, mcusDown = 0;
    int64_t mcus() const { return mcusAcross * mcusDown; }
    // The blocks' weights, kept here.
    std::vector<std::vector<float>> weightTables;
};

// Plans a block kept as across x down samples (each 1, 2, 4 or 8), with its quantisation
// table (natural order): its record and the weights its transform takes.
void planBlock(ScanLayout& layout, ScanLayout::Block& block, int across, int down,
               const std::array<uint16_t, 64>& quant);

// The bits of the data, read a byte at a time into a 64-bit buffer, the next bit highest.
// Bits at and after byte `end` read as zeros, as libjpeg pads data that ends early.
struct JpegBits {
    const uint8_t* data = nullptr;
    size_t end = 0, next = 0;
    uint64_t buffer = 0;
    int count = 0;  // bits in the buffer

    uint64_t position() const { return uint64_t(next) * 8 - uint64_t(count); }
    uint32_t next16() const { return uint32_t(buffer >> 48); }
    void consume(int bits) {
        buffer <<= bits;
        count -= bits;
    }
    // A value of `size` bits and its sign (T.81 F.2.2.1, EXTEND).
    int receive(int size) {
        if (size == 0) return 0;
        const int v = int(buffer >> (64 - size));
        consume(size);
        return v < (1 << (size - 1)) ? v - (1 << size) + 1 : v;
    }
    // At least 32 bits in the buffer: a code and its value take at most 31.
    void refill() {
        if (count >= 32) return;
        fill();
    }
    // As many whole bytes as the buffer has room for (56 bits or more), without asking
    // whether it needs them: where the data has eight bytes ahead, that is cheaper than a
    // branch that goes either way as the codes' lengths fall.
    [[gnu::always_inline]] void refillAlways() {
        if (next + 8 > end) [[unlikely]] {
            refill();
            return;
        }
        uint64_t word;
        std::memcpy(&word, data + next, 8);
        buffer |= __builtin_bswap64(word) >> count;
        const int bytes = (63 - count) >> 3;
        next += size_t(bytes);
        count += bytes * 8;
    }
    void fill() {
        uint64_t word;
        if (next + 8 <= end) {
            std::memcpy(&word, data + next, 8);
            word = __builtin_bswap64(word);
        } else {
            word = 0;
            for (size_t i = 0; i < 8 && next + i < end; ++i) word |= uint64_t(data[next + i]) << (56 - 8 * i);
        }
        buffer |= word >> count;
        // Whole bytes only; the bits of the word past them come again with the next word.
        const int bytes = (63 - count) >> 3;
        next += size_t(bytes);
        count += bytes * 8;
    }
};

class EntropyDecoder {
public:
    EntropyDecoder(const ScanLayout& layout, const EntropyData& data) : layout_(&layout) {
        bits_.data = data.bytes.data();
    }

    // Goes to a bit of the data (counted from the first bit of its first byte, the highest);
    // bits at and after byte `endByte` read as zeros.
    void seek(uint64_t bit, size_t endByte) {
        bits_.end = endByte;
        bits_.next = size_t(bit >> 3);
        bits_.buffer = 0;
        bits_.count = 0;
        bits_.refill();
        bits_.consume(int(bit & 7));
    }
    // The bit the next MCU begins at.
    uint64_t position() const { return bits_.position(); }
    const ScanLayout& layout() const { return *layout_; }
    // The DC terms so far, by the component's place in the scan: the sums of the
    // differences since they were last set (to zero at a restart marker). libjpeg keeps its
    // predictions in an int and stores each as a 16-bit coefficient; the sums wrap alike.
    using Predictions = std::array<uint32_t, 4>;
    const Predictions& predictions() const { return predictions_; }
    void setPredictions(const Predictions& p) { predictions_ = p; }

    // Decodes one MCU into its record of layout.coefficientsPerMcu values.
    void decodeMcu(int16_t* record);

private:
    friend class McuRunDecoder;

    const ScanLayout* layout_;
    JpegBits bits_;
    Predictions predictions_{};
};

// MCUs decoded one after another from where a decoder stands, into consecutive records,
// until `limit` MCUs are decoded, the records are full, or an MCU would begin at or past
// bit `stop`.
struct McuRun {
    EntropyDecoder* decoder = nullptr;
    int16_t* records = nullptr;  // layout.coefficientsPerMcu values to an MCU
    int64_t room = 0;            // MCUs the records (and starts) have room for
    int64_t limit = 0;
    uint64_t stop = 0;
    uint64_t* starts = nullptr;  // where each MCU began, when wanted
    int64_t done = 0;            // MCUs decoded so far; the next goes to records[done]

    bool full() const { return done == room && done < limit; }
};

// Decodes two runs side by side until each stops (either may be null); a run that fills
// its records stops early, and goes on from there when called again with more room.
void decodeRuns(McuRun* first, McuRun* second);

}  // namespace picture::detail
