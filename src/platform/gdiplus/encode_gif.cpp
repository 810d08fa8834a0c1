// GIF: one image of up to 256 colours; pixels under half opacity become the transparent
// index. An image of more colours goes through giflib's median-cut quantiser.

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

#include "platform/deflate/large_buffer.h"
#include "platform/gdiplus/encoders.h"
#include "platform/sys/row_bands.h"

#include <gif_lib.h>

namespace gdiplus::detail {

namespace {

// The colours of an image of few colours, each with its index in the colour table: open
// addressing over the 24-bit colour.
class ColourIndex {
public:
    // The most colours a GIF colour table holds, so an image with more than this many distinct
    // colours has to go through the quantiser instead.
    static constexpr size_t kMost = 256;

    // False, and the colour not kept, when the table already holds kMost colours.
    bool add(uint32_t colour) {
        // Linear probing from the hashed slot: it stops at the colour itself or at the first empty
        // slot. With 1024 slots and at most 256 keys, the table is at most a quarter full, so an
        // empty slot is always found.
        size_t i = slot(colour);
        while (keys_[i] != kEmpty && keys_[i] != colour) i = (i + 1) % kSlots;
        if (keys_[i] == colour) return true;
        // A colour already present still returns true when the table is full. Only a new 257th
        // colour is refused.
        if (count_ == kMost) return false;
        keys_[i] = colour;
        ++count_;
        return true;
    }
    size_t size() const { return count_; }
    // The colours in ascending order, which become the table; each gets its place there.
    std::vector<uint32_t> number() {
        std::vector<uint32_t> colours;
        for (uint32_t key : keys_)
            if (key != kEmpty) colours.push_back(key);
        std::sort(colours.begin(), colours.end());
        // Indices follow ascending colour value. For example, colours 0x00FF00 and 0x0000FF get
        // indices 1 and 0.
        for (size_t n = 0; n < colours.size(); ++n) indices_[find(colours[n])] = GifByteType(n);
        return colours;
    }
    GifByteType indexOf(uint32_t colour) const { return indices_[find(colour)]; }

private:
    static constexpr size_t kSlots = 1024;
    // No 24-bit colour can equal this, so it safely marks an unused slot.
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;
    // Multiplies modulo 2^32, then takes bits 16 to 25 of the product as the slot.
    static size_t slot(uint32_t colour) { return (colour * 2654435761u >> 16) % kSlots; }
    // Requires a colour that was added; it probes until it meets that colour.
    size_t find(uint32_t colour) const {
        size_t i = slot(colour);
        while (keys_[i] != colour) i = (i + 1) % kSlots;
        return i;
    }

    std::array<uint32_t, kSlots> keys_ = [] {
        std::array<uint32_t, kSlots> k;
        k.fill(kEmpty);
        return k;
    }();
    std::array<GifByteType, kSlots> indices_{};
    size_t count_ = 0;
};

// The image as straight colour planes, with which pixels are clear (under half opacity:
// colour 0 in the planes; only an image with transparency has that plane).
struct Planes {
    flate::LargeBuffer red, green, blue, clear;
    bool anyClear = false;
    uint32_t colour(size_t i) const {
        return uint32_t(red.data()[i]) << 16 | uint32_t(green.data()[i]) << 8 | blue.data()[i];
    }
    // Always false for an opaque source, whose clear plane is empty.
    bool isClear(size_t i) const { return clear.size() && clear.data()[i]; }
};

Planes planesOf(const EncoderSource& source) {
    const int width = source.width(), height = source.height();
    const size_t n = size_t(width) * size_t(height);
    Planes p{flate::LargeBuffer(n), flate::LargeBuffer(n), flate::LargeBuffer(n),
             flate::LargeBuffer(source.alpha() ? n : 0)};
    std::atomic<bool> anyClear{false};
    const bool alpha = source.alpha();
    // With alpha, each row is first made straight in the scratch buffer, so the planes hold
    // unpremultiplied colour.
    forEachSourceRow(source, 0, height, [&](int64_t y, const uint8_t* s, uint8_t* straight) {
        if (alpha) {
            writeSamples(s, width, SampleOrder::Bgr, SampleAlpha::Straight, straight);
            s = straight;
        }
        bool clear = false;
        const size_t at = size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x, s += 4) {
            // For example, alpha 127 is clear and alpha 128 is kept.
            const bool under = alpha && s[3] < 128;
            // Clear pixels carry black, so they count as one colour, and the quantiser sees no
            // colour hidden under them.
            p.red.data()[at + x] = under ? 0 : s[2];
            p.green.data()[at + x] = under ? 0 : s[1];
            p.blue.data()[at + x] = under ? 0 : s[0];
            if (p.clear.size()) p.clear.data()[at + x] = under;
            clear = clear || under;
        }
        // Each row publishes only its own result; the plain flag is copied out once all rows are
        // done.
        if (clear) anyClear.store(true, std::memory_order_relaxed);
    });
    p.anyClear = anyClear;
    return p;
}

class GifSink {
public:
    explicit GifSink(ByteSink& out) : out_(out) {}
    // giflib's output function: a short count is its write error.
    static int write(GifFileType* gif, const GifByteType* data, int length) {
        try {
            static_cast<GifSink*>(gif->UserData)->out_.write({data, size_t(length)});
            return length;
        } catch (...) {
            return 0;
        }
    }

private:
    ByteSink& out_;
};

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

}  // namespace

