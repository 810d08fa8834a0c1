// The EMF player. An EMF record is its type and its size in bytes (32 bits each), then
// its fields; sizes are multiples of four.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/regions.h"
#include "platform/picture/metafile/blit_records.h"
#include "platform/picture/metafile/metafile_player.h"
#include "platform/picture/metafile/metafile_record.h"
#include "platform/picture/metafile/playback_state.h"
#include "platform/picture/metafile/record_types.h"

namespace picture::detail {

namespace {

using namespace gdi;

using namespace emf;

// An object index with this bit set names a stock object; the low bits give its number.
constexpr uint32_t kStockFlag = 0x80000000;
// A pen style without this bit is cosmetic.
constexpr uint32_t kPsGeometric = 0x00010000;
constexpr size_t kPointsAt = 28;  // after type, size, bounds and count
// Text options of the records' own
constexpr uint32_t kNoRect = 0x100, kSmallChars = 0x200;

// A stateless decoder: every record turns into calls on the Playback it refers to, and all drawing
// and device-context state lives there.
class EmfPlayer {
public:
    explicit EmfPlayer(Playback& p) : p_(p) {}

    // Only EOF returns false, which ends playEmf's loop; every other record returns true, whether
    // or not it was understood.
    bool play(const MetafileRecord& r) {
        Mapping& m = p_.mapping();
        DcState& s = p_.state();
        // Field k is the k-th 32-bit value after the 8-byte type and size.
        const auto i = [&](size_t k) { return r.i32(8 + 4 * k); };
        const auto u = [&](size_t k) { return r.u32(8 + 4 * k); };
        switch (r.type()) {
        case kEof: return false;
        case kHeader: break;
        // Each mapping change updates the Mapping first, then calls mappingChanged.
        case kSetMapMode: m.setMode(i(0)), p_.mappingChanged(); break;
        case kSetWindowExtEx:
        case kSetViewportExtEx:
            m.setExtent(r.type() == kSetWindowExtEx, i(0), i(1)), p_.mappingChanged();
            break;
        case kSetWindowOrgEx: m.windowOrgX = i(0), m.windowOrgY = i(1), p_.mappingChanged(); break;
        case kSetViewportOrgEx: m.viewportOrgX = i(0), m.viewportOrgY = i(1), p_.mappingChanged(); break;
        case kScaleViewportExtEx:
        case kScaleWindowExtEx:
            // xNum, xDenom, yNum, yDenom
            m.scaleExtent(r.type() == kScaleWindowExtEx, i(0), i(1), i(2), i(3)), p_.mappingChanged();
            break;
        case kSetWorldTransform: m.world = xform(r, 8), p_.mappingChanged(); break;
        case kModifyWorldTransform: modifyWorld(r), p_.mappingChanged(); break;
        case kSaveDc: p_.save(); break;
        // The signed value is passed as is.
        case kRestoreDc: p_.restore(i(0)); break;
        case kSetBkMode: s.bkMode = int(u(0)); break;
        case kSetPolyFillMode: s.polyFillMode = int(u(0)); break;
        case kSetRop2: s.rop2 = int(u(0)); break;
        case kSetStretchBltMode: s.stretchMode = int(u(0)); break;
        case kSetTextAlign: s.textAlign = u(0); break;
        // COLORREFs are kept whole: a palette index takes its colour when it draws.
        case kSetTextColor: s.textColor = u(0); break;
        case kSetBkColor: s.bkColor = u(0); break;
        case kExcludeClipRect: p_.excludeClip(i(0), i(1), i(2), i(3)); break;
        case kIntersectClipRect: p_.intersectClip(i(0), i(1), i(2), i(3)); break;
        case kExtSelectClipRgn: selectClipRegion(r); break;
        case kSelectObject: {
            const uint32_t index = u(0);
            // The stock flag is stripped: 0x80000008 selects stock object 8.
            if (index & kStockFlag) p_.selectStock(index & ~kStockFlag);
            else p_.select(index);
            break;
        }
        case kDeleteObject: p_.erase(u(0)); break;
        case kCreatePen: {
            LogicalObject o;
            o.kind = LogicalObject::Kind::Pen;
            // Fields: index, style, the width's x (its y at field 3 is ignored), then the colour.
            o.pen = {u(1), {i(2), 0}, u(4)};
            p_.put(u(0), o);
            break;
        }
        case kExtCreatePen: {
            // index, bitmap offset and size, bits offset and size, style, width, brush style,
            // colour, hatch
            // colour, hatch, user style entries
            LogicalObject o;
            o.kind = LogicalObject::Kind::Pen;
            o.extendedPen = true;
            const uint32_t style = u(5);
            const bool nullBrush = u(7) == BS_NULL;
            // A null brush makes the pen draw nothing, whatever its style.
            o.pen = {nullBrush ? PS_NULL : style, {i(6), 0}, u(8)};
            o.cosmeticPen = !(style & kPsGeometric);
            if ((style & PS_STYLE_MASK) == PS_USERSTYLE) {
                // A user style without entries makes no pen: what selects it keeps the pen before.
                if (u(10) == 0) {
                    p_.erase(u(0));
                    break;
                }
                // The system keeps at most 16 entries.
                const uint32_t n = std::min<uint32_t>(u(10), 16);
                // The check runs before any entry is read; stopPlayback's reason reaches playEmf's
                // caller.
                if (!r.holds(52, n, 4)) stopPlayback("pen style exceeds its record");
                for (uint32_t k = 0; k < n; ++k) o.penDashes.push_back(double(r.u32(52 + 4 * k)));
            }
            p_.put(u(0), o);
            break;
        }
        case kCreateBrushIndirect: {
            LogicalObject o;
            o.kind = LogicalObject::Kind::Brush;
            const uint32_t style = u(1);
            // Any style other than solid or hatched becomes a null brush; the colour and hatch are
            // kept either way.
            o.brush = {style == BS_SOLID || style == BS_HATCHED ? style : BS_NULL, u(2), u(3)};
            p_.put(u(0), o);
            break;
        }
        case kCreateMonoBrush:
        case kCreateDibPatternBrushPt: {
            // index, usage, offBmi, cbBmi, offBits, cbBits
            const uint32_t usage = u(1);
            // Both offsets count from the record's start.
            const auto info = r.span(u(2), u(3)), bits = r.span(u(4), u(5));
            p_.put(u(0), p_.patternBrush(info, bits, usage, r.type() == kCreateMonoBrush));
            break;
        }
        case kCreatePalette: {
            // index, version, count, entries
            const uint32_t n = r.u16(14);
            p_.put(u(0), Playback::paletteObject(r.span(16, 4 * uint64_t{n}), n));
            break;
        }
        // A stock palette index selects no palette object.
        case kSelectPalette: p_.selectPalette(u(0) & kStockFlag ? nullptr : p_.object(u(0))); break;
        case kSetPaletteEntries:
            // index, start, count, entries
            p_.setPaletteEntries(p_.paletteIn(u(0)), u(1), u(2), r.rest(20), false);
            break;
        case kResizePalette: p_.resizePalette(p_.paletteIn(u(0)), u(1)); break;
        case kExtCreateFontIndirectW: p_.put(u(0), font(r)); break;
        case kMoveToEx: p_.moveTo(i(0), i(1)); break;
        case kLineTo: p_.lineTo(i(0), i(1)); break;
        case kPolyline:
        case kPolylineTo:
        case kPolyline16:
        case kPolylineTo16:
            // The "To" forms go on from the current position.
            p_.polyline(points(r), r.type() == kPolylineTo || r.type() == kPolylineTo16);
            break;
        case kPolyBezier:
        case kPolyBezierTo:
        case kPolyBezier16:
        case kPolyBezierTo16:
            p_.polyBezier(points(r), r.type() == kPolyBezierTo || r.type() == kPolyBezierTo16);
            break;
        case kPolygon:
        case kPolygon16: p_.polygons({points(r)}); break;
        case kPolyPolygon:
        case kPolyPolygon16:
            // A figure with fewer than two points makes the whole record draw nothing.
            if (const auto figures = polyPoints(r)) p_.polygons(*figures);
            break;
        case kPolyPolyline:
        case kPolyPolyline16:
            if (const auto figures = polyPoints(r)) p_.polylines(*figures);
            break;
        case kRectangle: p_.rectangle(i(0), i(1), i(2), i(3), Playback::BoxEdges::Inclusive); break;
        case kEllipse: p_.ellipse(i(0), i(1), i(2), i(3)); break;
        case kRoundRect: p_.roundRect(i(0), i(1), i(2), i(3), i(4), i(5)); break;
        case kArcTo:
            p_.arcTo(i(0), i(1), i(2), i(3), {double(i(4)), double(i(5))}, {double(i(6)), double(i(7))});
            break;
        case kArc:
        case kChord:
        case kPie: {
            const ArcKind kind = r.type() == kPie ? ArcKind::Pie : r.type() == kChord ? ArcKind::Chord : ArcKind::Open;
            p_.arc(i(0), i(1), i(2), i(3), {double(i(4)), double(i(5))}, {double(i(6)), double(i(7))}, kind);
            break;
        }
        case kSetPixelV: p_.setPixel(i(0), i(1), u(2)); break;
        // The centre and an unsigned radius, then the start and sweep angles as floats at 20 and
        // 24.
        case kAngleArc: p_.angleArc(i(0), i(1), double(u(2)), r.f32(20), r.f32(24)); break;
        case kPolyDraw:
        case kPolyDraw16: {
            // bounds, count, points, then a kind byte per point
            const uint32_t n = u(4);
            const Figure f = readPoints(r, kPointsAt, n, r.type() == kPolyDraw16);
            // The kind bytes follow the points: three 16-bit points put them at 28 + 12 = 40.
            p_.polyDraw(f, r.span(kPointsAt + uint64_t{n} * (r.type() == kPolyDraw16 ? 4 : 8), n));
            break;
        }
        case kSetArcDirection:
            // Any other value leaves the direction unchanged.
            if (u(0) == kCounterClockwise || u(0) == kClockwise) s.arcDirection = int(u(0));
            break;
        case kSetMiterLimit: {
            // Writers disagree: the system's recorder stores a float, the published layout
            // an integer. A float in a sane range is the one; otherwise the integer.
            const float f = r.f32(8);
            // A float of 10.0 is taken as is. An integer 10 read as a float is a tiny denormal
            // below 1, so the integer field is used. The limit is never below 1.
            s.miterLimit = std::max(1.0, std::isfinite(f) && f >= 1 && f <= 1e6 ? double(f) : double(u(0)));
            break;
        }
        case kSetBrushOrgEx: p_.setBrushOrigin(i(0), i(1)); break;
        case kSetTextJustification: s.breakExtra = i(0), s.breakCount = i(1); break;
        case kOffsetClipRgn: p_.offsetClip(i(0), i(1)); break;
        case kSetMetaRgn: p_.setMetaRegion(); break;
        case kSelectClipPath: p_.selectClipPath(i(0)); break;
        case kFlattenPath: p_.flattenPath(); break;
        case kWidenPath: p_.widenPath(); break;
        case kFillRgn:
        case kFrameRgn:
        case kInvertRgn:
        case kPaintRgn: paintRegion(r); break;
        case kGradientFill: gradientFill(r); break;
        case kExtFloodFill: p_.floodFill(i(0), i(1), u(2), u(3)); break;
        case kBitBlt:
        case kStretchBlt:
        case kStretchDiBits:
        case kSetDiBitsToDevice:
        case kAlphaBlend:
        case kTransparentBlt:
        case kMaskBlt:
        case kPlgBlt: {
            // Every type in this group has a layout, so the pointer is not null.
            const EmfBlitLayout& layout = *emfBlitLayout(r.type());
            p_.bitmapBlit(layout.kind, readEmfBlit(r, layout));
            break;
        }
        case kBeginPath: p_.beginPath(); break;
        case kEndPath: p_.endPath(); break;
        case kCloseFigure: p_.closeFigure(); break;
        case kAbortPath: p_.abortPath(); break;
        case kFillPath: p_.fillPath(true, false); break;
        case kStrokePath: p_.fillPath(false, true); break;
        case kStrokeAndFillPath: p_.fillPath(true, true); break;
        case kExtTextOutW:
        // The text starts at 36, after the bounds, graphics mode and x and y scales.
        case kExtTextOutA: textRecord(r, 36, r.type() == kExtTextOutA); break;
        case kPolyTextOutA:
        case kPolyTextOutW: {
            // bounds, graphics mode, x and y scale, count, then the texts
            constexpr size_t kTextsAt = 40, kTextBytes = 40;
            const uint32_t n = u(7);
            if (!r.holds(kTextsAt, n, kTextBytes)) stopPlayback("texts exceed their record");
            // Each text reads its own 40-byte slot, while its string and spacing offsets still
            // count from the record's start.
            for (uint32_t k = 0; k < n; ++k) textRecord(r, kTextsAt + kTextBytes * k, r.type() == kPolyTextOutA);
            break;
        }
        case kSmallTextOut: smallText(r); break;
        default: break;  // comments (EMF+ too), palettes and the rest: skipped by their size
        }
        return true;
    }

private:
    static Affine xform(const MetafileRecord& r, size_t at) {
        // Six floats in the record's order; the mode that ModifyWorldTransform reads follows at
        // 32.
        const Affine x{r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16), r.f32(at + 20)};
        // A matrix with an infinite or NaN member stops playback.
        if (!x.finite()) stopPlayback("world transform out of range");
        return x;
    }

