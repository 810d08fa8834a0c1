// The WMF player. A WMF record is its size in 16-bit words (32 bits), its function (16
// bits) and its parameters, which most records list last-first (y before x, bottom
// before top).

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/metafile/blit_records.h"
#include "platform/picture/metafile/metafile_player.h"
#include "platform/picture/metafile/metafile_record.h"
#include "platform/picture/metafile/playback_state.h"
#include "platform/picture/metafile/record_types.h"

namespace picture::detail {

namespace {

using namespace gdi;

using namespace wmf;

constexpr size_t kParams = 6;  // size (4) and function (2)

class WmfPlayer {
public:
    WmfPlayer(Playback& p) : p_(p) {}

    // False at the end-of-file record.
    bool play(const MetafileRecord& r) {
        const auto w = [&](size_t k) { return r.i16(kParams + 2 * k); };
        const auto uw = [&](size_t k) { return r.u16(kParams + 2 * k); };
        // COLORREFs are kept whole: a palette index takes its colour when it draws.
        const auto color = [&](size_t k) { return r.u32(kParams + 2 * k); };
        Mapping& m = p_.mapping();
        switch (r.type()) {
        case kEof: return false;
        case kSaveDc: p_.save(); break;
        case kRestoreDc: p_.restore(w(0)); break;
        case kSetBkColor: p_.state().bkColor = color(0); break;
        case kSetBkMode: p_.state().bkMode = uw(0); break;
        case kSetTextColor: p_.state().textColor = color(0); break;
        case kSetTextAlign: p_.state().textAlign = uw(0); break;
        case kSetRop2: p_.state().rop2 = uw(0); break;
        case kSetPolyFillMode: p_.state().polyFillMode = uw(0); break;
        case kSetStretchBltMode: p_.state().stretchMode = uw(0); break;
        case kSetMapMode:
            // A fixed mode leaves the destination's size behind: one pixel per logical unit,
            // or the unit's length at 96 pixels per inch with y up.
            m.setMode(uw(0)), p_.mappingChanged();
            break;
        case kSetWindowOrg: m.windowOrgY = w(0), m.windowOrgX = w(1), p_.mappingChanged(); break;
        case kSetViewportOrg: m.viewportOrgY = w(0), m.viewportOrgX = w(1), p_.mappingChanged(); break;
        case kSetWindowExt:
        case kSetViewportExt: m.setExtent(r.type() == kSetWindowExt, w(1), w(0)), p_.mappingChanged(); break;
        case kOffsetWindowOrg: m.windowOrgY += w(0), m.windowOrgX += w(1), p_.mappingChanged(); break;
        case kOffsetViewportOrg: m.viewportOrgY += w(0), m.viewportOrgX += w(1), p_.mappingChanged(); break;
        case kScaleWindowExt:
        case kScaleViewportExt:
            // yDenom, yNum, xDenom, xNum
            m.scaleExtent(r.type() == kScaleWindowExt, w(3), w(2), w(1), w(0)), p_.mappingChanged();
            break;
        case kIntersectClipRect: p_.intersectClip(w(3), w(2), w(1), w(0)); break;
        case kExcludeClipRect: p_.excludeClip(w(3), w(2), w(1), w(0)); break;
        case kSelectClipRegion: p_.selectClipRegion(p_.object(uw(0))); break;
        case kOffsetClipRgn: p_.offsetClip(w(1), w(0)); break;
        case kSetTextCharExtra: p_.state().charExtra = w(0); break;
        case kSetTextJustification: p_.state().breakCount = w(0), p_.state().breakExtra = w(1); break;
        case kFillRegion:
        case kFrameRegion:
        case kPaintRegion:
        case kInvertRegion: paintRegion(r); break;
        // Each object a creation record makes takes the lowest free slot, and the file's
        // later records count on that. The system makes pens, brushes, fonts and regions
        // from what a record holds, reading 0 for fields it lacks, so a record cut short
        // still takes its slot; only a brush it refuses (a style or hatch a LOGBRUSH does
        // not hold, a pattern of no bitmap it knows) makes none and takes none.
        case kCreatePenIndirect: {
            std::vector<uint8_t> store;
            const MetafileRecord f = filled(r, kParams + 10, store);
            LogicalObject o;
            o.kind = LogicalObject::Kind::Pen;
            o.pen = {f.u16(kParams), {f.i16(kParams + 2), 0}, f.u32(kParams + 6)};
            add(o);
            break;
        }
        case kCreateBrushIndirect: {
            std::vector<uint8_t> store;
            const MetafileRecord f = filled(r, kParams + 8, store);
            const uint16_t style = f.u16(kParams), hatch = f.u16(kParams + 6);
            if (style != BS_SOLID && style != BS_NULL && !(style == BS_HATCHED && hatch <= HS_DIAGCROSS)) break;
            LogicalObject o;
            o.kind = LogicalObject::Kind::Brush;
            o.brush = {style, f.u32(kParams + 2), hatch};
            add(o);
            break;
        }
        case kCreateFontIndirect: add(font(r)); break;
        case kCreatePatternBrush:
            // A bitmap's header, a pointer and 18 reserved bytes, then its rows.
            oldPatternBrush(r.span(kParams, std::min<size_t>(10, r.size() - kParams)), kParams + 32 <= r.size()
                                ? r.span(kParams + 32, r.size() - (kParams + 32)) : std::span<const uint8_t>{});
            break;
        case kDibCreatePatternBrush: {
            // style, usage, then a DIB. BS_PATTERN is how the brush of a monochrome bitmap is
            // recorded, as a 1-bpp DIB whose table is RGB colours whatever the usage says.
            const auto data = r.span(kParams + 4, r.size() - std::min(r.size(), kParams + 4));
            const bool pattern = uw(0) == BS_PATTERN;
            if (dibKnown(data)) {
                const UINT usage = pattern ? DIB_RGB_COLORS : uw(1);
                addOrNullBrush([&] { return p_.patternBrush(data, dibBits(data, usage), usage, false); });
            } else if (pattern) {
                // Quirk: a BS_PATTERN brush that holds an old bitmap instead of a DIB.
                oldPatternBrush(data.first(std::min<size_t>(10, data.size())), data.subspan(std::min<size_t>(10, data.size())));
            }
            break;
        }
        case kCreateRegion: add(region(r)); break;
        case kCreatePalette: {
            // start, count, entries; a palette cut short is still made, of the entries it holds
            const size_t at = std::min(r.size(), kParams + 4);
            add(Playback::paletteObject(r.span(at, std::min(4 * size_t(uw(1)), r.size() - at)), uw(1)));
            break;
        }
        case kSelectObject: p_.select(uw(0)); break;
        case kDeleteObject: p_.erase(uw(0)); break;
        case kSelectPalette: p_.selectPalette(p_.object(uw(0))); break;
        case kRealizePalette: break;
        // start, count, entries: changes to the selected palette
        case kSetPalEntries:
        case kAnimatePalette:
            p_.setPaletteEntries(p_.selectedOwnPalette(), uw(0), uw(1), r.rest(kParams + 4),
                                 r.type() == kAnimatePalette);
            break;
        case kResizePalette: p_.resizePalette(p_.selectedOwnPalette(), uw(0)); break;
        case kMoveTo: p_.moveTo(w(1), w(0)); break;
        case kLineTo: p_.lineTo(w(1), w(0)); break;
        case kPolyline:
        case kPolygon: {
            const Figure f = points(r, kParams + 2, uw(0));
            if (r.type() == kPolyline) p_.polyline(f, false);
            else p_.polygons({f});
            break;
        }
        case kPolyPolygon: {
            const uint16_t count = uw(0);
            if (!r.holds(kParams + 2, count, 2)) stopPlayback("polygon counts exceed their record");
            std::vector<Figure> figures;
            size_t at = kParams + 2 + 2 * size_t(count);
            for (uint16_t i = 0; i < count; ++i) {
                const uint16_t n = uw(1 + i);
                // The system refuses the whole call for a polygon of fewer than two points.
                if (n < 2) return true;
                figures.push_back(points(r, at, n));
                at += 4 * size_t(n);
            }
            p_.polygons(figures);
            break;
        }
        case kRectangle: p_.rectangle(w(3), w(2), w(1), w(0)); break;
        case kEllipse: p_.ellipse(w(3), w(2), w(1), w(0)); break;
        case kRoundRect: p_.roundRect(w(5), w(4), w(3), w(2), w(1), w(0)); break;
        case kArc:
        case kChord:
        case kPie: {
            const ArcKind kind = r.type() == kArc ? ArcKind::Open : r.type() == kPie ? ArcKind::Pie : ArcKind::Chord;
            p_.arc(w(7), w(6), w(5), w(4), {double(w(3)), double(w(2))}, {double(w(1)), double(w(0))}, kind);
            break;
        }
        case kSetPixel: p_.setPixel(w(3), w(2), color(0)); break;
        case kTextOut: {
            const uint16_t n = uw(0);
            const size_t padded = (size_t(n) + 1) & ~size_t(1);
            const size_t after = kParams + 2 + padded;
            p_.ansiText(r.i16(after + 2), r.i16(after), 0, std::nullopt, r.span(kParams + 2, n), {}, true);
            break;
        }
        case kExtTextOut: extTextOut(r); break;
        case kPatBlt: p_.patBlt(w(5), w(4), w(3), w(2), r.u32(kParams)); break;
        case kFloodFill: p_.floodFill(w(3), w(2), color(0), FLOODFILLBORDER); break;  // colour, y, x
        case kExtFloodFill: p_.floodFill(w(4), w(3), color(1), uw(0)); break;        // mode, colour, y, x
        case kDibBitBlt:
        case kDibStretchBlt:
        case kBitBlt:
        case kStretchBlt:
        case kStretchDib:
        case kSetDibToDev: blit(r); break;
        default: break;  // escapes and everything else: skipped by their size
        }
        return true;
    }

private:
    void add(const LogicalObject& o) {
        if (!p_.addToFreeSlot(o)) stopPlayback("object table full");
    }

