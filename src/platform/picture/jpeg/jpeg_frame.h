#pragma once
// What the JPEG decoder of our own needs to know of a stream (ITU T.81): the frame, its
// one scan holding every component, and the tables that scan uses, as libjpeg-turbo reads
// them from the header. Only sequential Huffman streams of 8-bit samples in one scan, grey
// or YCbCr, are described; libjpeg-turbo decodes every other stream.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace picture::detail {

// A Huffman table as a DHT segment stores it (BITS and HUFFVAL): counts[l] codes of length
// l (1 to 16), then the symbols in code order.
struct StoredHuffmanTable {
    std::array<uint8_t, 17> counts{};
    std::array<uint8_t, 256> symbols{};
};

struct FrameComponent {
    int index = 0;                         // its place in the frame: Y, Cb, Cr in that order
    int h = 1, v = 1;                      // sampling factors, 1 to 4
    std::array<uint16_t, 64> quant{};      // the quantisation table, in natural (row by row) order
    StoredHuffmanTable dc, ac;             // the scan's tables for the component
};

struct JpegFrame {
    int width = 0, height = 0;
    std::vector<FrameComponent> components;  // in the scan's order: 1 (grey) or 3 (YCbCr)
    int restartInterval = 0;                 // MCUs between restart markers; 0 for none
    size_t scanOffset = 0;                   // where the entropy-coded data begins
};

// The frame of a sequential Huffman JPEG of 8-bit samples whose one scan holds every
// component, grey or YCbCr (not RGB, CMYK or YCCK), with each table it uses defined in the
// stream; nothing for any other stream, or one libjpeg-turbo refuses (jpeg_decode.cpp).
std::optional<JpegFrame> readSequentialFrame(std::span<const uint8_t> data);

}  // namespace picture::detail
