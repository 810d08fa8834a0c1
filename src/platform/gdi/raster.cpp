/*
 * Prepares rows of raw pixels for blits and fills: combineRow applies a ternary raster operation
 * to destination, source and pattern rows, Converter turns source raw pixels into destination raw
 * pixels by a method chosen once when it is built, and Pattern yields brush rows in the
 * destination's format. Pattern uses a Converter for colour pattern images and a ColorMatcher for
 * solid, hatch and monochrome colours. A Converter or Pattern is built first and then asked for
 * rows one at a time, so the per-pixel work stays small.
 */
#include "platform/gdi/raster.h"

#include <algorithm>

#include "platform/gdi/division.h"

namespace gdi::detail {

void combineRow(uint8_t code, uint32_t* d, const uint32_t* s, const uint32_t* p, int n,
                uint32_t mask) {
    // Fast paths for common codes; each gives what the general loop below would give, e.g. 0xCC
    // has bits 2, 3, 6 and 7 set, the minterms whose source bit is 1, which together are S.
    switch (code) {
    case 0xCC: for (int i = 0; i < n; ++i) d[i] = s[i] & mask; return;            // SRCCOPY
    case 0x88: for (int i = 0; i < n; ++i) d[i] = (s[i] & d[i]) & mask; return;   // SRCAND
    case 0xEE: for (int i = 0; i < n; ++i) d[i] = (s[i] | d[i]) & mask; return;   // SRCPAINT
    case 0x66: for (int i = 0; i < n; ++i) d[i] = (s[i] ^ d[i]) & mask; return;   // SRCINVERT
    case 0x33: for (int i = 0; i < n; ++i) d[i] = ~s[i] & mask; return;           // NOTSRCCOPY
    case 0x55: for (int i = 0; i < n; ++i) d[i] = ~d[i] & mask; return;           // DSTINVERT
    case 0xF0: for (int i = 0; i < n; ++i) d[i] = p[i] & mask; return;            // PATCOPY
    case 0x5A: for (int i = 0; i < n; ++i) d[i] = (p[i] ^ d[i]) & mask; return;   // PATINVERT
    case 0x00: for (int i = 0; i < n; ++i) d[i] = 0; return;                      // BLACKNESS
    case 0xFF: for (int i = 0; i < n; ++i) d[i] = mask; return;                   // WHITENESS
    default: break;
    }
    // Each set bit t of the code adds one minterm: bit 2 of t picks P or ~P, bit 1 S or ~S, bit 0
    // D or ~D. For 0x88 (bits 3 and 7) that is ~P&S&D | P&S&D, so S&D. A null row reads as 0.
    for (int i = 0; i < n; ++i) {
        const uint32_t pv = p ? p[i] : 0, sv = s ? s[i] : 0, dv = d[i];
        uint32_t r = 0;
        for (int t = 0; t < 8; ++t) {
            if (!((code >> t) & 1)) continue;
            r |= ((t & 4) ? pv : ~pv) & ((t & 2) ? sv : ~sv) & ((t & 1) ? dv : ~dv);
        }
        d[i] = r & mask;
    }
}

uint32_t resultMask(const Surface& dst, bool keepAlpha) {
    if (dst.bpp == 32) return keepAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    return colorBits(dst);
}

namespace {

// The source DC's background colour as the source format can hold it.
uint32_t representable(const Surface& s, COLORREF c) {
    ColorMatcher m(s);
    return m(colorrefToBgra(c)) & colorBits(s);
}

}  // namespace

Converter::Converter(const Surface& src, const Surface& dst, const ColorRules& rules)
    : src_(&src), matcher_(dst) {
    // Same format: run only copies, or does nothing when in and out are the same row.
    if (sameFormat(src, dst)) {
        kind_ = Kind::Identity;
        return;
    }
    // Sources of 8 bpp or less are looked up in a table of 1 << bpp entries, one per raw value,
    // e.g. 16 for 4 bpp.
    if (src.bpp <= 8) {
        kind_ = Kind::Table;
        const int count = 1 << src.bpp;
        table_.resize(size_t(count));
        // Monochrome to colour under DC rules: 0 bits take the destination's text colour, 1 bits
        // its background colour.
        if (rules.dcRules && src.mono && !dst.mono) {
            table_[0] = matcher_(colorrefToBgra(rules.dstText));
            table_[1] = matcher_(colorrefToBgra(rules.dstBk));
        } else if (rules.dcRules && dst.mono) {
            const uint32_t key = rawToBgra(src, representable(src, rules.srcBk)) & 0x00FFFFFF;
            for (int i = 0; i < count; ++i)
                table_[size_t(i)] = (rawToBgra(src, uint32_t(i)) & 0x00FFFFFF) == key ? 1 : 0;
        } else {
            for (int i = 0; i < count; ++i)
                table_[size_t(i)] = matcher_(rawToBgra(src, uint32_t(i)));
        }
        return;
    }
    // Deeper sources to monochrome compare raw bits with the key instead of converting each pixel
    // to BGRA.
    if (rules.dcRules && dst.mono) {
        kind_ = Kind::ToMono;
        keyBits_ = colorBits(src);
        monoKey_ = representable(src, rules.srcBk);
        return;
    }
    // Between 24 and 32 bpp a pixel keeps its colour bytes; the alpha byte is the
    // caller's business (written 0, or dropped).
    if ((src.bpp == 24 || src.bpp == 32) && (dst.bpp == 24 || dst.bpp == 32)) {
        kind_ = Kind::TrueColour;
        return;
    }
    // Any other pair goes through BGRA and the destination's matcher, pixel by pixel.
    kind_ = Kind::Through;
}

void Converter::run(const uint32_t* in, int n, uint32_t* out) {
    switch (kind_) {
    case Kind::Identity:
        if (in != out)
            for (int i = 0; i < n; ++i) out[i] = in[i];
        return;
    case Kind::Table: {
        // The table's size is a power of two, so masking by size - 1 keeps every index inside it,
        // e.g. 255 for 8 bpp.
        const uint32_t last = uint32_t(table_.size() - 1);
        for (int i = 0; i < n; ++i) out[i] = table_[in[i] & last];
        return;
    }
    case Kind::ToMono:
        for (int i = 0; i < n; ++i) out[i] = (in[i] & keyBits_) == monoKey_ ? 1 : 0;
        return;
    case Kind::TrueColour:
        for (int i = 0; i < n; ++i) out[i] = in[i] & 0x00FFFFFFu;
        return;
    case Kind::Through:
        for (int i = 0; i < n; ++i) out[i] = matcher_(rawToBgra(*src_, in[i]));
        return;
    }
}

void sourceToBgra(const Surface& src, const ColorRules& rules, const uint32_t* in, int n,
                  uint32_t* out) {
    // A monochrome source under DC rules uses only its low bit: 0 takes the text colour, 1 the
    // background colour.
    if (rules.dcRules && src.mono) {
        const uint32_t c[2] = {colorrefToBgra(rules.dstText), colorrefToBgra(rules.dstBk)};
        for (int i = 0; i < n; ++i) out[i] = c[in[i] & 1];
        return;
    }
    rawRowToBgra(src, in, n, out);
}

// Each style is one-pixel lines in cells of 8 x 8 from the brush origin. The documents do
// not place the lines within the cell; these are the cells the reference renderer draws
// (the horizontal line on row 3, the vertical one on column 4).
bool hatchBit(uintptr_t hatch, int64_t x, int64_t y) {
    // With 64-bit two's complement, & 7 gives the floor remainder for negative coordinates too,
    // e.g. x = -1 gives u = 7.
    const int64_t u = x & 7, v = y & 7;
    switch (hatch) {
    case HS_HORIZONTAL: return v == 3;
    case HS_VERTICAL: return u == 4;
    case HS_FDIAGONAL: return u == v;
    case HS_BDIAGONAL: return u + v == 7;
    case HS_CROSS: return u == 4 || v == 3;
    case HS_DIAGCROSS: return u == v || u + v == 7;
    // An unknown hatch style marks every pixel as line.
    default: return true;
    }
}

BrushContext brushContext(const Dc& dc) { return {dc.textColor, dc.bkColor, dc.opaque(), dc.brushOrigin}; }

Pattern::Pattern(const Brush& brush, const Surface& dst, const BrushContext& context)
    : origin_(context.origin), opaque_(context.opaque), valueBits_(colorBits(dst)) {
    ColorMatcher m(dst);
    const LOGBRUSH& log = brush.log;
    switch (log.lbStyle) {
    case BS_SOLID:
        kind_ = Kind::Solid;
        fg_ = m(colorrefToBgra(log.lbColor));
        break;
    case BS_HATCHED:
        kind_ = Kind::Hatch;
        hatch_ = log.lbHatch;
        fg_ = m(colorrefToBgra(log.lbColor));
        gap_ = m(colorrefToBgra(context.bk));
        break;
    case BS_PATTERN:
    case BS_DIBPATTERNPT:
        // A pattern brush without an image stays Empty, and row then fills with fg_, which is 0.
        if (!brush.pattern) break;
        kind_ = Kind::Image;
        image_ = brush.pattern;
        if (image_->monochrome()) {
            monochrome_[0] = m(colorrefToBgra(context.text));
            monochrome_[1] = m(colorrefToBgra(context.bk));
        } else {
            converter_.emplace(image_->surface(), dst, ColorRules{});
        }
        // Tile row y is read at y + origin_.y and origin_.x, which imageRow turns back into image
        // row y from column 0.
        if (const Surface& i = image_->surface(); int64_t{i.width} * i.height <= kMostTiledPixels) {
            std::vector<uint32_t> tile(size_t(i.width) * size_t(i.height));
            for (int y = 0; y < i.height; ++y) imageRow(y + origin_.y, origin_.x, i.width, tile.data() + size_t(y) * size_t(i.width));
            tile_ = std::move(tile);
        }
        break;
    default: break;
    }
}

void Pattern::row(int y, int x, int n, uint32_t* out) {
    switch (kind_) {
    case Kind::Empty:
    case Kind::Solid:
        std::fill_n(out, n, fg_);
        return;
    case Kind::Hatch: {
        // A hatch repeats every 8 pixels along a row.
        const int64_t u = int64_t{x} - origin_.x, v = int64_t{y} - origin_.y;
        uint32_t cycle[8];
        for (int i = 0; i < 8; ++i) cycle[i] = hatchBit(hatch_, u + i, v) ? fg_ : gap_;
        for (int i = 0; i < n; ++i) out[i] = cycle[i & 7];
        return;
    }
    case Kind::Image: {
        if (tile_.empty()) {
            imageRow(y, x, n, out);
            return;
        }
        const Surface& i = image_->surface();
        // floorMod keeps the row within the image for points above the origin, e.g. y - origin_.y
        // = -1 with a height of 8 gives row 7.
        const uint32_t* line = tile_.data() + size_t(floorMod(int64_t{y} - origin_.y, i.height)) * size_t(i.width);
        int64_t column = floorMod(int64_t{x} - origin_.x, i.width);
        // Each copy runs to the image's right edge, then the next starts again at column 0.
        for (int done = 0; done < n; column = 0) {
            const int count = int(std::min<int64_t>(n - done, i.width - column));
            std::copy_n(line + column, count, out + done);
            done += count;
        }
        return;
    }
    }
}

void Pattern::imageRow(int y, int x, int n, uint32_t* out) {
    // The image's raw pixels are converted in place, through the converter for colour images or
    // the two DC colours for monochrome ones.
    readRepeated(image_->surface(), int64_t{y} - origin_.y, int64_t{x} - origin_.x, n, out);
    if (converter_) {
        converter_->run(out, n, out);
    } else {
        for (int i = 0; i < n; ++i) out[i] = monochrome_[out[i] & 1];
    }
    // A 32-bpp pattern's alpha byte is not drawn.
    for (int i = 0; i < n; ++i) out[i] &= valueBits_;
}

}  // namespace gdi::detail
