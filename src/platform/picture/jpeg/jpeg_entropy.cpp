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

// The transform of a block reduced to one or two samples across and down, each the mean of
// the whole-size samples it covers: per reduced sample n and frequency u, C(u)/2 times the
// mean of cos((2x + 1) u pi / 16) over the x it covers (T.81 A.3.3), C(0) = 1/sqrt(2), else
// 1. Over a whole row every frequency but 0 cancels; over half a row the even ones do.
struct BoxBasis {
    float weight[2][2][8];  // by the samples less one; [n][u]
    bool used[2][8];
    BoxBasis() {
        const double pi = std::acos(-1.0);
        for (int samples = 1; samples <= 2; ++samples) {
            const int run = 8 / samples;
            for (int u = 0; u < 8; ++u) {
                bool& any = used[samples - 1][u] = false;
                for (int n = 0; n < samples; ++n) {
                    double sum = 0;
                    for (int x = n * run; x < (n + 1) * run; ++x) sum += std::cos((2 * x + 1) * u * pi / 16);
                    const double w = (u == 0 ? std::sqrt(0.5) : 1.0) / 2 * sum / run;
                    weight[samples - 1][n][u] = std::fabs(w) < 1e-9 ? 0.0f : float(w);
                    any = any || weight[samples - 1][n][u] != 0;
                }
            }
        }
    }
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

void planBlock(ScanLayout::Block& block, int across, int down, const std::array<uint16_t, 64>& quant) {
    const bool* usedDown = boxBasis().used[down - 1];
    const bool* usedAcross = boxBasis().used[across - 1];
    block.across = across;
    block.down = down;
    block.quant = quant;
    block.natural.fill(-1);
    block.lastNeeded = 0;
    for (int k = 1; k < 64; ++k) {
        const int n = kNaturalOrder[size_t(k)];
        if (!usedDown[n / 8] || !usedAcross[n % 8]) continue;
        block.natural[size_t(k)] = int8_t(n);
        block.lastNeeded = k;
    }
}

namespace {

// The rest of a block's transform (all but its DC term's part) at across x down samples,
// in 1/16 levels, from its needed coefficients (natural place, dequantised value), added in
// one by one.
template <class Coefficient>
void transformRest(const Coefficient* coefficients, int count, int across, int down, int16_t* samples) {
    float sums[4] = {};
    const auto& weightAcross = boxBasis().weight[across - 1];
    const auto& weightDown = boxBasis().weight[down - 1];
    for (int i = 0; i < count; ++i) {
        const int u = coefficients[i].natural / 8, v = coefficients[i].natural % 8;
        for (int y = 0; y < down; ++y) {
            const float c = coefficients[i].value * weightDown[y][u];
            for (int x = 0; x < across; ++x) sums[y * across + x] += c * weightAcross[x][v];
        }
    }
    for (int i = 0; i < across * down; ++i) {
        const float sixteenths = std::clamp(sums[i] * 16.0f, -32767.0f, 32767.0f);
        samples[i] = int16_t(sixteenths + (sixteenths < 0 ? -0.5f : 0.5f));  // to the nearest
    }
}

// One block into its record, with the bits in the caller's hands (kept in registers over
// the MCU).
[[gnu::always_inline]] inline void decodeBlock(const ScanLayout::Block& block, int16_t* record, JpegBits& b,
                                               uint32_t& prediction) {
    b.refill();
    const JpegHuffmanTable::Code dc = block.dc->decode(b.next16());
    b.consume(dc.length);
    prediction += uint32_t(b.receive(dc.symbol));
    record[0] = int16_t(prediction);
    // The coefficients the transform needs, dequantised, as they come.
    struct Needed {
        int natural;
        float value;
    } needed[63];
    int count = 0;
    int k = 1;
    bool ended = false;  // by the end-of-block code
    while (k <= block.lastNeeded) {
        b.refill();
        const JpegHuffmanTable::Code c = block.ac->decode(b.next16());
        b.consume(c.length);
        const int run = c.symbol >> 4, size = c.symbol & 15;
        if (size == 0) {
            if (run != 15) {
                ended = true;
                break;
            }
            k += 16;
            continue;
        }
        k += run;
        const int value = b.receive(size);
        if (k < 64 && block.natural[size_t(k)] >= 0) {
            const int n = block.natural[size_t(k)];
            needed[count++] = {n, float(value * int(block.quant[size_t(n)]))};
        }
        ++k;
    }
    // The rest only skipped, two codes and their values in one step where they are short.
    // The second code is the next block's where the first fills the block: then the first
    // is taken alone. Chosen without a branch, so that only the block's end mispredicts.
    while (!ended && k < 64) {
        b.refill();
        const uint32_t packed = block.ac->skip(b.buffer).packed;
        const bool both = k + JpegHuffmanTable::Skip::steps(packed) < 64;
        const uint32_t half = both ? packed >> 16 : packed & 0xFFFF;
        const int bits = JpegHuffmanTable::Skip::bits(half);
        if (bits) {
            b.consume(bits);
            k += JpegHuffmanTable::Skip::steps(half);
            if (JpegHuffmanTable::Skip::ends(half)) break;
            continue;
        }
        const JpegHuffmanTable::Code c = block.ac->decode(b.next16());
        b.consume(c.length);
        const int run = c.symbol >> 4, size = c.symbol & 15;
        if (size == 0) {
            if (run != 15) break;
            k += 16;
            continue;
        }
        b.consume(size);
        k += run + 1;
    }
    const int across = block.across, down = block.down;
    if (across * down == 1) return;
    transformRest(needed, count, across, down, record + 1);
}

}  // namespace

void EntropyDecoder::decodeMcu(int16_t* record) {
    JpegBits b = bits_;
    for (const ScanLayout::Block& block : layout_.blocks)
        decodeBlock(block, record + block.first, b, predictions_[size_t(block.component)]);
    bits_ = b;
}

}  // namespace picture::detail
