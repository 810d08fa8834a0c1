/*
 * Gives Surface its pixel access and colour conversion. Rows are reached as top + y * step, so
 * every reader and writer works top to bottom whatever the order in memory. readRaw and writeRaw
 * move runs of raw pixels for each bit depth, and readRepeated tiles them. rawToBgra and
 * rawRowToBgra turn raw values into BGRA, and ColorMatcher turns BGRA back into raw, caching
 * palette look-ups. attachMemory needs stride and height set first, and setMasks must run before
 * any 16-bpp conversion.
 */
#include "platform/gdi/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/division.h"

namespace gdi::detail {

void attachMemory(Surface& s, uint8_t* memory, bool topDown) {
    s.base = memory;
    if (topDown) {
        s.top = memory;
        s.step = static_cast<ptrdiff_t>(s.stride);
    } else {
        // Bottom-up memory holds the top row last. For example, with stride 8 and height 3, top is
        // memory + 16 and step is -8, so row(2) is memory itself.
        s.top = memory + static_cast<ptrdiff_t>(s.stride) * (s.height - 1);
        s.step = -static_cast<ptrdiff_t>(s.stride);
    }
}

Surface copySurface(const Surface& s, std::vector<uint8_t>& copy) {
    // Copies stride * height bytes starting at base, which is the lowest address in either row
    // order.
    copy.assign(s.base, s.base + size_t(s.stride) * size_t(s.height));
    Surface out = s;
    out.base = copy.data();
    // Keeps top at the same offset from base, so a bottom-up surface stays bottom-up over the
    // copy.
    out.top = copy.data() + (s.top - s.base);
    return out;
}

namespace {

bool describeMask(uint32_t mask, ChannelMask& out) {
    // A zero mask is rejected before the shift loop, which would never end on it. Masks wider than
    // 16 bits cannot fit a 16-bpp pixel.
    if (mask == 0 || mask > 0xFFFF) return false;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1) ++bits;
    // For 0x7C00 this gives shift 10 and bits 5. For 0x7C01 the run is bit 0 alone, and the higher
    // bits left over make it fail.
    if ((mask >> (shift + bits)) != 0 || bits > 8) return false;  // not one contiguous run
    out = {mask, shift, bits};
    return true;
}

// Channel levels of `bits` bits and 8-bit values map to the nearest of each other:
// round(v * 255 / max) and round(v8 * max / 255); full scale stays full scale.
uint32_t expand(uint32_t v, int bits) {
    const uint32_t max = (1u << bits) - 1;
    // Rounds v * 255 / max to nearest. For 5 bits and v = 16: (8160 + 31) / 62 = 132, and v = 31
    // gives 255.
    return (2 * v * 255 + max) / (2 * max);
}

uint32_t reduce(uint32_t v8, int bits) {
    const uint32_t max = (1u << bits) - 1;
    // Rounds v8 * max / 255 to nearest. For 5 bits and v8 = 132: (8184 + 255) / 510 = 16, and 255
    // gives 31.
    return (2 * v8 * max + 255) / 510;
}

}  // namespace

bool setMasks(Surface& s, uint32_t red, uint32_t green, uint32_t blue) {
    std::array<ChannelMask, 3> m;
    if (!describeMask(red, m[0]) || !describeMask(green, m[1]) || !describeMask(blue, m[2]))
        return false;
    // Overlapping channels are rejected. s.masks is written only once all three checks pass.
    if ((red & green) || (red & blue) || (green & blue)) return false;
    s.masks = m;
    return true;
}

std::vector<RGBQUAD> blackWhiteTable() { return {{0, 0, 0, 0}, {255, 255, 255, 0}}; }

namespace {
bool sameRgb(const RGBQUAD& a, const RGBQUAD& b) {
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}
}  // namespace

void updateMono(Surface& s) {
    const auto bw = blackWhiteTable();
    // Only the RGB bytes are compared, so the reserved byte of the table entries does not matter.
    s.mono = s.bpp == 1 && s.colors.size() == 2 && sameRgb(s.colors[0], bw[0]) &&
             sameRgb(s.colors[1], bw[1]);
}

bool sameFormat(const Surface& a, const Surface& b) {
    if (a.bpp != b.bpp) return false;
    // At 24 and 32 bpp, equal depth is enough. At 16 bpp only the masks decide, and at 8 bpp or
    // less the table does.
    if (a.bpp == 16)
        return a.masks[0].mask == b.masks[0].mask && a.masks[1].mask == b.masks[1].mask &&
               a.masks[2].mask == b.masks[2].mask;
    if (a.bpp <= 8) {
        if (a.colors.size() != b.colors.size()) return false;
        for (size_t i = 0; i < a.colors.size(); ++i)
            if (!sameRgb(a.colors[i], b.colors[i])) return false;
    }
    return true;
}