    // The record, or a copy of it filled with 0 to `bytes` when it is shorter.
    static MetafileRecord filled(const MetafileRecord& r, size_t bytes, std::vector<uint8_t>& store) {
        if (r.size() >= bytes) return r;
        store.assign(r.bytes().begin(), r.bytes().end());
        store.resize(bytes, 0);
        return MetafileRecord(store, r.type());
    }

    // A pattern brush the system makes but we cannot draw from the record (its bits end
    // early, say) takes its slot as a brush that fills nothing; the record is still skipped.
    template <class Make>
    void addOrNullBrush(Make make) {
        LogicalObject o;
        try {
            o = make();
        } catch (const StopPlayback& stop) {
            if (stop.wholeFile) throw;
            LogicalObject none;
            none.kind = LogicalObject::Kind::Brush;
            none.brush = {BS_NULL, 0, 0};
            add(none);
            throw;
        }
        add(o);
    }

    // Whether the system makes a pattern of this DIB: a whole header of a depth and
    // compression that a DIB may have.
    static bool dibKnown(std::span<const uint8_t> dib) {
        if (dib.size() < sizeof(BITMAPINFOHEADER)) return false;
        BITMAPINFOHEADER h;
        std::memcpy(&h, dib.data(), sizeof(h));
        const bool depth = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
                           h.biBitCount == 24 || h.biBitCount == 32;
        const bool compression = h.biCompression == BI_RGB || h.biCompression == BI_RLE8 ||
                                 h.biCompression == BI_RLE4 || h.biCompression == BI_BITFIELDS;
        return h.biSize >= sizeof(BITMAPINFOHEADER) && depth && compression;
    }