    void modifyWorld(const MetafileRecord& r) {
        constexpr uint32_t kIdentity = 1, kLeft = 2, kRight = 3, kSet = 4;
        Mapping& m = p_.mapping();
        const Affine x = xform(r, 8);
        switch (r.u32(32)) {
        case kIdentity: m.world = Affine{}; break;
        case kLeft: m.world = x.then(m.world); break;  // the new transform applies first
        case kRight: m.world = m.world.then(x); break;
        case kSet: m.world = x; break;
        // An unknown mode leaves the world transform unchanged.
        default: break;
        }
    }

    // The 32-bit forms' points are 8 bytes, the 16-bit forms' 4.
    static bool shortPoints(uint32_t type) { return type >= kPolyBezier16 && type <= kPolyPolygon16; }

    static Figure readPoints(const MetafileRecord& r, size_t at, uint32_t n, bool shortForm) {
        const size_t each = shortForm ? 4 : 8;
        // The count is checked against the record before the figure is sized, so a huge count
        // stops playback instead of allocating.
        if (!r.holds(at, n, each)) stopPlayback("point count exceeds its record");
        Figure f(n);
        for (uint32_t k = 0; k < n; ++k) {
            const size_t p = at + each * k;
            f[k] = shortForm ? PointD{double(r.i16(p)), double(r.i16(p + 2))}
                             : PointD{double(r.i32(p)), double(r.i32(p + 4))};
        }
        return f;
    }

