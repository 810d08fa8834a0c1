#pragma once
// The state both metafile players share while they play into a DC: the mapping from the
// metafile's logical coordinates to the destination's pixels, the drawing attributes and
// their saved copies, the object table, the path being built, and the drawing calls that
// turn logical shapes into the gdi layer's device figures.
//
// Every pixel playback draws gets its colour and alpha 0 (the gdi layer's alpha-byte
// rule for playback); pixels it does not draw keep their bytes.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gdi/clip.h"
#include "platform/gdi/device_drawing.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/geometric_pen.h"
#include "platform/picture/metafile/ansi_text.h"
#include "platform/picture/metafile/object_table.h"
#include "platform/picture/metafile/playback_budget.h"

namespace gdi {
class DibSurface;
}

namespace picture::detail {

// A record that fails its checks is skipped and playback goes on with the next, as the
// system's does; what ends the whole playback (the work budget, the length of a path, a
// broken record stream) ends it, and what was drawn stays.
struct StopPlayback {
    std::string reason;
    bool wholeFile = false;
};
[[noreturn]] inline void stopPlayback(std::string reason) { throw StopPlayback{std::move(reason)}; }
[[noreturn]] inline void endPlayback(std::string reason) { throw StopPlayback{std::move(reason), true}; }

namespace testing {
// Called before each record is played, with its type: tests make records throw through it.
inline void (*beforeEachRecord)(uint32_t type) = nullptr;
}  // namespace testing

// Plays one record by `play` (false at the end-of-file record). A record that fails its
// checks is skipped, and so is one that throws anything else (a size no container takes,
// memory that cannot be had): a fault in one record's drawing is that record's fault. The
// first reason is kept in `skipped`.
template <class Play>
bool playRecord(uint32_t type, Play play, std::string& skipped) {
    const auto skip = [&](const std::string& reason) {
        if (skipped.empty()) skipped = reason;
        return true;
    };
    try {
        if (testing::beforeEachRecord) testing::beforeEachRecord(type);
        return play();
    } catch (const StopPlayback& stop) {
        if (stop.wholeFile) throw;
        return skip(stop.reason);
    } catch (const std::bad_alloc&) {
        return skip("record " + std::to_string(type) + ": out of memory");
    } catch (const std::exception& e) {
        return skip("record " + std::to_string(type) + ": " + e.what());
    }
}

// Mapping modes
constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
              MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;

// x' = a x + c y + e, y' = b x + d y + f
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    gdi::PointD map(gdi::PointD p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // This transform followed by `next`.
    Affine then(const Affine& next) const;
    bool finite() const;
    // The transform that undoes this one; none when it is singular.
    std::optional<Affine> inverse() const;
};

struct Mapping {
    int mode = MM_TEXT;
    double windowOrgX = 0, windowOrgY = 0, windowExtX = 1, windowExtY = 1;
    double viewportOrgX = 0, viewportOrgY = 0, viewportExtX = 1, viewportExtY = 1;
    Affine world;  // logical to page (EMF)
    // The reference device (EMF): its size in pixels and millimetres, for the metric modes.
    double devicePixelsX = 96, devicePixelsY = 96, deviceMillimetresX = 25.4, deviceMillimetresY = 25.4;

