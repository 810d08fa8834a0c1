#pragma once
// The work one playback may do. A metafile's records ask for work in proportion to what
// they draw, and a small file can ask for a great deal: a 24-byte rectangle fills the
// whole target, one short curve record makes a thousand vertices, one line with a wide
// pen sweeps a band across the target. Playback charges each drawing call, before it
// draws, the work it will do, in units of a nanosecond of one core, by the charges of
// budget_charges.h, and may spend a fixed number of units per pixel of the target plus
// some per record played. A call that would spend more than is left ends playback; what
// was drawn stays (so does a path that grows past 4,194,304 vertices). So a file of 1 MB
// (at most 175,000 records) plays into 1000 x 1000 pixels within half a second of one
// core whatever it asks (bench/metafile), and a file that draws what programs draw never
// meets the bound.

#include <cstdint>
#include <vector>

#include "platform/gdi/bands.h"
#include "platform/gdi/device_drawing.h"
#include "platform/gdi/gdi.h"
#include "platform/picture/metafile/budget_charges.h"

namespace picture::detail {

class PlaybackBudget {
public:
    explicit PlaybackBudget(const gdi::RECT& target);

    void recordPlayed() { left_ += charges::kPerRecord; }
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
    // A stretch in HALFTONE onto the destination, beyond what blit charges.
    double halftoned(const gdi::RECT& destination) const;
    // Drawing over `box` within a clip of these bands: each row's spans there.
    double clipped(const gdi::detail::Bands& clip, const gdi::RECT& box) const;
    // A font not drawn before in this playback, drawing so many glyphs of this side.
    double newFont(size_t glyphs, double glyphSide) const;
    // A bitmap of so many pixels decoded from run-length codes.
    double bitmap(double pixels) const { return charges::kPerDecodedPixel * pixels; }
    // An extended pen's stroke, by the pixels it can touch (gdi::GeometricStrokePixels).
    double stroke(double pixels) const;
    double vertices(size_t count) const { return charges::kPerVertex * double(count); }
    double clip(size_t spans) const { return charges::kPerClip + charges::kPerClipSpan * double(spans); }
    // A region's rectangles, sorted into bands.
    double region(size_t rectangles) const { return charges::kPerRegionRect * double(rectangles); }
    // An object's creation, with the bytes it keeps.
    double creation(double bytes) const { return charges::kPerCreation + charges::kPerKeptByte * bytes; }

private:
    double area(double left, double top, double right, double bottom) const;

    gdi::RECT target_;
    int64_t left_;
    int64_t taken_ = 0;
};

}  // namespace picture::detail