    // An old bitmap's pattern brush: none for a bitmap of a shape the system refuses.
    void oldPatternBrush(std::span<const uint8_t> header, std::span<const uint8_t> rows) {
        if (!oldBitmapKnown(header)) return;
        addOrNullBrush([&] { return patternBrush(bitmap16(header, rows)); });
    }

    static Figure points(const MetafileRecord& r, size_t at, uint32_t n) {
        if (!r.holds(at, n, 4)) stopPlayback("point count exceeds its record");
        Figure f(n);
        for (uint32_t i = 0; i < n; ++i) f[i] = {double(r.i16(at + 4 * i)), double(r.i16(at + 4 * i + 2))};
        return f;
    }

    // A face name's bytes, as Latin-1 up to the first 0.
    static std::u16string faceName(std::span<const uint8_t> bytes) {
        std::u16string s;
        for (uint8_t b : bytes) {
            if (b == 0) break;
            s.push_back(char16_t(b));
        }
        return s;
    }

    static LogicalObject font(const MetafileRecord& record) {
        std::vector<uint8_t> store;
        const MetafileRecord r = filled(record, kParams + 18 + 32, store);
        LogicalObject o;
        o.kind = LogicalObject::Kind::Font;
        LOGFONTW& f = o.font;
        f.lfHeight = r.i16(kParams), f.lfWidth = r.i16(kParams + 2);
        f.lfEscapement = r.i16(kParams + 4), f.lfOrientation = r.i16(kParams + 6);
        f.lfWeight = r.i16(kParams + 8);
        const auto flags = r.span(kParams + 10, 8);
        f.lfItalic = flags[0], f.lfUnderline = flags[1], f.lfStrikeOut = flags[2], f.lfCharSet = flags[3];
        f.lfOutPrecision = flags[4], f.lfClipPrecision = flags[5], f.lfQuality = flags[6];
        f.lfPitchAndFamily = flags[7];
        const size_t faceAt = kParams + 18;
        const size_t faceBytes = std::min<size_t>(31, r.size() > faceAt ? r.size() - faceAt : 0);
        const std::u16string face = faceName(r.span(faceAt, faceBytes));
        std::copy(face.begin(), face.end(), f.lfFaceName);
        return o;
    }