    // The fixed modes (text and the metric ones) set both extents from the reference device
    // and keep the origins; the two scalable modes keep the extents they find.
    void setMode(int newMode);
    // Extents change only in the scalable modes, as the platform's calls do.
    void setExtent(bool window, double x, double y);
    void scaleExtent(bool window, double xNum, double xDenom, double yNum, double yDenom);
    Affine pageToDevice() const;
};

// A pattern brush's bitmap: a packed DIB (header, colour table, bits) as its record held
// it. A monochrome brush draws its 0 bits in the text colour and its 1 bits in the
// background colour of the moment it fills.
struct PatternBitmap {
    std::vector<uint8_t> dib;
    bool monochrome = false;
};

// Arc directions
constexpr int kCounterClockwise = 1, kClockwise = 2;

// A logical object of the table: what its creation record said, in logical units.
struct LogicalObject {
    enum class Kind { Empty, Pen, Brush, Font, Region, Other } kind = Kind::Empty;
    gdi::LOGPEN pen{};      // width in logical units; 0 draws one pixel; the style keeps
                            // a geometric pen's type, end cap and join bits
    bool cosmeticPen = false;
    bool extendedPen = false;       // from EMR_EXTCREATEPEN: its caps, joins and styles count
    std::vector<double> penDashes;  // a user style's on and off lengths, logical units
    gdi::LOGBRUSH brush{};
    std::shared_ptr<const PatternBitmap> pattern;  // for a pattern brush
    gdi::LOGFONTW font{};   // height in logical units
    std::shared_ptr<const std::vector<gdi::RECT>> region;  // a WMF region, logical units
    // A palette's entries, each its red, green, blue and flags bytes read as a COLORREF (the
    // flags in the high byte). Shared with every state that selects it, as a handle is: a
    // change to its entries shows wherever it is selected.
    std::shared_ptr<std::vector<gdi::COLORREF>> palette;
};

struct DcState {
    Mapping mapping;
    LogicalObject pen, brush, font;
    gdi::COLORREF textColor = 0, bkColor = 0xFFFFFF;
    int bkMode = gdi::OPAQUE, rop2 = gdi::R2_COPYPEN, polyFillMode = gdi::ALTERNATE;
    int stretchMode = gdi::BLACKONWHITE;
    // The selected palette, through which DIB_PAL_COLORS tables and palette-index COLORREFs
    // name their colours; none: the default palette.
    std::shared_ptr<std::vector<gdi::COLORREF>> palette;
    gdi::UINT textAlign = 0;
    gdi::PointD position{0, 0};  // logical
    gdi::detail::Clip clip;  // destination pixels, always active; shared with saved states
    // The meta region (EMF): what every later clip is confined to; none until set.
    std::shared_ptr<const gdi::detail::Bands> meta;
    int arcDirection = kCounterClockwise;
    double miterLimit = 10;
    gdi::POINT brushOrigin{0, 0};  // the destination's pixels
    // WMF text spacing: extra logical units after every character, and spread over the
    // break characters.
    double charExtra = 0, breakExtra = 0;
    int breakCount = 0;
};

class Playback {
public:
    // `outer` maps the metafile's device space to the destination's pixels; `bounds`
    // (destination pixels) is the base clip.
    Playback(gdi::HDC dc, const Affine& outer, const gdi::RECT& bounds, size_t objectSlots);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    DcState& state() { return state_; }
    // An EMF's font heights and widths come to the whole device pixels below them (14.8 make a
    // font of 14), as the reference's playback makes them; a WMF's to the nearest.
    void roundFontHeightsDown() { fontHeightsDown_ = true; }
    // Each record played adds to what playback may spend (playback_budget.h).
    void recordPlayed() { budget_.recordPlayed(); }
    const PlaybackBudget& budget() const { return budget_; }
    Mapping& mapping() { return state_.mapping; }
    gdi::HDC dc() const { return dc_; }

    // Logical to device.
    const Affine& transform();
    gdi::PointD toDevice(double x, double y) { return transform().map({x, y}); }
    void mappingChanged() { transformValid_ = false; }

    // ---- objects ---------------------------------------------------------------
    // Each creation is charged like a drawing call, with what it holds.
    size_t slots() const { return objects_.slots(); }
    // WMF: the lowest free slot; false when the table is full.
    bool addToFreeSlot(const LogicalObject& object);
    void put(size_t index, const LogicalObject& object);  // stops for an index out of range
    void select(size_t index);
    void selectStock(uint32_t which);
    void erase(size_t index);
    // The brush an EMF record names: an object of the table or, with the high bit, a stock
    // object; none for anything else.
    std::optional<LogicalObject> brushNamed(uint32_t index);
    // The region object in the slot (WMF), or none.
    const LogicalObject* object(size_t index) const { return objects_.find(index); }