uint32_t colorBits(const Surface& s) {
    switch (s.bpp) {
    case 32:
    case 24: return 0x00FFFFFF;
    case 16: return s.masks[0].mask | s.masks[1].mask | s.masks[2].mask;
    // At 8 bpp or less this is every index bit; for example, 4 bpp gives 0xF.
    default: return (1u << s.bpp) - 1;
    }
}

void readRaw(const Surface& s, int y, int x, int n, uint32_t* out) {
    // No bounds are checked, so the caller keeps x..x+n within the row and y within the height.
    const uint8_t* r = s.row(y);
    switch (s.bpp) {
    case 1:
        for (int i = 0; i < n; ++i) {
            const int px = x + i;
            // The most significant bit comes first: pixel 0 is bit 7 of byte 0, and pixel 9 is bit
            // 6 of byte 1.
            out[i] = (r[px >> 3] >> (7 - (px & 7))) & 1u;
        }
        break;
    case 4:
        for (int i = 0; i < n; ++i) {
            const int px = x + i;
            // An even pixel is the high nibble and an odd pixel the low one.
            out[i] = (px & 1) ? (r[px >> 1] & 0x0Fu) : (r[px >> 1] >> 4);
        }
        break;
    case 8:
        for (int i = 0; i < n; ++i) out[i] = r[x + i];
        break;
    case 16:
        r += ptrdiff_t{x} * 2;
        // 16-bit and 24-bit pixels are assembled low byte first.
        for (int i = 0; i < n; ++i, r += 2) out[i] = r[0] | (uint32_t{r[1]} << 8);
        break;
    case 24:
        r += ptrdiff_t{x} * 3;
        for (int i = 0; i < n; ++i, r += 3)
            out[i] = r[0] | (uint32_t{r[1]} << 8) | (uint32_t{r[2]} << 16);
        break;
    case 32: std::memcpy(out, r + ptrdiff_t{x} * 4, size_t(n) * 4); break;
    }
}

void writeRaw(Surface& s, int y, int x, int n, const uint32_t* in) {
    uint8_t* r = s.row(y);
    switch (s.bpp) {
    case 1:
        for (int i = 0; i < n; ++i) {
            const int px = x + i;
            const uint8_t bit = uint8_t(0x80u >> (px & 7));
            uint8_t& b = r[px >> 3];
            // The byte is read, changed and written back, so the other seven pixels sharing it
            // keep their bits.
            b = (in[i] & 1) ? uint8_t(b | bit) : uint8_t(b & ~bit);
        }
        break;
    case 4:
        for (int i = 0; i < n; ++i) {
            const int px = x + i;
            uint8_t& b = r[px >> 1];
            const uint8_t v = uint8_t(in[i] & 0x0F);
            // Only the nibble of this pixel changes; the neighbour's nibble is kept.
            b = (px & 1) ? uint8_t((b & 0xF0) | v) : uint8_t((b & 0x0F) | (v << 4));
        }
        break;
    case 8:
        for (int i = 0; i < n; ++i) r[x + i] = uint8_t(in[i]);
        break;
    case 16:
        r += ptrdiff_t{x} * 2;
        for (int i = 0; i < n; ++i, r += 2) {
            r[0] = uint8_t(in[i]);
            r[1] = uint8_t(in[i] >> 8);
        }
        break;
    case 24:
        r += ptrdiff_t{x} * 3;
        for (int i = 0; i < n; ++i, r += 3) {
            r[0] = uint8_t(in[i]);
            r[1] = uint8_t(in[i] >> 8);
            r[2] = uint8_t(in[i] >> 16);
        }
        break;
    case 32: std::memcpy(r + ptrdiff_t{x} * 4, in, size_t(n) * 4); break;
    }
}

void readRepeated(const Surface& s, int64_t y, int64_t x, int n, uint32_t* out) {
    const int row = int(floorMod(y, s.height));
    // The start is reduced into the surface with floorMod, and after the first run each later run
    // begins at column 0.
    int64_t column = floorMod(x, s.width);
    for (int done = 0; done < n; column = 0) {
        // For example, with width 8, column 5 and n = 10, the loop reads 3 pixels (5..7) and then
        // 7 from column 0.
        const int count = int(std::min<int64_t>(n - done, s.width - column));
        readRaw(s, row, int(column), count, out + done);
        done += count;
    }
}