    static Figure points(const MetafileRecord& r) {
        return readPoints(r, kPointsAt, r.u32(24), shortPoints(r.type()));
    }

    // None when a figure has fewer than two points: the system refuses the whole call.
    static std::optional<std::vector<Figure>> polyPoints(const MetafileRecord& r) {
        // The figure count is at 24 and the total point count at 28; the per-figure counts start
        // at 32, and the points follow them.
        const uint32_t polys = r.u32(24), total = r.u32(28);
        constexpr size_t kCountsAt = 32;
        if (!r.holds(kCountsAt, polys, 4)) stopPlayback("polygon counts exceed their record");
        const bool shortForm = shortPoints(r.type());
        size_t at = kCountsAt + 4 * size_t(polys);
        uint64_t sum = 0;
        std::vector<Figure> figures;
        for (uint32_t k = 0; k < polys; ++k) {
            const uint32_t n = r.u32(kCountsAt + 4 * k);
            sum += n;
            // The running sum is checked after each figure: counts of 3 and 4 against a total of 6
            // stop at the second.
            if (sum > total) stopPlayback("polygon counts exceed the point count");
            figures.push_back(readPoints(r, at, n, shortForm));
            at += size_t(n) * (shortForm ? 4 : 8);
        }
        // The two-point test runs only after every figure has been read, so counts that overrun
        // the record still stop playback.
        for (const Figure& f : figures)
            if (f.size() < 2) return std::nullopt;
        return figures;
    }