    void extTextOut(const MetafileRecord& r) {
        const int16_t y = r.i16(kParams), x = r.i16(kParams + 2);
        const uint16_t n = r.u16(kParams + 4), options = r.u16(kParams + 6);
        size_t at = kParams + 8;
        std::optional<std::array<double, 4>> rect;
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
            rect = std::array<double, 4>{double(r.i16(at)), double(r.i16(at + 2)), double(r.i16(at + 4)),
                                         double(r.i16(at + 6))};
            at += 8;
        }
        const auto bytes = r.span(at, n);
        at += (size_t(n) + 1) & ~size_t(1);
        std::vector<double> dx;
        if (r.holds(at, n, 2))  // the spacing array is optional
            for (uint16_t i = 0; i < n; ++i) dx.push_back(r.i16(at + 2 * i));
        p_.ansiText(x, y, options & (ETO_OPAQUE | ETO_CLIPPED), rect, bytes, dx, true);
    }

    // META_CREATEREGION: a chain link, type and count, the region's size, its scan count
    // and longest scan, its box, then the scans: a count of x coordinates, top, bottom,
    // the pairs of left and right, and the count again.
    // The scans that run past the record are left out.
    static LogicalObject region(const MetafileRecord& record) {
        std::vector<uint8_t> store;
        const MetafileRecord r = filled(record, kParams + 22, store);
        LogicalObject o;
        o.kind = LogicalObject::Kind::Region;
        auto rects = std::make_shared<std::vector<RECT>>();
        const uint16_t scans = r.u16(kParams + 10);
        size_t at = kParams + 22;
        for (uint16_t k = 0; k < scans; ++k) {
            if (!r.holds(at, 3, 2)) break;
            const uint16_t count = r.u16(at);
            const int16_t top = r.i16(at + 2), bottom = r.i16(at + 4);
            if (!r.holds(at + 6, count, 2)) break;
            for (uint16_t i = 0; i + 1 < count; i += 2)
                rects->push_back({r.i16(at + 6 + 2 * i), top, r.i16(at + 8 + 2 * i), bottom});
            at += 8 + 2 * size_t(count);
        }
        o.region = std::move(rects);
        return o;
    }

    // Where META_FILLREGION and META_FRAMEREGION keep their fields (words after the
    // function). The system writes the call's parameters last first, as in every other
    // record: FILLREGION (brush, region), FRAMEREGION (height, width, brush, region). The
    // format documents list them the other way round (region, brush; region, brush,
    // height, width), and writers that follow the documents exist.
    struct RegionFields {
        size_t region, brush, height, width;
    };
    static constexpr RegionFields kSystemFill{1, 0, 0, 0}, kDocumentedFill{0, 1, 0, 0};
    static constexpr RegionFields kSystemFrame{3, 2, 0, 1}, kDocumentedFrame{0, 1, 2, 3};