uint32_t readPixel(const Surface& s, int x, int y) {
    uint32_t v;
    readRaw(s, y, x, 1, &v);
    return v;
}

void writePixel(Surface& s, int x, int y, uint32_t raw) { writeRaw(s, y, x, 1, &raw); }

uint32_t rawToBgra(const Surface& s, uint32_t raw) {
    switch (s.bpp) {
    case 32: return raw;
    case 24: return raw & 0x00FFFFFF;
    case 16: {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const ChannelMask& m = s.masks[c];
            // Channel c = 0 (red) lands at bit 16, green at bit 8 and blue at bit 0.
            out |= expand((raw & m.mask) >> m.shift, m.bits) << (16 - 8 * c);
        }
        return out;
    }
    default: {
        if (raw >= s.colors.size()) return 0;  // index past a short table reads as black
        const RGBQUAD& q = s.colors[raw];
        return (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
    }
    }
}

void rawRowToBgra(const Surface& s, const uint32_t* raw, int n, uint32_t* out) {
    if (s.bpp == 32) {
        // Converting in place is allowed: when out and raw are the same buffer, nothing is copied.
        if (out != raw) std::memcpy(out, raw, size_t(n) * 4);
        return;
    }
    if (s.bpp == 24) {
        for (int i = 0; i < n; ++i) out[i] = raw[i] & 0x00FFFFFF;
        return;
    }
    if (s.bpp <= 8) {
        uint32_t lut[256];
        // The at most 256 possible indexes are converted once, so each pixel costs one table read.
        // The mask keeps every raw value inside the table.
        const int count = 1 << s.bpp;
        for (int i = 0; i < count; ++i) lut[i] = rawToBgra(s, uint32_t(i));
        for (int i = 0; i < n; ++i) out[i] = lut[raw[i] & (count - 1)];
        return;
    }
    for (int i = 0; i < n; ++i) out[i] = rawToBgra(s, raw[i]);
}

int nearestIndex(const std::vector<RGBQUAD>& table, uint32_t bgra) {
    const int r = (bgra >> 16) & 0xFF, g = (bgra >> 8) & 0xFF, b = bgra & 0xFF;
    int best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < table.size(); ++i) {
        const int dr = r - table[i].rgbRed, dg = g - table[i].rgbGreen, db = b - table[i].rgbBlue;
        const int d = dr * dr + dg * dg + db * db;
        // The comparison is strict, so an equal distance keeps the earlier index, and an exact
        // match ends the search. An empty table yields 0.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
            if (d == 0) break;
        }
    }
    return best;
}

// Only a pointer is kept, so the target surface must outlive the matcher.
ColorMatcher::ColorMatcher(const Surface& target) : target_(&target) {}

uint32_t ColorMatcher::operator()(uint32_t bgra) {
    const Surface& s = *target_;
    switch (s.bpp) {
    case 32: return bgra;
    case 24: return bgra & 0x00FFFFFF;
    case 16: {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const ChannelMask& m = s.masks[c];
            out |= reduce((bgra >> (16 - 8 * c)) & 0xFF, m.bits) << m.shift;
        }
        return out;
    }
    default: {
        const uint32_t rgb = bgra & 0x00FFFFFF;
        // Single look-ups (a pen, a brush, one pixel) go straight to the table; the cache
        // pays off only for rows of pixels.
        if (cache_.empty()) {
            // The first 16 palette look-ups go straight to nearestIndex. The 17th allocates the
            // 4096-slot cache, and every later look-up uses it.
            if (++lookups_ <= 16) return uint32_t(nearestIndex(s.colors, rgb));
            cache_.assign(4096, 0);
        }
        // Folds the 24 colour bits into a 12-bit slot. Different colours can share a slot, and the
        // newest one overwrites it.
        const uint32_t slot = (rgb ^ (rgb >> 12) ^ (rgb >> 20)) & 4095;
        const uint64_t entry = cache_[slot];
        // Entries are stored plus one, so 0 can mean empty. The stored colour is compared to catch
        // slot collisions.
        if (entry != 0 && ((entry - 1) >> 8) == rgb) return uint32_t((entry - 1) & 0xFF);
        const uint32_t index = uint32_t(nearestIndex(s.colors, rgb));
        // For example, black at index 0 is stored as 1, which keeps it apart from an empty slot.
        cache_[slot] = ((uint64_t{rgb} << 8) | index) + 1;
        return index;
    }
    }
}

}  // namespace gdi::detail