    // ---- state -------------------------------------------------------------------------
    // Saves the state, unless that would make more than kMaxSavedStates saved states or
    // more than kMaxSavedBytes held by them: hostile files may save without end. Saved
    // states share their clip with the current state until it changes.
    static constexpr size_t kMaxSavedStates = 4096, kMaxSavedBytes = size_t{64} << 20;
    void save();
    size_t savedStates() const { return saved_.size(); }
    size_t savedBytes() const { return savedBytes_; }
    // Relative (negative: that many levels back) or absolute (positive) as the formats
    // define it; a level that does not exist is ignored.
    void restore(int32_t level);
    void intersectClip(double l, double t, double r, double b);
    void excludeClip(double l, double t, double r, double b);
    // The region of these device rectangles (in the metafile's device space, in any order)
    // combined with the clip by the mode, RGN_AND to RGN_COPY; no rectangles with
    // RGN_COPY resets the clip to the destination.
    void selectClip(const std::vector<gdi::RECT>* rects, int mode);
    // The clip moved by a logical offset.
    void offsetClip(double dx, double dy);
    // The clip within the meta region becomes the meta region, which every later clip
    // stays within, and the clip is reset.
    void setMetaRegion();
    // The path's area by the fill mode, combined with the clip; the path is used up.
    void selectClipPath(int mode);
    // A WMF region object (logical rectangles) as the clip; none resets it.
    void selectClipRegion(const LogicalObject* region);

    // ---- drawing (logical coordinates) ------------------------------------------------
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void polyline(const gdi::Figure& points, bool continueFromPosition);
    void polygons(const std::vector<gdi::Figure>& figures);
    void polylines(const std::vector<gdi::Figure>& figures);
    void polyBezier(const gdi::Figure& points, bool continueFromPosition);
    // Whether a box's right and bottom edges belong to the shape: EMR_RECTANGLE's do (the
    // format documents say so, and a compatible-mode recording takes one off the call's
    // box); the other records' boxes and every WMF box end before them.
    enum class BoxEdges { Exclusive, Inclusive };
    void rectangle(double l, double t, double r, double b, BoxEdges edges = BoxEdges::Exclusive);
    void roundRect(double l, double t, double r, double b, double w, double h);
    void ellipse(double l, double t, double r, double b);
    void arc(double l, double t, double r, double b, gdi::PointD start, gdi::PointD end, gdi::ArcKind kind);
    // A line from the current position to the arc's start, then the arc; the current
    // position moves to the arc's end.
    void arcTo(double l, double t, double r, double b, gdi::PointD start, gdi::PointD end);
    void setPixel(double x, double y, gdi::COLORREF color);
    // The selected brush over the pixels connected to the point, as far as the colour
    // bounds them (FLOODFILLBORDER) or as they have it (FLOODFILLSURFACE).
    void floodFill(double x, double y, gdi::COLORREF color, gdi::UINT mode);
    // The line from the current position to the circle's point at `start` degrees, then
    // `sweep` degrees of it (counter-clockwise for positive sweeps, whatever the arc
    // direction); the position moves to the arc's end.
    void angleArc(double x, double y, double radius, double start, double sweep);
    // Lines and Bezier curves by the points' kinds (PT_MOVETO, PT_LINETO, PT_BEZIERTO,
    // each possibly with PT_CLOSEFIGURE), from the current position.
    void polyDraw(const gdi::Figure& points, std::span<const uint8_t> kinds);

