#include "platform/picture/jpeg/jpeg_entropy.h"

#include <algorithm>
#include <cmath>

namespace picture::detail {

namespace {

// The natural (row by row) place of each zig-zag position (T.81 Figure A.6).
constexpr std::array<uint8_t, 64> kNaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The transform of a block reduced to 1, 2, 4 or 8 samples across and down, each the mean
// of the whole-size samples it covers: per reduced sample n and frequency u, C(u)/2 times
// the mean of cos((2x + 1) u pi / 16) over the x it covers (T.81 A.3.3), C(0) = 1/sqrt(2),
// else 1. Over a whole row every frequency but 0 cancels; over half a row the even ones
// do; at eight samples it is the inverse DCT itself.
struct BoxBasis {
    static constexpr int kSizes = 4;  // 1, 2, 4 and 8 samples
    double weight[kSizes][8][8];      // by log2 of the samples; [n][u]
    BoxBasis() {
        const double pi = std::acos(-1.0);
        for (int size = 0; size < kSizes; ++size) {
            const int samples = 1 << size, run = 8 / samples;
            for (int n = 0; n < samples; ++n)
                for (int u = 0; u < 8; ++u) {
                    double sum = 0;
                    for (int x = n * run; x < (n + 1) * run; ++x) sum += std::cos((2 * x + 1) * u * pi / 16);
                    const double w = (u == 0 ? std::sqrt(0.5) : 1.0) / 2 * sum / run;
                    weight[size][n][u] = std::fabs(w) < 1e-9 ? 0.0 : w;
                }
        }
    }
    static int sizeOf(int samples) { return samples == 1 ? 0 : samples == 2 ? 1 : samples == 4 ? 2 : 3; }
};
const BoxBasis& boxBasis() {
    static const BoxBasis basis;
    return basis;
}

}  // namespace

EntropyData unstuffScan(std::span<const uint8_t> scan, bool restartIntervals) {
    EntropyData data;
    data.bytes.reserve(scan.size());
    const uint8_t* at = scan.data();
    const uint8_t* const end = at + scan.size();
    int nextRestart = 0;
    while (at < end) {
        const auto* marker = static_cast<const uint8_t*>(std::memchr(at, 0xFF, size_t(end - at)));
        const uint8_t* runEnd = marker ? marker : end;
        data.bytes.insert(data.bytes.end(), at, runEnd);
        if (!marker) break;
        // Fill bytes: any number of 0xFF may stand before the byte that says what follows.
        at = marker + 1;
        while (at < end && *at == 0xFF) ++at;
        if (at == end) break;
        const uint8_t code = *at++;
        if (code == 0x00) {
            data.bytes.push_back(0xFF);
        } else if (restartIntervals && code >= 0xD0 && code <= 0xD7) {
            if (code - 0xD0 != nextRestart) data.restartsInOrder = false;
            nextRestart = (nextRestart + 1) & 7;
            data.restarts.push_back(data.bytes.size());
        } else {
            break;
        }
    }
    return data;
}

void planBlock(ScanLayout& layout, ScanLayout::Block& block, int across, int down,
               const std::array<uint16_t, 64>& quant) {
    block.across = across;
    block.down = down;
    const int samples = block.samples();
    block.lanes = samples == 1 ? 0 : samples <= 4 ? 4 : samples <= 16 ? 16 : ScanLayout::kMostSamples;
    block.weights = nullptr;
    if (block.lanes == 0) return;
    const auto& weightDown = boxBasis().weight[BoxBasis::sizeOf(down)];
    const auto& weightAcross = boxBasis().weight[BoxBasis::sizeOf(across)];
    std::vector<float>& table = layout.weightTables.emplace_back(size_t(ScanLayout::kWeightRows) * size_t(block.lanes));
    // Row 0 stays zero: the DC term is kept apart, as the sum of its differences.
    for (int k = 1; k < 64; ++k) {
        const int n = kNaturalOrder[size_t(k)], u = n / 8, v = n % 8;
        for (int y = 0; y < down; ++y)
            for (int x = 0; x < across; ++x)
                table[size_t(k) * size_t(block.lanes) + size_t(y * across + x)] =
                    float(16.0 * quant[size_t(n)] * weightDown[y][u] * weightAcross[x][v]);
    }
    block.weights = table.data();
}

// The decoding of runs. Two runs go a block at a time side by side, each block of one
// beside the same block of the other's MCU, a code of each in turn; so the two take the
// same kind of step at once, and the loop over a block's codes carries nothing but that
// step. A run's state is kept where nothing outside the loop can see it and the loop
// calls nothing, so that it stays in registers: the lookups' chain is the loop's cost,
// and a store and load of the bit buffer on it would double it. A block of up to four
// samples adds each coefficient into them as it comes, in one register; a larger one
// lists its coefficients, and they are added into its samples at its end.
class McuRunDecoder {
public:
    using Value = JpegHuffmanTable::Value;
    using Skip = JpegHuffmanTable::Skip;
    using Block = ScanLayout::Block;
    using Lanes = float __attribute__((vector_size(16)));
    using IntLanes = int32_t __attribute__((vector_size(16)));
    using ShortLanes = int16_t __attribute__((vector_size(8)));

