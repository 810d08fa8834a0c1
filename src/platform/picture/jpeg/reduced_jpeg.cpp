#include "platform/picture/jpeg/reduced_jpeg.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/picture/jpeg/jpeg_entropy.h"
#include "platform/picture/jpeg/jpeg_frame.h"
#include "platform/picture/jpeg/jpeg_huffman.h"
#include "platform/picture/jpeg/jpeg_reduced_pixels.h"
#include "platform/picture/jpeg/jpeg_scan_decode.h"

namespace picture::detail {

namespace {

// T.81 B.2.3: an MCU holds at most ten blocks.
constexpr int kMostBlocksInMcu = 10;
// The kept coefficients are a fraction of the pixels; past this many bytes the decode is
// left to libjpeg-turbo, which works in bands.
constexpr int64_t kMostCoefficientBytes = int64_t{1} << 30;

int64_t divideUp(int64_t a, int64_t b) { return (a + b - 1) / b; }

// A component's blocks at 1/denominator: 8 / denominator samples across and down each, or
// where the component is subsampled, twice as many for the twice as many pixels its blocks
// stand for.
void planComponent(const FrameComponent& f, int denominator, int hMax, int vMax, ReducedComponent& c) {
    c.index = f.index;
    c.h = f.h;
    c.v = f.v;
    c.dcQuant = f.quant[0];
    c.across = 8 / denominator * hMax / f.h;
    c.down = 8 / denominator * vMax / f.v;
}

}  // namespace

bool decodeReducedJpeg(std::span<const uint8_t> data, int denominator, const JpegRows& rows) {
    if (denominator != 8 && denominator != 4 && denominator != 2) return false;
    std::optional<JpegFrame> frame = readSequentialFrame(data);
    if (!frame) return false;
    const int64_t width = frame->width, height = frame->height;
    if (!rows.bits || rows.width != divideUp(width, denominator) || rows.height != divideUp(height, denominator))
        return false;
    std::vector<FrameComponent>& frameComponents = frame->components;
    // A scan of one component has MCUs of one block, whatever its sampling factors.
    if (frameComponents.size() == 1) frameComponents[0].h = frameComponents[0].v = 1;
    int hMax = 1, vMax = 1;
    for (const FrameComponent& f : frameComponents) {
        // Sampling factors of 1 and 2 only: libjpeg-turbo upsamples by more in ways of its own.
        if (f.h > 2 || f.v > 2) return false;
        hMax = std::max(hMax, f.h), vMax = std::max(vMax, f.v);
    }

    std::vector<JpegHuffmanTable> tables(frameComponents.size() * 2);
    std::vector<ReducedComponent> components(frameComponents.size());
    ScanLayout layout;
    layout.mcusAcross = divideUp(width, int64_t{8} * hMax);
    layout.mcusDown = divideUp(height, int64_t{8} * vMax);
    for (size_t i = 0; i < frameComponents.size(); ++i) {
        const FrameComponent& f = frameComponents[i];
        ReducedComponent& c = components[i];
        c.scanIndex = int(i);
        if (!tables[2 * i].build(f.dc, true) || !tables[2 * i + 1].build(f.ac, false)) return false;
        planComponent(f, denominator, hMax, vMax, c);
        ScanLayout::Block block;
        block.dc = &tables[2 * i];
        block.ac = &tables[2 * i + 1];
        block.component = int(i);
        planBlock(layout, block, c.across, c.down, f.quant);
        for (int b = 0; b < f.h * f.v; ++b) {
            block.first = layout.coefficientsPerMcu;
            c.blocks.push_back(block.first);
            layout.blocks.push_back(block);
            layout.coefficientsPerMcu += block.recordSize();
        }
    }
    if (int(layout.blocks.size()) > kMostBlocksInMcu ||
        layout.mcus() > kMostCoefficientBytes / 2 / layout.coefficientsPerMcu)
        return false;
    try {
        const EntropyData entropy = unstuffScan(data.subspan(frame->scanOffset), frame->restartInterval > 0);
        const DecodedScan scan = decodeScan(layout, entropy, frame->restartInterval);
        if (scan.decoded.empty()) return false;
        writeReducedPixels(components, layout, scan, rows);
    } catch (const std::bad_alloc&) {
        return false;  // libjpeg-turbo, decoding in bands, writes every row again
    }
    return true;
}

}  // namespace picture::detail