    // Regions: rectangles in logical units, or in the metafile's device units (an EMF clip region).
    enum class RegionPaint { Fill, Frame, Paint, Invert };
    struct RegionRects {
        const std::vector<gdi::RECT>* rects;
        bool logical;
    };
    // Fill and Frame use the brush (frames `frame` logical units wide and high); Paint the
    // selected brush; Invert inverts the colours.
    void paintRegion(const RegionRects& region, RegionPaint how, const LogicalObject* brush = nullptr,
                     gdi::SIZE frame = {});
    void setBrushOrigin(int32_t x, int32_t y) { state_.brushOrigin = {x, y}; }
    // Text at a logical point; dx in logical units (pairs with ETO_PDY). With
    // ETO_GLYPH_INDEX the string holds the font's glyph indices. In the advanced graphics
    // mode (EMF records name theirs) the glyphs turn and shear with the world transform.
    void text(double x, double y, gdi::UINT options, const std::optional<std::array<double, 4>>& rect,
              const std::u16string& s, std::vector<double> dx, bool advanced = false);
    // Text kept as bytes, in the code page of the selected font's character set; one
    // advance per byte (two with ETO_PDY), as the records hold them.
    void ansiText(double x, double y, gdi::UINT options, const std::optional<std::array<double, 4>>& rect,
                  std::span<const uint8_t> bytes, const std::vector<double>& byteDx, bool stopAtNul,
                  bool advanced = false);
    // A bitmap record's fields by name (blit_records.h reads them), in the record's units:
    // logical coordinates for the destination, the bitmap's pixels for the source. Its
    // DIBs are the record's bytes, checked here before anything is allocated.
    struct RecordDib {
        std::span<const uint8_t> info, bits;
        gdi::UINT usage = gdi::DIB_RGB_COLORS;
    };
    struct BitmapBlit {
        double x = 0, y = 0, cx = 0, cy = 0;
        std::array<gdi::PointD, 3> corners{};  // a parallelogram: upper left, upper right, lower left
        gdi::DWORD operation = gdi::SRCCOPY;   // raster operation(s), blend function or transparent colour
        int32_t xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;
        RecordDib source;  // empty: a pattern blit
        int32_t xMask = 0, yMask = 0;
        RecordDib mask;    // empty: no mask
        uint32_t startScan = 0, scans = 0;
    };
    enum class BlitKind {
        Stretch,        // BitBlt, StretchBlt, StretchDIBits: the source into the rectangle
        ToDevice,       // SetDIBitsToDevice: a band of scans at one device pixel a pixel
        Alpha,          // AlphaBlend: operation is the blend function
        Transparent,    // TransparentBlt: operation is the transparent colour
        Mask,           // MaskBlt: operation holds two raster operations
        Parallelogram,  // PlgBlt onto the corners
    };
    void bitmapBlit(BlitKind kind, const BitmapBlit& blit);
    void patBlt(double x, double y, double cx, double cy, gdi::DWORD rop);
    // Vertices in logical units; the mesh's indices in twos (rectangles) or threes
    // (triangles); a bad index draws nothing, as the system refuses the call.
    void gradientFill(const std::vector<gdi::TRIVERTEX>& vertices, std::span<const gdi::ULONG> mesh, gdi::ULONG mode);
    // A brush of a record's bitmap; a null brush for a bitmap gdi does not draw. A
    // monochrome brush takes the DC's colours; a table of palette indices (DIB_PAL_COLORS)
    // takes the selected palette's.
    LogicalObject patternBrush(std::span<const uint8_t> info, std::span<const uint8_t> bits, gdi::UINT usage,
                               bool monochrome);
    // A palette of `count` entries of red, green, blue and flags bytes, and its selection
    // (none: the default palette).
    static LogicalObject paletteObject(std::span<const uint8_t> entries, uint32_t count);
    void selectPalette(const LogicalObject* palette);
    // The palette an EMF record names by its slot; the selected one, which WMF records
    // change. None for a slot without a palette, and for the default palette, which no
    // record changes.
    std::vector<gdi::COLORREF>* paletteIn(size_t slot) const;
    std::vector<gdi::COLORREF>* selectedOwnPalette() const { return state_.palette.get(); }
    // `count` entries of red, green, blue and flags bytes from `start` on, as many as the
    // palette and `entries` hold. Animating changes only the entries made PC_RESERVED.
    void setPaletteEntries(std::vector<gdi::COLORREF>* palette, uint32_t start, uint32_t count,
                           std::span<const uint8_t> entries, bool animate);
    // Entries added are black. A count beyond what a LOGPALETTE holds is refused.
    void resizePalette(std::vector<gdi::COLORREF>* palette, uint32_t count);
    // The colour a COLORREF draws in now. With bit 24 set (PALETTEINDEX; also the other
    // flag bytes that have it) its low 16 bits index the selected palette, an index beyond it
    // taking entry 0; otherwise its low 24 bits are the colour, PALETTERGB's too, since on a
    // device of true colours a colour's nearest match is itself.
    gdi::COLORREF deviceColor(gdi::COLORREF c) const;