Status encodeGif(const EncoderSource& source, const EncoderParameters*, ByteSink& out) {
    const int width = source.width(), height = source.height();
    // GIF widths and heights are 16-bit fields.
    if (width > 65535 || height > 65535) return ValueOverflow;
    const size_t n = size_t(width) * size_t(height);
    Planes p = planesOf(source);
    // When any pixel is clear, one table entry is held back for the transparent index.
    const size_t maxColours = p.anyClear ? 255 : 256;
    flate::LargeBuffer indices(n);
    std::vector<GifColorType> table;
    auto few = std::make_unique<ColourIndex>();
    bool fits = true;
    // Counting stops at the first colour past the limit. The size check is what enforces the 255
    // limit, since add refuses only at 256.
    for (size_t i = 0; i < n && fits; ++i)
        if (!p.isClear(i)) fits = few->add(p.colour(i)) && few->size() <= maxColours;
    if (fits) {
        for (uint32_t colour : few->number())
            table.push_back({GifByteType(colour >> 16), GifByteType(colour >> 8), GifByteType(colour)});
        sys::forEachRowBand(height, sys::minimumBandRows(width), [&](int64_t first, int64_t count) {
            for (size_t i = size_t(first) * width; i < size_t(first + count) * width; ++i)
                indices.data()[i] = p.isClear(i) ? 0 : few->indexOf(p.colour(i));
        });
    } else {
        // The quantiser fills up to 256 entries and writes back how many colours it used.
        int size = int(maxColours);
        table.resize(256);
        if (GifQuantizeBuffer(unsigned(width), unsigned(height), &size, p.red.data(), p.green.data(),
                              p.blue.data(), indices.data(), table.data()) != GIF_OK)
            return GenericError;
        table.resize(size_t(size));
    }
    // The transparent entry goes right after the real colours. For example, 200 colours put it at
    // index 200 in a 201-entry table.
    const int transparent = p.anyClear ? int(table.size()) : -1;
    if (p.anyClear) {
        table.push_back({0, 0, 0});
        for (size_t i = 0; i < n; ++i)
            if (p.isClear(i)) indices.data()[i] = GifByteType(transparent);
    }
    // Finds the smallest power of two that holds the table, at least 2. For example, 201 entries
    // gives 8 bits and a table padded with black to 256.
    int bits = 1;
    while ((1u << bits) < table.size()) ++bits;
    table.resize(size_t(1) << bits, GifColorType{0, 0, 0});

    GifSink sink(out);
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&sink, GifSink::write, &error));
    if (!gif) return GenericError;
    ColorMapObject* map = GifMakeMapObject(int(table.size()), table.data());
    if (!map) return OutOfMemory;
    // Transparency needs the graphics control extension, which only the 89a version carries.
    EGifSetGifVersion(gif.get(), p.anyClear);
    bool ok = EGifPutScreenDesc(gif.get(), width, height, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    if (ok && p.anyClear) {
        // Flag 1 marks the last byte as the transparent index, with no delay.
        const GifByteType control[4] = {1, 0, 0, GifByteType(transparent)};
        ok = EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif.get(), indices.data() + size_t(y) * size_t(width), width) == GIF_OK;
    // Released so the close's own result counts. Flushing or a failed write at close then still
    // fails the save.
    const bool closed = EGifCloseFile(gif.release(), &error) == GIF_OK;
    return ok && closed ? Ok : GenericError;
}

}  // namespace gdiplus::detail
