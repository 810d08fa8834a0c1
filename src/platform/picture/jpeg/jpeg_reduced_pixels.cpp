#include "platform/picture/jpeg/jpeg_reduced_pixels.h"

#include <algorithm>
#include <iterator>

#include "platform/sys/row_bands.h"

namespace picture::detail {

namespace {

// A sample clamped to 0..255 by a table, for what goes a little past either end.
struct Clamp {
    static constexpr int kReach = 1024;
    uint8_t table[3 * kReach];
    Clamp() {
        for (int i = 0; i < 3 * kReach; ++i) table[i] = uint8_t(std::clamp(i - kReach, 0, 255));
    }
};
const Clamp clamp;

uint8_t clampSample(int v) {
    return v >= -Clamp::kReach && v < 2 * Clamp::kReach ? clamp.table[v + Clamp::kReach] : v < 0 ? 0 : 255;
}

// A component's samples for a band of MCU rows.
struct Plane {
    int64_t width = 0;
    std::vector<uint8_t> samples;
    const uint8_t* row(int64_t y) const { return &samples[size_t(y * width)]; }
};

// The band's samples of a component whose blocks are Across x Down samples: of each block
// the DC term's part, DC x Q / 8 (in 1/16 levels exactly), added to the rest of its
// transform the entropy decoder left in 1/16 levels; a block of one sample as libjpeg's
// 1 x 1 transform rounds it. A DC term only garbage makes so large is cut down to one that
// makes the block white or black.
template <int Across, int Down>
void bandSamples(const ReducedComponent& c, const ScanLayout& layout, const DecodedScan& scan, int64_t firstMcuRow,
                 int64_t mcuRows, Plane& plane) {
    plane.width = layout.mcusAcross * c.h * Across;
    plane.samples.resize(size_t(plane.width * mcuRows * c.v * Down));
    const size_t per = size_t(layout.coefficientsPerMcu);
    // Each of the component's blocks in an MCU: where its record begins, where its samples go.
    struct Place {
        int record;
        int64_t offset;
    };
    std::vector<Place> places;
    for (int by = 0; by < c.v; ++by)
        for (int bx = 0; bx < c.h; ++bx)
            places.push_back({c.blocks[size_t(by * c.h + bx)], by * Down * plane.width + bx * Across});
    const int64_t mcuWidth = int64_t(c.h) * Across, stride = plane.width;
    for (int64_t my = 0; my < mcuRows; ++my) {
        const int64_t firstMcu = (firstMcuRow + my) * layout.mcusAcross;
        const int16_t* record = &scan.coefficients[size_t(firstMcu) * per];
        uint8_t* out = &plane.samples[size_t(my * c.v * Down * plane.width)];
        // The shift of the DC terms, from the last shift at or before each MCU.
        auto shift = std::upper_bound(scan.shifts.begin(), scan.shifts.end(), firstMcu,
                                      [](int64_t m, const DecodedScan::Shift& s) { return m < s.first; });
        for (int64_t mx = 0; mx < layout.mcusAcross; ++mx, record += per, out += mcuWidth) {
            while (shift != scan.shifts.end() && shift->first <= firstMcu + mx) ++shift;
            const uint16_t dcShift = shift == scan.shifts.begin() ? 0 : std::prev(shift)->dc[size_t(c.scanIndex)];
            for (const Place& p : places) {
                const int16_t* block = record + p.record;
                const int16_t dc = int16_t(uint16_t(block[0]) + dcShift);
                uint8_t* o = out + p.offset;
                if constexpr (Across * Down == 1) {
                    *o = clampSample(((int32_t(dc) * c.dcQuant + 4) >> 3) + 128);
                } else {
                    const int32_t base =
                        int32_t(std::clamp<int64_t>(int64_t(dc) * c.dcQuant * 2, -65536, 65536)) + 128 * 16 + 8;
                    for (int y = 0; y < Down; ++y)
                        for (int x = 0; x < Across; ++x)
                            o[y * stride + x] = clampSample((block[1 + y * Across + x] + base) >> 4);
                }
            }
        }
    }
}

using BandSamples = void (*)(const ReducedComponent&, const ScanLayout&, const DecodedScan&, int64_t, int64_t, Plane&);

// Samples across and down a block: 1, 2, 4 or 8 each, one of them at most twice the other.
BandSamples bandSamplesOf(int across, int down) {
    switch (across * 16 + down) {
        case 0x11: return bandSamples<1, 1>;
        case 0x12: return bandSamples<1, 2>;
        case 0x21: return bandSamples<2, 1>;
        case 0x22: return bandSamples<2, 2>;
        case 0x24: return bandSamples<2, 4>;
        case 0x42: return bandSamples<4, 2>;
        case 0x44: return bandSamples<4, 4>;
        case 0x48: return bandSamples<4, 8>;
        case 0x84: return bandSamples<8, 4>;
        default: return bandSamples<8, 8>;
    }
}

// JFIF's YCbCr to RGB in 16-bit fixed point, rounded.
struct ColourTables {
    int crToR[256], cbToB[256], crToG[256], cbToG[256];
    ColourTables() {
        constexpr int kHalf = 1 << 15;
        const auto fix = [](double v) { return int(v * 65536 + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const int x = i - 128;
            crToR[i] = (fix(1.40200) * x + kHalf) >> 16;
            cbToB[i] = (fix(1.77200) * x + kHalf) >> 16;
            crToG[i] = -fix(0.71414) * x;
            cbToG[i] = -fix(0.34414) * x + kHalf;
        }
    }
};
const ColourTables& colourTables() {
    static const ColourTables tables;
    return tables;
}

}  // namespace

void writeReducedPixels(const std::vector<ReducedComponent>& components, const ScanLayout& layout,
                        const DecodedScan& scan, const JpegRows& rows) {
    const ColourTables& colour = colourTables();
    const int64_t width = rows.width;
    // Every component has as many samples down an MCU as the picture has rows.
    const int64_t rowsPerMcu = int64_t(components[0].v) * components[0].down;
    int64_t blocksPerMcu = 0;
    for (const ReducedComponent& c : components) blocksPerMcu += c.h * c.v;
    // A block costs about as much as 16 pixels of the cheapest kernels.
    sys::forEachRowBand(layout.mcusDown, sys::minimumBandRows(layout.mcusAcross * blocksPerMcu * 16),
                        [&](int64_t first, int64_t count) {
        std::vector<Plane> planes(components.size());  // by the component's index
        for (const ReducedComponent& c : components)
            bandSamplesOf(c.across, c.down)(c, layout, scan, first, count, planes[size_t(c.index)]);
        const int64_t end = std::min<int64_t>(rows.height, (first + count) * rowsPerMcu);
        for (int64_t y = first * rowsPerMcu; y < end; ++y) {
            const int64_t inBand = y - first * rowsPerMcu;
            uint8_t* out = rows.fromTop(y);
            const uint8_t* luma = planes[0].row(inBand);
            if (planes.size() == 1) {
                for (int64_t x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = luma[x];
                continue;
            }
            const uint8_t *cb = planes[1].row(inBand), *cr = planes[2].row(inBand);
            for (int64_t x = 0; x < width; ++x) {
                const int l = luma[x];
                out[3 * x] = clampSample(l + colour.cbToB[cb[x]]);
                out[3 * x + 1] = clampSample(l + ((colour.cbToG[cb[x]] + colour.crToG[cr[x]]) >> 16));
                out[3 * x + 2] = clampSample(l + colour.crToR[cr[x]]);
            }
        }
    });
}

}  // namespace picture::detail