    // ---- paths (EMF) --------------------------------------------------------------------
    void beginPath();
    void endPath() { inPath_ = false; }
    void closeFigure();
    void abortPath();
    void fillPath(bool fill, bool stroked);
    // Curves in the path are flat already: each is kept as the segments it was drawn as.
    void flattenPath() {}
    // The path becomes the outline of its stroke with the selected pen.
    void widenPath();

private:
    bool fontHeightsDown_ = false;
    struct PathFigure {
        gdi::Figure points;  // device
        bool closed = false;
    };
    void draw(std::vector<gdi::Figure> deviceFigures, bool closed, bool filled);
    // Figures to fill, their vertices on whole pixels.
    static std::vector<gdi::Figure> onPixels(std::vector<gdi::Figure> figures);
    // The figures stroked with the selected pen, extended or not.
    void stroke(const std::vector<gdi::Figure>& figures, bool closed);
    // Takes the units from the budget, or ends playback.
    void spend(double units);
    void combineClip(const gdi::detail::Bands& operand, gdi::detail::Bands::Op op);
    // The clip within the meta region: what drawing is confined to.
    const std::shared_ptr<const gdi::detail::Bands>& drawnClip();
    void clipChanged() { clipApplied_ = drawnClipValid_ = false; }
    // The region's device pixels within the destination.
    gdi::detail::Bands regionBands(const RegionRects& region);
    // Runs `draw` with the clip narrowed to `area`.
    void drawWithin(const gdi::detail::Bands& area, const std::function<void()>& draw);
    // Takes the path's figures and ends the path.
    std::vector<gdi::Figure> takePath();
    void spendOnFigures(const std::vector<gdi::Figure>& figures, bool closed, bool filled, bool stroked);
    // The clip's work for drawing over the device box: spans of its rows.
    double clippedWork(const gdi::RECT& box);
    // Draws an open device figure that begins at the current position, or in a path
    // continues the open figure there.
    void drawFromPosition(gdi::Figure device);
    // Charges `count` more device points of the path and ends playback when the path
    // grows past its limit.
    void addPathPoints(size_t count);
    void clearPath();
    gdi::Figure arcFigure(double l, double t, double r, double b, gdi::PointD start, gdi::PointD end,
                          gdi::ArcKind kind);
    // Where a curve's vertices can show, in device pixels: the target grown by the pen's
    // reach (in a path, the widest pen's, as the path may be stroked later); and the box of
    // that window taken back to logical units, none when the mapping has no inverse.
    gdi::CurveWindow curveWindow();
    std::optional<gdi::CurveWindow> logicalCurveWindow();
    // Selects the device objects for a drawing call; the font's height and width scale by
    // `font` (logical to device along y and x) or, without it, by the transform's.
    struct FontScale {
        double x, y;
    };
    void apply(std::optional<FontScale> font = std::nullopt);
    // Patterns are anchored to the destination's own pixels, as the brush origin is given in
    // device units: neither the frame's place nor its scale moves them.
    gdi::POINT brushOrigin() const { return state_.brushOrigin; }
    void applyClip();
    void release();
    double lengthScale();
    // The selected pen as an extended pen in device units; none for a pen of CreatePen
    // (drawn by the DC's own pen) or a null pen.
    std::optional<gdi::GeometricPen> extendedPen();
    // Whether the selected pen draws lines one pixel wide.
    bool strokesOnePixel();
    // Whether a fill stops short of the selected pen's pixels: a pen wider than a pixel in
    // a draw mode that reads the destination (playback_pen_band.cpp).
    bool penBandHidesFill();
    // The pixels a stroke of the figures with the selected pen takes, within the target.
    gdi::detail::Bands penBand(const std::vector<gdi::Figure>& figures, bool closed);
    // The pixels of an 8-bpp scratch surface that are not 0, moved by its place on the device.
    static gdi::detail::Bands markedPixels(const gdi::DibSurface& scratch, gdi::LONG left, gdi::LONG top);
    // Fills `area` except where the stroke of `figures` will lie.
    void fillOutsidePenBand(const std::vector<gdi::Figure>& area, int fillMode,
                            const std::vector<gdi::Figure>& figures, bool closed);
    // The one-pixel edge of the figures' union, in the pen's colour.
    void strokeEdgeOf(const std::vector<gdi::Figure>& figures);
    // The fill mode of the path: a widened path's outlines overlap and fill by winding.
    int pathFillMode() const;
    // The selected pen's width in device pixels, as drawn.
    int penWidth();
    std::optional<std::array<double, 4>> axisAlignedBox(double l, double t, double r, double b,
                                                        BoxEdges edges = BoxEdges::Exclusive);
    // A plain blit copies its source or a solid brush: the cheap kind (playback_budget.h).
    void blit(const gdi::RECT& bounds, const std::function<void()>& draw, bool clearAlpha = true, bool plain = false);
    // Whether the selected brush fills with one colour, and a fill with it copies that.
    bool solidBrush() const;
    bool plainFill() const { return solidBrush() && state_.rop2 == gdi::R2_COPYPEN; }
    // A record's bitmap header, checked and charged; none for a kind gdi does not draw.
    std::optional<gdi::BITMAPINFO> recordBitmapInfo(std::span<const uint8_t> info, std::span<const uint8_t> bits,
                                                    gdi::UINT usage);
    // The selected palette's colours.
    std::span<const gdi::COLORREF> selectedPalette() const;
    // The bitmap records by kind (playback_bitmaps.cpp).
    void stretchDib(const BitmapBlit& b);
    void setDibToDevice(const BitmapBlit& b);
    void sourceBlit(BlitKind kind, const BitmapBlit& b);
    void maskedBlit(BlitKind kind, const BitmapBlit& b);
    // A record's DIB checked and made ready for gdi: run-length codes decoded and rows of
    // odd bit fields made plain into `storage`, which `bits` then views; none for a kind
    // gdi does not draw. Codes that skip pixels leave a 1-bpp mask of those they describe.
    struct ReadyDib {
        gdi::BITMAPINFO info;
        std::span<const uint8_t> bits;
        bool runLength = false;
        std::vector<uint8_t> described;  // empty: every pixel
    };
    std::optional<ReadyDib> readyDib(const RecordDib& source, std::vector<uint8_t>& storage);
    // Runs `draw`, a blit of the DIB from the source rectangle onto the device one, only
    // where the DIB describes pixels: the system leaves those that run-length codes skip
    // as they were.
    void blitDescribed(const ReadyDib& dib, const gdi::RECT& corners, const BitmapBlit& b, bool plain,
                       const std::function<void()>& draw);