    static LogicalObject font(const MetafileRecord& r) {
        LogicalObject o;
        o.kind = LogicalObject::Kind::Font;
        LOGFONTW& f = o.font;
        // The LOGFONTW starts at 12, after the object index.
        constexpr size_t at = 12;
        f.lfHeight = r.i32(at), f.lfWidth = r.i32(at + 4), f.lfEscapement = r.i32(at + 8);
        f.lfOrientation = r.i32(at + 12), f.lfWeight = r.i32(at + 16);
        // These are the eight single-byte members, from lfItalic to lfPitchAndFamily.
        const auto flags = r.span(at + 20, 8);
        f.lfItalic = flags[0], f.lfUnderline = flags[1], f.lfStrikeOut = flags[2], f.lfCharSet = flags[3];
        f.lfOutPrecision = flags[4], f.lfClipPrecision = flags[5], f.lfQuality = flags[6];
        f.lfPitchAndFamily = flags[7];
        // At most 31 characters are copied, stopping at the first zero.
        for (size_t k = 0; k < 31; ++k) {
            const char16_t c = r.u16(at + 28 + 2 * k);
            if (c == 0) break;
            f.lfFaceName[k] = c;
        }
        return o;
    }

    // Every text record names the graphics mode it was made in after its bounds; in the
    // advanced mode its glyphs follow the world transform.
    static bool advancedText(const MetafileRecord& r) {
        constexpr uint32_t kAdvanced = 2;
        // Field 24 is the graphics mode, right after type, size and the 16-byte bounds.
        return r.u32(24) == kAdvanced;
    }

