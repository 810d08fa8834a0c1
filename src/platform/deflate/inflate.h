#pragma once
// inflate: our own DEFLATE decoder, the PNG reader's and the block deflater's.
//
// It inflates one whole zlib stream (RFC 1950 wrapping RFC 1951) in one call into a buffer
// the caller has sized to the bytes it expects. It supports stored, fixed and dynamic blocks
// and back references anywhere into the output (the output is the window: no 32 KB
// limit and no copy of history).
//
// What it does not do: it skips the two header bytes unread (method, window size, check
// value and preset-dictionary flag are never examined), reads no preset dictionary and
// neither reads nor checks the Adler-32 trailer. It does not check that the output was
// filled: a stream that ends early succeeds and leaves the rest of the buffer as it was.
//
// Speed: table-driven (one lookup per code, subtables for long codes, a 64-bit bit buffer,
// word-sized match copies); bench/inflate compares it with zlib and libdeflate.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace flate {

// Why a stream was refused, finer than the status the reader acts on.
enum class InflateFault : uint8_t {
    kNone,
    kInputExhausted,        // bits beyond the end of the input were needed
    kOutputFull,            // a literal or a copy would write past the expected size
    kDistanceTooFar,        // a copy would start before the first output byte
    kNoMatchingCode,        // the next bits match no code of the block
    kBadCodeLengths,        // over-subscribed or incomplete codes, a bad repeat
    kInvalidBlockType,      // block type 3
    kStoredHeaderShort,     // fewer than five bytes left at a stored block's length fields
    kStoredLengthMismatch,  // LEN is not the ones' complement of NLEN
    kStoredInputShort,      // stored data beyond the input
    kStoredOutputFull,      // stored data beyond the expected size
};

// Tolerances for malformed streams that zlib refuses but this decoder accepts; each is a
// deliberate choice. A result reports the ones its stream relied on.
enum InflateQuirk : uint32_t {
    // Literal/length symbols 286 and 287 mean length 0: a distance is still decoded (it may
    // point anywhere), nothing is copied.
    kQuirkLengthSymbol286or287 = 1u << 0,
    // Distance codes 30 and 31 mean 32769 and 49153 plus 14 extra bits.
    kQuirkDistanceCode30or31 = 1u << 1,
    // A dynamic block may declare up to 288 literal/length and 32 distance codes.
    kQuirkCodeCountsAbove286or30 = 1u << 2,
    // Past the end of the input, Huffman codes are matched against zero bits; only
    // extra bits and header fields fail there. A stream cut inside its final
    // end-of-block code still succeeds.
    kQuirkCodesPastInputEnd = 1u << 3,
};

struct InflateResult {
    // 0 success; -1 stored block out of bounds or block type 3; -2 LEN/NLEN mismatch;
    // 9 unusable codes or any out-of-range access (runtime::kErrSubscriptOutOfRange).
    int32_t status = 0;
    InflateFault fault = InflateFault::kNone;
    uint32_t quirks = 0;   // InflateQuirk bits
    size_t produced = 0;   // output bytes written (those written before a failure stay)
    size_t consumed = 0;   // on success, input bytes up to the end of the final block
    // On success, in bits from the start of the input (header included): where the final
    // block's header begins and where its end-of-block code ends. They let a writer turn
    // the stream into the first part of a longer one.
    uint64_t finalBlockBit = 0, endBit = 0;
    bool ok() const noexcept { return status == 0; }
};

// Inflates the zlib stream in `input` into `output`, whose size is the number of bytes
// expected. The input is read up to the end of the final block and never beyond
// input.size(); bytes after the stream (a PNG reader's zero tail, the trailer) are ignored.
// Nothing is allocated on the heap.
InflateResult inflateZlibStream(std::span<const uint8_t> input, std::span<uint8_t> output);

// The same for an output of `expected` bytes that is never held whole: it is inflated into
// a window of about a megabyte of its own and handed on in order, in pieces, to `put` (the
// bytes written before a failure included). The result is inflateZlibStream's for an
// output of that size. The input may stand for a longer one that goes on with zeroTail
// zero bytes (a gathering buffer larger than its data), which are read as it would read them.
InflateResult inflateZlibStream(std::span<const uint8_t> input, uint64_t expected,
                                const std::function<void(std::span<const uint8_t>)>& put, uint64_t zeroTail = 0);

}  // namespace flate
