#pragma once
// The work one playback may do. A metafile's records ask for work in proportion to what
// they draw, and a small file can ask for a great deal: a 24-byte rectangle fills the
// whole target, one short curve record makes a thousand vertices, one line with a wide
// pen sweeps a band across the target. Playback charges each drawing call, before it
// draws, the work it will do, in units of a nanosecond of one core (each charge measured
// in Release by bench/metafile/bench_budget_charges, which prints what a unit of each
// costs):
//
//   every call                 1,024 (the device objects it is drawn with)
//   each vertex it makes       48
//   fills                      2,048; per pixel of the figures' box within the target
//                              1/4 with a solid brush copied, 6 with a hatch or pattern
//                              or another draw mode; 16 per row each edge crosses there
//   one-pixel pens             5 per pixel along each segment within the target
//   wider pens                 40 per pixel along each segment within the target, 4 x the
//                              width (at most the target's extent) per such pixel, 8 per
//                              row a segment's brush reaches, and 8 per pixel the call
//                              paints: the segments' bands and a width-square for each
//                              end and join, at most the figure's box grown by the pen's
//                              reach within the target; extended pens 8 per pixel their
//                              outline can touch
//   text                       3,584, 256 per character, 2 per pixel of its box and
//                              2 per pixel of each glyph's square within the target; text
//                              without characters only its opaque rectangle's pixels
//   blits                      1,024 and per destination pixel within the target 1 for a
//                              copy of the source or of a solid brush and for gradients, 5
//                              for a hatch or pattern, a blend or another raster
//                              operation; 1 per pixel of a run-length coded source
//   clip changes               256, and 1 per span (one band's x-run) of the clip
//                              before and after, and of the region it meets; 320 per
//                              rectangle of a region a record lists
//   object creations           128 and 1 per byte the object keeps (a pattern's bitmap,
//                              a region's rectangles)
//
// and may spend 800 per pixel of the target (the part of the destination on the surface,
// counted as at least 256 x 256) plus 1,024 per record played. A call that would spend
// more than is left ends playback; what was drawn stays (so does a path that grows past
// 4,194,304 vertices). So a file of 1 MB (at most 175,000 records) plays into 1000 x 1000
// pixels within about a second of one core whatever it asks (bench/metafile), and a file
// that draws what programs draw never meets the bound.

#include <cstdint>
#include <vector>

#include "platform/gdi/device_drawing.h"
#include "platform/gdi/gdi.h"

namespace picture::detail {

class PlaybackBudget {
public:
    explicit PlaybackBudget(const gdi::RECT& target);

    void recordPlayed() { left_ += kPerRecord; }
    // Takes the units; false, taking nothing, when fewer are left.
    bool take(double units);
    // The units taken so far, for the benchmark that measures what a unit costs.
    int64_t taken() const { return taken_; }

    // The costs of the drawing calls, in device pixels. A pen width of 0 strokes nothing.
    // A plain fill copies a solid brush; a plain blit copies its source or a solid brush.
    double figures(const std::vector<gdi::Figure>& figures, bool closed, bool filled, int penWidth,
                   bool plainFill = true) const;
    // Without characters only the call; its opaque rectangle is charged by blitPixels.
    double text(double boxWidth, double boxHeight, size_t characters, double glyphSide) const;
    double blit(const gdi::RECT& destination, bool plain = true) const;
    // The pixels alone, without the call.
    double blitPixels(const gdi::RECT& destination, bool plain = true) const;
    // A bitmap of so many pixels decoded from run-length codes.
    double bitmap(double pixels) const { return pixels; }
    // An extended pen's stroke, by the pixels it can touch (gdi::GeometricStrokePixels).
    double stroke(double pixels) const;
    double vertices(size_t count) const { return kPerVertex * double(count); }
    double clip(size_t spans) const { return kPerClip + double(spans); }
    // A region's rectangles, sorted into bands.
    double region(size_t rectangles) const { return kPerRegionRect * double(rectangles); }
    // An object's creation, with the bytes it keeps.
    double creation(double bytes) const { return kPerCreation + bytes; }

    static constexpr int64_t kPerRecord = 1024, kPerCall = 1024, kPerVertex = 48;
    static constexpr double kPerClip = 256, kPerRegionRect = 320, kPerCreation = 128;

private:
    double area(double left, double top, double right, double bottom) const;

    gdi::RECT target_;
    int64_t left_;
    int64_t taken_ = 0;
};

}  // namespace picture::detail