    // What is kept of a block, by its samples: its DC term alone (its other codes only
    // skipped), four samples or fewer, or more (in groups of four).
    enum class Kind { DcOnly, Four, Sixteen, SixtyFour };
    static Kind kindOf(const Block& block) {
        return block.lanes == 0 ? Kind::DcOnly : block.lanes == 4 ? Kind::Four
               : block.lanes == 16 ? Kind::Sixteen : Kind::SixtyFour;
    }

    struct Stream {
        JpegBits bits;
        int k = 0;       // the next zig-zag position of the block under way
        Lanes sums{};    // Kind::Four: its samples so far
        int listed = 0;  // larger kinds: its coefficients so far (in a List)
    };
    // A larger block's coefficients, apart from the stream: being indexed, they live in
    // memory, where the stream would drag the rest of itself after them.
    struct List {
        uint8_t rows[64];  // their weights' rows
        int16_t values[64];
    };

    // Sums of samples to whole 1/16 levels, to the nearest (halves away from zero), within
    // what 16 bits hold.
    [[gnu::always_inline]] static ShortLanes sixteenths(Lanes sums) {
        const Lanes top = {32767.0f, 32767.0f, 32767.0f, 32767.0f};
        Lanes v = sums < -top ? -top : sums;
        v = v > top ? top : v;
        const Lanes half = {0.5f, 0.5f, 0.5f, 0.5f};
        v += v < 0 ? -half : half;
        return __builtin_convertvector(__builtin_convertvector(v, IntLanes), ShortLanes);
    }
    // A coefficient's value in each lane. Converted as a vector: a scalar conversion would
    // wait on whatever last wrote the register it merges into, chaining each coefficient
    // to the one before.
    [[gnu::always_inline]] static Lanes broadcast(int value) {
        return __builtin_convertvector((IntLanes{value, value, value, value}), Lanes);
    }
    [[gnu::always_inline]] static Lanes load(const float* at) {
        Lanes l;
        std::memcpy(&l, at, sizeof l);
        return l;
    }

    // A code and its value that one lookup did not hold, read one after the other from the
    // 32 or more bits at the top of `buffer`: all their bits.
    [[gnu::always_inline]] static Value slowValue(const JpegHuffmanTable& table, uint64_t buffer) {
        const JpegHuffmanTable::Code c = table.decode(uint32_t(buffer >> 48));
        int advance = 0, size = 0;
        table.meaning(c.symbol, advance, size);
        int v = 0;
        if (size > 0) {
            v = int((buffer << c.length) >> (64 - size));
            if (v < (1 << (size - 1))) v -= (1 << size) - 1;
        }
        return Value::of(c.length + size, advance, v);
    }

