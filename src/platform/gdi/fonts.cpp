// Fonts: creation from a LOGFONT, the DC's text alignment, metrics and extents.

#include <QFontMetricsF>
#include <QString>
#include <cmath>
#include <vector>

#include "platform/gdi/device_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/qt_fonts.h"

namespace gdi {

using namespace detail;

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) return 0;
    auto f = std::make_unique<Font>();
    f->log = *font;
    // The last face-name unit is forced to 0, so a name that fills all 32 units still ends inside
    // the array and loses its final character.
    f->log.lfFaceName[31] = 0;
    return registry().add(std::move(f), OBJ_FONT);
}

// The value is stored unchecked. A stale handle returns 0xFFFFFFFF and changes nothing.
UINT SetTextAlign(HDC dc, UINT align) {
    Dc* d = registry().get<Dc>(dc);
    if (!d) return 0xFFFFFFFF;  // GDI_ERROR
    const UINT previous = d->textAlign;
    d->textAlign = align;
    return previous;
}

UINT GetTextAlign(HDC dc) {
    const Dc* d = registry().get<Dc>(dc);
    return d ? d->textAlign : 0xFFFFFFFF;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    const Dc* d = registry().get<Dc>(dc);
    if (!d || !metrics || !fontSystemReady()) return FALSE;
    const LOGFONTW& log = dcFont(*d);
    const QFont font = qtFont(log, d->smoothingByFace);
    const QFontMetricsF fm(font);
    const CellMetrics cell = cellMetrics(font);
    // Value-initialised, so fields never set below, such as tmOverhang, are reported as 0.
    TEXTMETRICW tm{};
    tm.tmAscent = cell.ascent;
    tm.tmDescent = cell.descent;
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // Internal leading is the cell height above the em size, clamped at 0. For example, ascent 15
    // and descent 4 give height 19, and pixel size 16 then gives internal leading 3.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - font.pixelSize());
    tm.tmExternalLeading = LONG(std::lround(std::max(0.0, fm.leading())));
    tm.tmAveCharWidth = LONG(std::lround(fm.averageCharWidth()));
    tm.tmMaxCharWidth = LONG(std::lround(fm.maxWidth()));
    // A weight of 0 or below is reported as FW_NORMAL, matching the LOGFONT rule that 0 means 400.
    tm.tmWeight = log.lfWeight > 0 ? log.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = kScreenDpi;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = log.lfItalic;
    tm.tmUnderlined = log.lfUnderline;
    tm.tmStruckOut = log.lfStrikeOut;
    tm.tmPitchAndFamily = log.lfPitchAndFamily;
    tm.tmCharSet = log.lfCharSet;
    *metrics = tm;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size) {
    const Dc* d = registry().get<Dc>(dc);
    // A count of 0 is accepted even with a null text.
    if (!d || !size || count < 0 || (count > 0 && !text) || !fontSystemReady()) return FALSE;
    const LOGFONTW& log = dcFont(*d);
    const QFont font = qtFont(log, d->smoothingByFace);
    const CellMetrics cell = cellMetrics(font);
    const QString s = QString::fromUtf16(text, count);
    size->cx = LONG(std::lround(shapedText(log, font, s).advance));
    // The height comes from the same cell metrics as tmHeight, so extents and metrics agree.
    size->cy = cell.ascent + cell.descent;
    return TRUE;
}

std::vector<double> CharacterAdvances(HDC dc, const char16_t* text, int count) {
    const Dc* d = registry().get<Dc>(dc);
    std::vector<double> out;
    // Any failure or a count of 0 or below gives an empty vector.
    if (!d || count <= 0 || !text || !fontSystemReady()) return out;
    const LOGFONTW& log = dcFont(*d);
    const QFont font = qtFont(log, d->smoothingByFace);
    const ShapedText set = shapedText(log, font, QString::fromUtf16(text, count));
    // Shaped advances are used only when there is exactly one per UTF-16 unit. Otherwise each unit
    // is measured alone with Qt's metrics, without shaping, so each surrogate half is measured
    // separately.
    if (set.advances.size() == size_t(count)) return {set.advances.begin(), set.advances.end()};
    const QFontMetricsF fm(font);
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) out.push_back(fm.horizontalAdvance(QChar(text[i])));
    return out;
}

}  // namespace gdi