    const LogicalObject* regionAt(const MetafileRecord& r, size_t word) const {
        const LogicalObject* o = p_.object(r.u16(kParams + 2 * word));
        return o && o->region ? o : nullptr;
    }
    const LogicalObject* brushAt(const MetafileRecord& r, size_t word) const {
        const LogicalObject* o = p_.object(r.u16(kParams + 2 * word));
        return o && o->kind == LogicalObject::Kind::Brush ? o : nullptr;
    }

    // Quirk: the system's order is read first; when its fields do not name a region and a
    // brush but the documented order's do, the file follows the documents.
    RegionFields regionFields(const MetafileRecord& r) const {
        const bool fill = r.type() == kFillRegion;
        const RegionFields system = fill ? kSystemFill : kSystemFrame;
        const RegionFields documented = fill ? kDocumentedFill : kDocumentedFrame;
        const auto names = [&](const RegionFields& f) { return regionAt(r, f.region) && brushAt(r, f.brush); };
        return !names(system) && names(documented) ? documented : system;
    }

    // META_FILLREGION, META_FRAMEREGION (frames `width` by `height` logical units),
    // META_PAINTREGION and META_INVERTREGION (region alone).
    void paintRegion(const MetafileRecord& r) {
        using How = Playback::RegionPaint;
        if (r.type() == kFillRegion || r.type() == kFrameRegion) {
            const RegionFields f = regionFields(r);
            const LogicalObject *region = regionAt(r, f.region), *brush = brushAt(r, f.brush);
            if (!region || !brush) return;
            const Playback::RegionRects rects{region->region.get(), true};
            if (r.type() == kFillRegion) p_.paintRegion(rects, How::Fill, brush);
            else p_.paintRegion(rects, How::Frame, brush, SIZE{r.i16(kParams + 2 * f.width), r.i16(kParams + 2 * f.height)});
            return;
        }
        const LogicalObject* region = regionAt(r, 0);
        if (!region) return;
        p_.paintRegion({region->region.get(), true}, r.type() == kPaintRegion ? How::Paint : How::Invert);
    }

    LogicalObject patternBrush(const PatternBitmap& pattern) {
        return p_.patternBrush(pattern.dib, dibBits(pattern.dib), DIB_RGB_COLORS, pattern.monochrome);
    }

    // An old device-dependent bitmap (type, width, height, bytes per row, planes, bits
    // per pixel; rows from the top, each a whole number of words) as a packed DIB. A
    // monochrome one draws its 0 bits in the text colour and its 1 bits in the background
    // colour.
    static uint16_t headerWord(std::span<const uint8_t> header, size_t at) {
        return uint16_t(header[at] | (header[at + 1] << 8));
    }
    // Whether the header is whole and of a shape the system draws.
    static bool oldBitmapKnown(std::span<const uint8_t> header) {
        if (header.size() < 10) return false;
        const int32_t width = int16_t(headerWord(header, 2)), height = int16_t(headerWord(header, 4));
        const uint32_t planes = header[8], bpp = header[9];
        return width >= 1 && height >= 1 && planes == 1 && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24);
    }
    static PatternBitmap bitmap16(std::span<const uint8_t> header, std::span<const uint8_t> rows,
                                  std::array<COLORREF, 2> mono = {RGB(0, 0, 0), RGB(255, 255, 255)}) {
        if (!oldBitmapKnown(header)) stopPlayback("bitmap of a kind not drawn");
        const int32_t width = int16_t(headerWord(header, 2)), height = int16_t(headerWord(header, 4));
        const uint32_t rowBytes = headerWord(header, 6), bpp = header[9];
        const uint64_t used = (uint64_t(width) * bpp + 7) / 8, stride = (used + 3) & ~uint64_t{3};
        if (rowBytes < used || uint64_t{rowBytes} * uint64_t(height) > rows.size()) stopPlayback("bitmap bits end early");
        PatternBitmap out;
        out.monochrome = bpp == 1;
        BITMAPINFOHEADER h{};
        h.biSize = sizeof(h), h.biWidth = width, h.biHeight = -height, h.biPlanes = 1;
        h.biBitCount = WORD(bpp), h.biCompression = BI_RGB;
        out.dib.resize(sizeof(h));
        std::memcpy(out.dib.data(), &h, sizeof(h));
        if (bpp == 1) {
            for (COLORREF c : mono)
                out.dib.insert(out.dib.end(), {uint8_t(GetBValue(c)), uint8_t(GetGValue(c)), uint8_t(GetRValue(c)), 0});
        } else if (bpp <= 8) {
            // The rows' colours are the device's palette; a grey ramp stands in for it,
            // which no file written in this century relies on.
            const uint32_t entries = 1u << bpp;
            for (uint32_t i = 0; i < entries; ++i) {
                const uint8_t v = uint8_t(i * 255 / (entries - 1));
                out.dib.insert(out.dib.end(), {v, v, v, 0});
            }
        }
        for (int32_t y = 0; y < height; ++y) {
            const auto row = rows.subspan(size_t(y) * rowBytes, size_t(used));
            out.dib.insert(out.dib.end(), row.begin(), row.end());
            out.dib.resize(out.dib.size() + size_t(stride - used));
        }
        return out;
    }

