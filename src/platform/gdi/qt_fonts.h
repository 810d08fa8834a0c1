#pragma once
// Fonts through Qt: a LOGFONT resolved to a QFont of the platform's faces, and the
// application object Qt's font system needs.

#include <QFont>
#include <QTextLayout>
#include <memory>

#include "platform/gdi/gdi.h"

namespace gdi::detail {

// Qt's fonts need a GUI application. A process without any application object (a
// command-line tool, a test) gets one on the offscreen platform at the first use; a
// process with a non-GUI application cannot draw text, and this answers false.
bool fontSystemReady();

// The font at its pixel size: the face mapped as gdi.h says, the LOGFONT's height (em or
// cell), width, weight, italic, underline and strike-out. Sizes are capped at 4096 pixels.
QFont qtFont(const LOGFONTW& log);

// A line of text shaped once: its advance and, where Qt's layout draws exactly the pixels
// that QPainter::drawText draws (no control characters or line separators, a font without
// lines under or through it), the layout to draw it from; otherwise no layout.
struct ShapedText {
    double advance = 0;
    std::shared_ptr<const QTextLayout> layout;  // one line, its baseline at the line's ascent
};

// `text` shaped in `font`, which qtFont(log) made. The last few lines are remembered, since a
// text is often measured first and then drawn: shaping is most of what measuring costs.
ShapedText shapedText(const LOGFONTW& log, const QFont& font, const QString& text);

}  // namespace gdi::detail
