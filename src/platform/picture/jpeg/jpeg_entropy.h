#pragma once
// The entropy-coded data of a sequential Huffman scan (ITU T.81 F.2.2) and the decoder
// that reads it an MCU at a time for a decode at 1/8. Of each block it keeps the DC term,
// the differences the stream codes added up from wherever the decoder was set going
// (jpeg_scan_decode.h puts them right), and, for a block of a subsampled component, which
// stands for two samples across or down, the rest of its inverse DCT at that size: each
// sample the mean of the whole-size samples it stands for, less the DC term's part, which
// is the same for all of them. Only those blocks' coefficients are read; all others are
// skipped, two codes at a time where they are short.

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
    struct Block {
        const JpegHuffmanTable* dc = nullptr;
        const JpegHuffmanTable* ac = nullptr;
        int component = 0;
        // Where its record begins in the MCU's: the DC term, then for more than one
        // sample the across x down samples (row by row) of the rest of its transform, in
        // 1/16 levels.
        int first = 0;
        int across = 1, down = 1;
        std::array<uint16_t, 64> quant{};  // natural (row by row) order
        // Per zig-zag position: the coefficient's natural place where the reduced
        // transform needs it, else -1; none needed after position `lastNeeded`.
        std::array<int8_t, 64> natural{};
        int lastNeeded = 0;
        int recordSize() const { return across * down == 1 ? 1 : 1 + across * down; }
    };
    std::vector<Block> blocks;  // in the order the MCU codes them
    int coefficientsPerMcu = 0;
    int64_t mcusAcross = 0, mcusDown = 0;
    int64_t mcus() const { return mcusAcross * mcusDown; }
};

// A block reduced to across x down samples (each 1 or 2), with its quantisation table:
// what its transform needs.
void planBlock(ScanLayout::Block& block, int across, int down, const std::array<uint16_t, 64>& quant);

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
    EntropyDecoder(const ScanLayout& layout, const EntropyData& data) : layout_(layout) {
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
    // The DC terms so far, by the component's place in the scan: the sums of the
    // differences since they were last set (to zero at a restart marker). libjpeg keeps its
    // predictions in an int and stores each as a 16-bit coefficient; the sums wrap alike.
    using Predictions = std::array<uint32_t, 4>;
    const Predictions& predictions() const { return predictions_; }
    void setPredictions(const Predictions& p) { predictions_ = p; }

    // Decodes one MCU into its record of layout.coefficientsPerMcu values.
    void decodeMcu(int16_t* record);

private:
    const ScanLayout& layout_;
    JpegBits bits_;
    Predictions predictions_{};
};

}  // namespace picture::detail
