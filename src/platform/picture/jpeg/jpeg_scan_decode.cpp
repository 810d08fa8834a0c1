#include "platform/picture/jpeg/jpeg_scan_decode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "platform/sys/row_bands.h"

namespace picture::detail {

namespace {

// Pieces of about this many bytes of data (some 0.2 ms of decoding) are decoded as one; a
// thread is worth four.
constexpr int64_t kPieceBytes = 16 << 10;
constexpr int64_t kPiecesPerThread = 4;

std::atomic<int64_t> pieceBytesChosen{0};

int64_t pieceBytes() {
    const int64_t chosen = pieceBytesChosen.load(std::memory_order_relaxed);
    return chosen > 0 ? chosen : kPieceBytes;
}

// The rows of forEachRowBand for `units` pieces of work over `bytes` of data: how many
// units a thread is worth.
int64_t unitsPerThread(int64_t units, int64_t bytes) {
    return std::max<int64_t>(1, units * pieceBytes() * kPiecesPerThread / std::max<int64_t>(1, bytes));
}

// Each restart interval from its own marker, with MCUs counted from the interval's first;
// two intervals at a time side by side.
void decodeIntervals(const ScanLayout& layout, const EntropyData& data, int64_t interval, DecodedScan& scan) {
    const int64_t mcus = layout.mcus(), intervals = (mcus + interval - 1) / interval;
    const size_t per = size_t(layout.coefficientsPerMcu);
    const auto startOf = [&](int64_t i) { return i == 0 ? size_t{0} : data.restarts[size_t(i - 1)]; };
    sys::forEachRowBand(intervals, unitsPerThread(intervals, int64_t(data.bytes.size())), int(kPiecesPerThread),
                        [&](int64_t first, int64_t count) {
        EntropyDecoder decoders[2] = {{layout, data}, {layout, data}};
        for (int64_t i = first; i < first + count; i += 2) {
            McuRun runs[2];
            for (int r = 0; r < 2 && i + r < first + count; ++r) {
                const int64_t at = i + r;
                const size_t end = at + 1 < intervals ? startOf(at + 1) : data.bytes.size();
                decoders[r].seek(uint64_t(startOf(at)) * 8, end);
                decoders[r].setPredictions({});
                McuRun& run = runs[r];
                run.decoder = &decoders[r];
                run.records = &scan.coefficients[size_t(at * interval) * per];
                run.room = run.limit = std::min(mcus, (at + 1) * interval) - at * interval;
                // The MCU the data runs out in is the interval's last.
                run.stop = uint64_t(end) * 8 + 1;
            }
            decodeRuns(runs[0].decoder ? &runs[0] : nullptr, runs[1].decoder ? &runs[1] : nullptr);
            for (int r = 0; r < 2 && i + r < first + count; ++r)
                std::fill_n(&scan.decoded[size_t((i + r) * interval)], runs[r].done, uint8_t{1});
        }
    });
}

// A speculative piece: the MCUs decoded from its first byte on, as far as the first MCU
// that begins at or after its last byte, each with the bit it began at.
struct Piece {
    std::vector<uint64_t> starts;
    std::unique_ptr<int16_t[]> coefficients;
    size_t room = 0;   // MCUs the coefficients have room for
    uint64_t end = 0;  // the bit after its last MCU
    EntropyDecoder::Predictions predictions{};  // its DC sums there
};

void decodeSpeculatively(const ScanLayout& layout, const EntropyData& data, DecodedScan& scan) {
    const int64_t mcus = layout.mcus();
    const size_t per = size_t(layout.coefficientsPerMcu), bytes = data.bytes.size();
    const uint64_t bits = uint64_t(bytes) * 8;
    const int64_t pieces = std::max<int64_t>(1, int64_t(bytes) / pieceBytes());
    const auto byteOf = [&](int64_t piece) { return size_t(uint64_t(bytes) * uint64_t(piece) / uint64_t(pieces)); };
    std::vector<Piece> found(static_cast<size_t>(pieces));  // at the first piece of each run but the true one
    int64_t done = 0;  // MCUs of the true decode so far
    uint64_t at = 0;   // where the true decode goes on
    EntropyDecoder::Predictions truePredictions{};  // and its DC terms there
    sys::forEachRowBand(pieces, unitsPerThread(pieces, int64_t(bytes)), int(kPiecesPerThread),
                        [&](int64_t first, int64_t count) {
        // The band's pieces in two runs side by side: the first half and the second. The run
        // from the start is the true decode, straight into the scan; the others are pieces,
        // each MCU with the bit it began at.
        const int64_t middle = first + (count + 1) / 2;
        EntropyDecoder decoders[2] = {{layout, data}, {layout, data}};
        McuRun runs[2];
        Piece* of[2] = {nullptr, nullptr};
        for (int r = 0; r < 2; ++r) {
            const int64_t from = r == 0 ? first : middle, to = r == 0 ? middle : first + count;
            if (from >= to) continue;
            decoders[r].seek(uint64_t(byteOf(from)) * 8, bytes);
            McuRun& run = runs[r];
            run.decoder = &decoders[r];
            run.stop = uint64_t(byteOf(to)) * 8;
            // No piece holds more MCUs than the scan: garbage decoded as if it were MCUs stops there.
            run.limit = mcus;
            if (from == 0) {
                run.records = scan.coefficients.get();
                run.room = mcus;
                continue;
            }
            Piece& piece = *(of[r] = &found[size_t(from)]);
            // Its share of the MCUs, and some room for a denser part.
            piece.room = size_t(mcus * (to - from) / pieces + 16);
            piece.coefficients.reset(new int16_t[piece.room * per]);
            piece.starts.resize(piece.room);
            run.records = piece.coefficients.get();
            run.starts = piece.starts.data();
            run.room = int64_t(piece.room);
        }
        for (;;) {
            decodeRuns(runs[0].decoder ? &runs[0] : nullptr, runs[1].decoder ? &runs[1] : nullptr);
            bool more = false;
            for (int r = 0; r < 2; ++r) {
                if (!of[r] || !runs[r].full()) continue;
                Piece& piece = *of[r];
                std::unique_ptr<int16_t[]> grown(new int16_t[2 * piece.room * per]);
                std::copy_n(piece.coefficients.get(), piece.room * per, grown.get());
                piece.coefficients = std::move(grown);
                piece.room *= 2;
                piece.starts.resize(piece.room);
                runs[r].records = piece.coefficients.get();
                runs[r].starts = piece.starts.data();
                runs[r].room = int64_t(piece.room);
                more = true;
            }
            if (!more) break;
        }
        for (int r = 0; r < 2; ++r) {
            if (!runs[r].decoder) continue;
            if (!of[r]) {
                std::fill_n(scan.decoded.begin(), runs[r].done, uint8_t{1});
                done = runs[r].done;
                at = decoders[r].position();
                truePredictions = decoders[r].predictions();
                continue;
            }
            of[r]->starts.resize(size_t(runs[r].done));
            of[r]->end = decoders[r].position();
            of[r]->predictions = decoders[r].predictions();
        }
    });

    // The true decode goes on from the first band's end, taking each piece from the first
    // MCU start it shares with it. An MCU that ends past the data ran out: libjpeg leaves
    // the ones after it out.
    EntropyDecoder truth(layout, data);
    const auto more = [&] { return done < mcus && at <= bits; };
    // MCUs from pieces: `count` of them from `from` on, to go to MCU `to` of the scan.
    struct Taken {
        const Piece* piece;
        size_t from, count;
        int64_t to;
    };
    std::vector<Taken> taken;
    bool placed = false;  // the true decoder stands at `at`, where it left off
    int64_t shiftedFrom = -1;  // a piece ended here: the true decoder's sums must be set anew
    const auto decodeTruly = [&] {
        if (!placed || truth.position() != at) truth.seek(at, bytes);
        if (!placed || done == shiftedFrom) {
            truth.setPredictions(truePredictions);
            scan.shifts.push_back({done, {}});
            shiftedFrom = -1;
        }
        placed = true;
        truth.decodeMcu(&scan.coefficients[size_t(done) * per]);
        scan.decoded[size_t(done++)] = 1;
        at = truth.position();
        truePredictions = truth.predictions();
    };
    for (const Piece& piece : found) {
        if (piece.starts.empty()) continue;
        auto shared = std::lower_bound(piece.starts.begin(), piece.starts.end(), at);
        while (more() && at < piece.end && (shared == piece.starts.end() || *shared != at)) {
            decodeTruly();
            shared = std::lower_bound(shared, piece.starts.end(), at);
        }
        if (!more() || shared == piece.starts.end() || *shared != at) continue;
        const size_t from = size_t(shared - piece.starts.begin());
        const size_t n = std::min(piece.starts.size() - from, size_t(mcus - done));
        // The piece's DC sums before its MCU `from`: those the MCU before left, or none.
        EntropyDecoder::Predictions before{};
        if (from > 0)
            for (const ScanLayout::Block& b : layout.blocks)
                before[size_t(b.component)] = uint32_t(int32_t(piece.coefficients[(from - 1) * per + size_t(b.first)]));
        DecodedScan::Shift shift{done, {}};
        for (size_t c = 0; c < 4; ++c) shift.dc[c] = uint16_t(truePredictions[c] - before[c]);
        scan.shifts.push_back(shift);
        taken.push_back({&piece, from, n, done});
        std::fill_n(&scan.decoded[size_t(done)], n, uint8_t{1});
        done += int64_t(n);
        // Its sums at its end: a piece taken to its end left them; one cut short at the
        // scan's last MCU leaves nothing after.
        for (size_t c = 0; c < 4; ++c) truePredictions[c] = piece.predictions[c] + shift.dc[c];
        shiftedFrom = done;
        at = from + n < piece.starts.size() ? piece.starts[from + n] : piece.end;
    }
    while (more()) decodeTruly();
    if (done < mcus) scan.shifts.push_back({done, {}});  // the MCUs left out stay zero
    // The MCUs taken from pieces, side by side.
    sys::forEachRowBand(int64_t(taken.size()), unitsPerThread(int64_t(taken.size()), int64_t(bytes)),
                        [&](int64_t first, int64_t count) {
        for (const Taken& t : std::span(taken).subspan(size_t(first), size_t(count)))
            std::copy_n(&t.piece->coefficients[t.from * per], t.count * per, &scan.coefficients[size_t(t.to) * per]);
    });
}

}  // namespace

void setScanPieceBytes(int64_t bytes) { pieceBytesChosen.store(std::max<int64_t>(0, bytes), std::memory_order_relaxed); }

DecodedScan decodeScan(const ScanLayout& layout, const EntropyData& data, int restartInterval) {
    const int64_t mcus = layout.mcus();
    DecodedScan scan;
    if (restartInterval > 0) {
        const int64_t intervals = (mcus + restartInterval - 1) / restartInterval;
        if (!data.restartsInOrder || int64_t(data.restarts.size()) != intervals - 1) return scan;
    }
    const size_t per = size_t(layout.coefficientsPerMcu);
    try {
        // Written as the MCUs are decoded; those the data leaves out are cleared after.
        scan.coefficients.reset(new int16_t[size_t(mcus) * per]);
        scan.decoded.assign(size_t(mcus), 0);
        if (restartInterval > 0) decodeIntervals(layout, data, restartInterval, scan);
        else decodeSpeculatively(layout, data, scan);
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (int64_t m = 0; m < mcus; ++m)
        if (!scan.decoded[size_t(m)]) std::fill_n(&scan.coefficients[size_t(m) * per], per, int16_t{0});
    return scan;
}

}  // namespace picture::detail