    // A text of the record at `at`: reference point, count, string offset, options,
    // rectangle (unless ETO_NO_RECT), spacing offset. Offsets count from the record's start.
    void textRecord(const MetafileRecord& r, size_t at, bool ansi) {
        const int32_t x = r.i32(at), y = r.i32(at + 4);
        const uint32_t n = r.u32(at + 8), offString = r.u32(at + 12), options = r.u32(at + 16);
        const bool noRect = options & kNoRect;
        // Without a rectangle its 16 bytes are absent, so the spacing offset moves from 36 to 20
        // past `at`.
        const size_t dxAt = at + (noRect ? 20 : 36);
        std::optional<std::array<double, 4>> rect;
        // The rectangle is kept only when it is opaqued or clips.
        if (!noRect && (options & (ETO_OPAQUE | ETO_CLIPPED)))
            rect = std::array<double, 4>{double(r.i32(at + 20)), double(r.i32(at + 24)), double(r.i32(at + 28)),
                                         double(r.i32(at + 32))};
        const uint32_t offDx = r.u32(dxAt);
        std::vector<double> dx;
        // With ETO_PDY each character has an x and a y advance, so 2n entries.
        const uint64_t entries = (options & ETO_PDY) ? 2 * uint64_t{n} : n;
        // A zero offset or an empty string means no advances.
        if (offDx != 0 && n > 0) {
            if (!r.holds(offDx, entries, 4)) stopPlayback("spacing exceeds its record");
            for (uint64_t k = 0; k < entries; ++k) dx.push_back(r.i32(offDx + 4 * size_t(k)));
        }
        // Only these option bits reach Playback.
        const UINT drawn = options & (ETO_OPAQUE | ETO_CLIPPED | ETO_PDY | ETO_GLYPH_INDEX);
        if (ansi) {
            p_.ansiText(x, y, drawn, rect, r.span(offString, n), dx, false, advancedText(r));
            return;
        }
        if (!r.holds(offString, n, 2)) stopPlayback("text exceeds its record");
        std::u16string s(n, u'\0');
        for (uint32_t k = 0; k < n; ++k) s[k] = r.u16(offString + 2 * size_t(k));
        p_.text(x, y, drawn, rect, s, dx, advancedText(r));
    }

    // EMR_SMALLTEXTOUT: x, y, count, options, graphics mode, x and y scale, the rectangle
    // unless ETO_NO_RECT, then the characters, a byte each with ETO_SMALL_CHARS.
    void smallText(const MetafileRecord& r) {
        const int32_t x = r.i32(8), y = r.i32(12);
        const uint32_t n = r.u32(16), options = r.u32(20);
        // The rectangle is at 36: x, y, count, options and mode fill bytes 8 to 27, and the two
        // scales fill 28 to 35.
        size_t at = 36;
        std::optional<std::array<double, 4>> rect;
        if (!(options & kNoRect)) {
            if (options & (ETO_OPAQUE | ETO_CLIPPED))
                rect = std::array<double, 4>{double(r.i32(at)), double(r.i32(at + 4)), double(r.i32(at + 8)),
                                             double(r.i32(at + 12))};
            // The rectangle's 16 bytes are skipped whether or not it was kept.
            at += 16;
        }
        const bool bytes = options & kSmallChars;
        if (!r.holds(at, n, bytes ? 1 : 2)) stopPlayback("text exceeds its record");
        // Single bytes are the first 256 characters, not a code page's.
        std::u16string s(n, u'\0');
        for (uint32_t k = 0; k < n; ++k) s[k] = bytes ? char16_t(r.span(at + k, 1)[0]) : r.u16(at + 2 * size_t(k));
        // This record has no spacing, and ETO_PDY is not passed on.
        p_.text(x, y, options & (ETO_OPAQUE | ETO_CLIPPED | ETO_GLYPH_INDEX), rect, s, {}, advancedText(r));
    }

