#pragma once
// Fonts through Qt: a LOGFONT resolved to a QFont of the platform's faces, and the
// application object Qt's font system needs.
//
// Threads: the first call of fontSystemReady belongs to the main thread, since it may make
// the application object; after that any thread may call these at once. The fonts and cells
// made lately are kept for all threads under a guard held only to look up or store them;
// the lines shaped lately are each thread's own.

#include <QFont>
#include <QTextLayout>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi::detail {

// Qt's fonts need a GUI application. A process without any application object (a
// command-line tool, a test) gets one on the offscreen platform at the first use; a
// process with a non-GUI application cannot draw text, and this answers false.
bool fontSystemReady();

// The font at its pixel size: the face mapped as gdi.h says, the LOGFONT's height (em or
// cell), width, weight, italic, underline and strike-out; smoothed in greys, or with
// `smoothingByFace` as the system's standard font smoothing smooths it (where the face's
// gasp table says, by the LOGFONT's quality). Sizes are capped at 4096 pixels.
QFont qtFont(const LOGFONTW& log, bool smoothingByFace = false);

// A line of text shaped once: its advance and how it is set. The system sets text that the
// font draws alone (every character in it, none of a script whose letters join or stack)
// glyph by glyph at whole pixels: each character advances by its glyph's advance as the
// hints fit it at the size (whole pixels), with no kerning and no ligatures; `advances`
// then holds those. Other text Qt shapes:
// where its layout draws exactly the pixels that QPainter::drawText draws (no control
// characters or line separators, a font without lines under or through it), `layout` is
// the layout to draw it from; otherwise neither is set.
struct ShapedText {
    double advance = 0;
    std::shared_ptr<const QTextLayout> layout;  // one line, its baseline at the line's ascent
    std::vector<int> advances;                  // one per character: the text is set by them
};

// The cell of a font as the system measures it: its ascent and descent from the OS/2
// table's usWinAscent and usWinDescent (whether or not the font asks for its typographic
// metrics), each rounded to whole pixels, so that a baseline a whole number of pixels
// from the cell's top stands on a pixel boundary.
struct CellMetrics {
    int ascent = 0, descent = 0;
};
CellMetrics cellMetrics(const QFont& font);

// `text` shaped in `font`, which qtFont(log) made. The last few lines are remembered, since a
// text is often measured first and then drawn: shaping is most of what measuring costs. The
// layout holds font engines of the calling thread, so it is drawn on that thread only.
ShapedText shapedText(const LOGFONTW& log, const QFont& font, const QString& text);

}  // namespace gdi::detail