    [[gnu::always_inline]] static void dc(Stream& s, const Block& block, uint32_t& prediction) {
        JpegBits& b = s.bits;
        b.refill();
        const Value* x = &block.dc->value(b.buffer);
        Value slow;
        if (!x->bits()) [[unlikely]] x = &(slow = slowValue(*block.dc, b.buffer));
        b.consume(x->bits());
        prediction += uint32_t(x->value());
        s.k = 1;
    }

    // One lookup of a block's AC codes: one coefficient, or up to two skipped codes.
    template <Kind K>
    [[gnu::always_inline]] static void ac(Stream& s, List& list, const Block& block) {
        JpegBits& b = s.bits;
        b.refill();
        if constexpr (K == Kind::DcOnly) {
            // The second code is the next block's where the first fills the block: then the
            // first is taken alone. Chosen without a branch, so that only the block's end
            // mispredicts.
            const uint32_t packed = block.ac->skip(b.buffer).packed;
            const bool both = s.k + Skip::steps(packed) < 64;
            const uint32_t half = both ? packed >> 16 : packed & 0xFFFF;
            const int bits = Skip::bits(half);
            if (bits) [[likely]] {
                b.consume(bits);
                s.k = Skip::ends(half) ? 64 : s.k + Skip::steps(half);
            } else {
                const Value x = slowValue(*block.ac, b.buffer);
                b.consume(x.bits());
                s.k += x.advance;
            }
        } else {
            const Value* x = &block.ac->value(b.buffer);
            Value slow;
            if (!x->bits()) [[unlikely]] x = &(slow = slowValue(*block.ac, b.buffer));
            b.consume(x->bits());
            s.k += x->advance;
            // Past the block's end (a run too long, or the end of block) the weights are zero.
            const int row = s.k - 1;
            if constexpr (K == Kind::Four) {
                s.sums += broadcast(x->value()) * load(block.weights + 4 * row);
            } else {
                list.rows[s.listed] = uint8_t(row);
                list.values[s.listed] = int16_t(x->value());
                ++s.listed;
            }
        }
    }

    // The block's DC term and samples into its record, and its sums cleared for the next.
    template <Kind K>
    [[gnu::always_inline]] static void finish(Stream& s, const List& list, const Block& block, int16_t* out,
                                              uint32_t prediction) {
        out[0] = int16_t(prediction);
        if constexpr (K == Kind::Four) {
            const ShortLanes v = sixteenths(s.sums);
            std::memcpy(out + 1, &v, sizeof(int16_t) * size_t(block.samples()));
            s.sums = Lanes{};
        } else if constexpr (K != Kind::DcOnly) {
            constexpr int kGroups = K == Kind::Sixteen ? 4 : 16;
            Lanes sums[kGroups] = {};
            for (int i = 0; i < s.listed; ++i) {
                const float* weights = block.weights + size_t(list.rows[i]) * size_t(block.lanes);
                const Lanes v = broadcast(list.values[i]);
                for (int g = 0; g < kGroups; ++g) sums[g] += v * load(weights + 4 * g);
            }
            for (int g = 0; g < kGroups && 4 * g < block.samples(); ++g) {
                const ShortLanes v = sixteenths(sums[g]);
                std::memcpy(out + 1 + 4 * g, &v, sizeof v);
            }
            s.listed = 0;
        }
    }

    template <Kind K>
    [[gnu::always_inline]] static void blockOfTwo(Stream& a, Stream& b, List& list, const Block& block,
                                                  uint32_t& pa, uint32_t& pb, int16_t* ra, int16_t* rb) {
        dc(a, block, pa);
        dc(b, block, pb);
        List& la = list;
        List lb;
        while (a.k < 64 && b.k < 64) {
            ac<K>(a, la, block);
            ac<K>(b, lb, block);
        }
        while (a.k < 64) ac<K>(a, la, block);
        while (b.k < 64) ac<K>(b, lb, block);
        finish<K>(a, la, block, ra + block.first, pa);
        finish<K>(b, lb, block, rb + block.first, pb);
    }