    // Region data: a header and its rectangles, `bytes` long from `at`.
    static std::vector<RECT> regionRects(const MetafileRecord& r, size_t at, uint32_t bytes) {
        const auto data = r.span(at, bytes);
        // Data shorter than the header gives no rectangles.
        if (bytes < sizeof(RGNDATAHEADER)) return {};
        // nCount follows the header's dwSize and iType.
        const uint32_t count = r.u32(at + 8);
        // The rectangles must fit both the record and the region's own byte count.
        if (!r.holds(at + sizeof(RGNDATAHEADER), count, sizeof(RECT)) ||
            uint64_t{count} * sizeof(RECT) + sizeof(RGNDATAHEADER) > data.size())
            stopPlayback("region exceeds its record");
        std::vector<RECT> rects(count);
        for (uint32_t k = 0; k < count; ++k) {
            const size_t p = at + sizeof(RGNDATAHEADER) + sizeof(RECT) * k;
            rects[k] = {r.i32(p), r.i32(p + 4), r.i32(p + 8), r.i32(p + 12)};
        }
        return rects;
    }

    // EMR_FILLRGN (bounds, size, brush, data), EMR_FRAMERGN (bounds, size, brush, width,
    // height, data), EMR_INVERTRGN and EMR_PAINTRGN (bounds, size, data). The region is in
    // logical units, as the calls take it; only a clip region is in device units.
    void paintRegion(const MetafileRecord& r) {
        // The region's data size is at 24, after the bounds.
        const uint32_t bytes = r.u32(24);
        using How = Playback::RegionPaint;
        switch (r.type()) {
        case kFillRgn:
        case kFrameRgn: {
            const bool frame = r.type() == kFrameRgn;
            // A frame's data starts at 40, after the brush (28) and the frame's width and height
            // (32, 36); a fill's starts at 32.
            const std::vector<RECT> rects = regionRects(r, frame ? 40 : 32, bytes);
            const std::optional<LogicalObject> brush = p_.brushNamed(r.u32(28));
            // An index that names no brush paints nothing.
            if (!brush) return;
            p_.paintRegion({&rects, true}, frame ? How::Frame : How::Fill, &*brush,
                           frame ? SIZE{r.i32(32), r.i32(36)} : SIZE{});
            break;
        }
        default: {
            const std::vector<RECT> rects = regionRects(r, 28, bytes);
            p_.paintRegion({&rects, true}, r.type() == kInvertRgn ? How::Invert : How::Paint);
            break;
        }
        }
    }

    // EMR_GRADIENTFILL: bounds, vertex and mesh counts, mode, then the vertices (x, y and
    // four 16-bit channels) and the mesh's indices.
    void gradientFill(const MetafileRecord& r) {
        constexpr size_t kVerticesAt = 36;
        const uint32_t n = r.u32(24), meshes = r.u32(28), mode = r.u32(32);
        if (!r.holds(kVerticesAt, n, 16)) stopPlayback("gradient vertices exceed their record");
        std::vector<TRIVERTEX> vertices(n);
        for (uint32_t k = 0; k < n; ++k) {
            const size_t at = kVerticesAt + 16 * size_t(k);
            vertices[k] = {r.i32(at), r.i32(at + 4), r.u16(at + 8), r.u16(at + 10), r.u16(at + 12), r.u16(at + 14)};
        }
        // Triangle meshes take three 4-byte indices; every other mode is read as two.
        const size_t each = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
        const size_t meshAt = kVerticesAt + 16 * size_t(n);
        // Three vertices and one triangle put the mesh at 36 + 48 = 84, twelve bytes long.
        if (!r.holds(meshAt, meshes, 4 * each)) stopPlayback("gradient mesh exceeds its record");
        std::vector<ULONG> mesh(size_t(meshes) * each);
        for (size_t k = 0; k < mesh.size(); ++k) mesh[k] = r.u32(meshAt + 4 * k);
        p_.gradientFill(vertices, mesh, mode);
    }