    gdi::HDC dc_;
    Affine outer_;
    gdi::RECT bounds_;
    gdi::RECT visible_;  // the pixels playback can change: bounds_ within the surface
    PlaybackBudget budget_;
    DcState state_;
    struct Saved {
        DcState state;
        size_t bytes;  // what saving it added
    };
    std::vector<Saved> saved_;
    size_t savedBytes_ = 0;
    ObjectTable<LogicalObject> objects_;
    Affine transform_;
    bool transformValid_ = false;
    bool clipApplied_ = false;
    std::shared_ptr<const gdi::detail::Bands> drawnClip_;
    bool drawnClipValid_ = false;
    // The device objects made for the current drawing call and what they replaced.
    gdi::HGDIOBJ pen_ = 0, brush_ = 0, font_ = 0, oldPen_ = 0, oldBrush_ = 0, oldFont_ = 0;
    // The device brush of the pattern last drawn with, kept while the pattern is: making
    // one copies the pattern's bitmap.
    std::shared_ptr<const PatternBitmap> patternMade_;
    gdi::HBRUSH patternBrush_ = 0;
    bool inPath_ = false;
    std::vector<PathFigure> path_;
    bool pathWidened_ = false;
    AnsiText ansi_;
    size_t pathPoints_ = 0;
    bool strokesClearedAlpha_ = false, textSmoothedByFace_ = false;
    // The fonts text has been drawn in (each a LOGFONTW's bytes and its scale), so that
    // each new one is charged for making it ready.
    std::set<std::string> fontsDrawn_;
};

}  // namespace picture::detail