    void blit(const MetafileRecord& r) {
        const WmfBlitLayout& layout = *wmfBlitLayout(r);
        Playback::BitmapBlit b = readWmfBlit(r, layout);
        PatternBitmap old;
        if ((r.type() == kBitBlt || r.type() == kStretchBlt) && !b.source.info.empty()) {
            // A monochrome bitmap takes the text colour for 0 bits and the background for 1.
            const DcState& s = p_.state();
            const auto bytes = b.source.info;
            const size_t header = std::min<size_t>(10, bytes.size());
            old = bitmap16(bytes.first(header), bytes.subspan(header),
                           {p_.deviceColor(s.textColor), p_.deviceColor(s.bkColor)});
            b.source = {old.dib, dibBits(old.dib), DIB_RGB_COLORS};
        }
        p_.bitmapBlit(layout.kind, b);
    }

    Playback& p_;
};

}  // namespace

bool playWmf(HDC dc, std::span<const uint8_t> records, const WmfHeader& box, const PlayTarget& target,
             std::string* reason) {
    constexpr size_t kHeaderBytes = 18;
    if (records.size() < kHeaderBytes) return false;
    Playback p(dc, Affine{}, target.clip, box.objects);
    // The bounding box is the window, the destination the viewport; the file's own window
    // and viewport records change them from there.
    Mapping& m = p.mapping();
    m.mode = MM_ANISOTROPIC;
    m.windowOrgX = box.left, m.windowOrgY = box.top;
    m.windowExtX = int32_t(box.right) - box.left, m.windowExtY = int32_t(box.bottom) - box.top;
    m.viewportOrgX = target.x, m.viewportOrgY = target.y;
    m.viewportExtX = target.width, m.viewportExtY = target.height;
    p.mappingChanged();
    WmfPlayer player(p);
    size_t at = kHeaderBytes;
    std::string skipped;
    try {
        while (at < records.size()) {
            if (records.size() - at < kParams) endPlayback("truncated record");
            const uint64_t bytes = uint64_t(uint32_t(records[at] | (records[at + 1] << 8) |
                                                     (records[at + 2] << 16) | (uint32_t(records[at + 3]) << 24))) * 2;
            if (bytes < kParams) endPlayback("record of size " + std::to_string(bytes / 2));
            if (bytes > records.size() - at) endPlayback("record runs past the end");
            const uint16_t function = uint16_t(records[at + 4] | (records[at + 5] << 8));
            p.recordPlayed();
            const MetafileRecord record(records.subspan(at, size_t(bytes)), function);
            if (!playRecord(function, [&] { return player.play(record); }, skipped)) break;
            at += size_t(bytes);
        }
    } catch (const StopPlayback& stop) {
        if (reason) *reason = "WMF: " + stop.reason;
        return false;
    }
    if (skipped.empty()) return true;
    if (reason) *reason = "WMF: " + skipped;
    return false;
}

}  // namespace picture::detail