    void selectClipRegion(const MetafileRecord& r) {
        // The data's size is at 8, the mode at 12 and the data itself from 16.
        const uint32_t bytes = r.u32(8), mode = r.u32(12);
        // Data shorter than a region header selects no region, with the record's mode.
        if (bytes < sizeof(RGNDATAHEADER)) {
            p_.selectClip(nullptr, int(mode));
            return;
        }
        const std::vector<RECT> rects = regionRects(r, 16, bytes);
        p_.selectClip(&rects, int(mode));
    }

    Playback& p_;
};

}  // namespace

bool playEmf(HDC dc, std::span<const uint8_t> emf, const PlayTarget& target, std::string* reason) {
    EmfHeader h;
    try {
        // A header that cannot be read becomes the reason, and the call returns false.
        h = readEmfHeader(emf);
    } catch (const std::exception& e) {
        if (reason) *reason = e.what();
        return false;
    }
    // The frame (0.01 mm) in the reference device's pixels maps onto the destination.
    const double pxPerMmX = double(h.devicePixels.cx) / h.deviceMillimetres.cx;
    const double pxPerMmY = double(h.devicePixels.cy) / h.deviceMillimetres.cy;
    const double fl = h.frame.left * pxPerMmX / 100, fr = h.frame.right * pxPerMmX / 100;
    const double ft = h.frame.top * pxPerMmY / 100, fb = h.frame.bottom * pxPerMmY / 100;
    // The frame's width and height are scaled onto the target's, and the offset maps the frame's
    // top-left corner onto (target.x, target.y).
    const double sx = target.width / (fr - fl), sy = target.height / (fb - ft);
    const Affine outer{sx, 0, 0, sy, target.x - fl * sx, target.y - ft * sy};
    // The header's handle count sizes the object table.
    Playback p(dc, outer, target.clip, size_t{h.handles});
    p.roundFontHeightsDown();
    Mapping& m = p.mapping();
    m.devicePixelsX = h.devicePixels.cx, m.devicePixelsY = h.devicePixels.cy;
    m.deviceMillimetresX = h.deviceMillimetres.cx, m.deviceMillimetresY = h.deviceMillimetres.cy;
    EmfPlayer player(p);
    // Playback stops at the smaller of the buffer's size and the header's byte count.
    const size_t end = std::min<size_t>(emf.size(), h.bytes);
    size_t at = 0;
    std::string skipped;
    try {
        for (uint32_t n = 0; at < end; ++n) {
            // Fewer than 8 bytes cannot hold a type and a size.
            if (end - at < 8) endPlayback("truncated record");
            // Type and size are little-endian 32-bit values.
            const uint32_t type = uint32_t(emf[at]) | (uint32_t(emf[at + 1]) << 8) |
                                  (uint32_t(emf[at + 2]) << 16) | (uint32_t(emf[at + 3]) << 24);
            const uint32_t size = uint32_t(emf[at + 4]) | (uint32_t(emf[at + 5]) << 8) |
                                  (uint32_t(emf[at + 6]) << 16) | (uint32_t(emf[at + 7]) << 24);
            // A size below 8, or one that is not a multiple of 4, ends playback.
            if (size < 8 || size % 4) endPlayback("record of size " + std::to_string(size));
            // Comparing against end - at cannot overflow, as at + size could.
            if (size > end - at) endPlayback("record runs past the end");
            // The record is counted before it is played.
            p.recordPlayed();
            const MetafileRecord record(emf.subspan(at, size), type);
            // A false result ends the loop, as EOF's play does.
            if (!playRecord(type, [&] { return player.play(record); }, skipped)) break;
            at += size;
        }
    } catch (const StopPlayback& stop) {
        if (reason) *reason = "EMF: " + stop.reason;
        return false;
    }
    // A non-empty skipped text makes the call return false, with that text as its reason.
    if (skipped.empty()) return true;
    if (reason) *reason = "EMF: " + skipped;
    return false;
}

}  // namespace picture::detail