    template <Kind K>
    [[gnu::always_inline]] static void blockOfOne(Stream& s, List& list, const Block& block, uint32_t& prediction,
                                                  int16_t* record) {
        dc(s, block, prediction);
        while (s.k < 64) ac<K>(s, list, block);
        finish<K>(s, list, block, record + block.first, prediction);
    }

    // The next MCU's record of a run, or none where it stops before it.
    static int16_t* recordFor(McuRun* run, const Stream& s, const ScanLayout& layout) {
        if (!run) return nullptr;
        const uint64_t at = s.bits.position();
        if (run->done >= run->limit || run->done >= run->room || at >= run->stop) return nullptr;
        if (run->starts) run->starts[run->done] = at;
        return run->records + run->done * layout.coefficientsPerMcu;
    }

    static void decode(McuRun* first, McuRun* second, const ScanLayout& layout) {
        // Kinds by block, so that the MCU's loop picks each block's loop from a small table.
        Kind kinds[16];
        const size_t blocks = layout.blocks.size();
        for (size_t i = 0; i < blocks; ++i) kinds[i] = kindOf(layout.blocks[i]);
        Stream a, b;
        EntropyDecoder::Predictions pa{}, pb{};
        if (first) a.bits = first->decoder->bits_, pa = first->decoder->predictions();
        if (second) b.bits = second->decoder->bits_, pb = second->decoder->predictions();
        List list;
        int16_t* ra = recordFor(first, a, layout);
        int16_t* rb = recordFor(second, b, layout);
        while (ra && rb) {
            for (size_t i = 0; i < blocks; ++i) {
                const Block& block = layout.blocks[i];
                uint32_t& p = pa[size_t(block.component)];
                uint32_t& q = pb[size_t(block.component)];
                switch (kinds[i]) {
                    case Kind::DcOnly: blockOfTwo<Kind::DcOnly>(a, b, list, block, p, q, ra, rb); break;
                    case Kind::Four: blockOfTwo<Kind::Four>(a, b, list, block, p, q, ra, rb); break;
                    case Kind::Sixteen: blockOfTwo<Kind::Sixteen>(a, b, list, block, p, q, ra, rb); break;
                    case Kind::SixtyFour: blockOfTwo<Kind::SixtyFour>(a, b, list, block, p, q, ra, rb); break;
                }
            }
            ++first->done, ++second->done;
            ra = recordFor(first, a, layout);
            rb = recordFor(second, b, layout);
        }
        for (int r = 0; r < 2; ++r) {
            McuRun* run = r == 0 ? first : second;
            Stream& s = r == 0 ? a : b;
            EntropyDecoder::Predictions& p = r == 0 ? pa : pb;
            for (int16_t* record = r == 0 ? ra : rb; record; record = recordFor(run, s, layout)) {
                for (size_t i = 0; i < blocks; ++i) {
                    const Block& block = layout.blocks[i];
                    uint32_t& prediction = p[size_t(block.component)];
                    switch (kinds[i]) {
                        case Kind::DcOnly: blockOfOne<Kind::DcOnly>(s, list, block, prediction, record); break;
                        case Kind::Four: blockOfOne<Kind::Four>(s, list, block, prediction, record); break;
                        case Kind::Sixteen: blockOfOne<Kind::Sixteen>(s, list, block, prediction, record); break;
                        case Kind::SixtyFour: blockOfOne<Kind::SixtyFour>(s, list, block, prediction, record); break;
                    }
                }
                ++run->done;
            }
        }
        if (first) first->decoder->bits_ = a.bits, first->decoder->setPredictions(pa);
        if (second) second->decoder->bits_ = b.bits, second->decoder->setPredictions(pb);
    }
};

void decodeRuns(McuRun* first, McuRun* second) {
    const McuRun* any = first ? first : second;
    if (any) McuRunDecoder::decode(first, second, any->decoder->layout());
}

void EntropyDecoder::decodeMcu(int16_t* record) {
    McuRun one;
    one.decoder = this;
    one.records = record;
    one.room = one.limit = 1;
    one.stop = UINT64_MAX;
    decodeRuns(&one, nullptr);
}

}  // namespace picture::detail
