#include "platform/gdi/qt_fonts.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace gdi::detail {

namespace {

constexpr double kMaxPixelSize = 4096;
constexpr int kDefaultPixelSize = 16;

// Pitch-and-family high nibble: FF_ROMAN 1, FF_SWISS 2, FF_MODERN 3.
constexpr int kFamilyRoman = 0x10, kFamilyModern = 0x30;

// The faces drawn in place of those the platform lacks, by the face's name in lower case. A
// metric twin has the widths of the face it stands in for, so that lines break and end where
// the system's do; the others are the installed face nearest in widths and style.
struct StandIn {
    const char16_t* face;
    const char* family;
};
constexpr StandIn kStandIns[] = {
    // Metric twins.
    {u"arial", "Liberation Sans"},
    {u"helvetica", "Liberation Sans"},
    {u"arial narrow", "Liberation Sans Narrow"},
    {u"times new roman", "Liberation Serif"},
    {u"times", "Liberation Serif"},
    {u"courier new", "Liberation Mono"},
    {u"courier", "Liberation Mono"},
    {u"calibri", "Carlito"},
    {u"cambria", "Caladea"},
    {u"century gothic", "URW Gothic"},  // drawn to ITC Avant Garde's widths, as URW Gothic is
    {u"book antiqua", "P052"},          // drawn to Palatino's widths, as P052 is
    {u"palatino linotype", "P052"},
    {u"lucida console", "DejaVu Sans Mono"},  // monospaced at 0.6 em, as DejaVu Sans Mono is
    // Nearest in widths and style.
    {u"bookman old style", "URW Bookman"},
    {u"ms sans serif", "Liberation Sans"},
    {u"microsoft sans serif", "Liberation Sans"},
    // The system's dialog faces, by its font substitutes: MS Shell Dlg is Microsoft Sans
    // Serif, MS Shell Dlg 2 Tahoma.
    {u"ms shell dlg", "Liberation Sans"},
    {u"ms shell dlg 2", "DejaVu Sans Condensed"},
    {u"arial unicode ms", "Liberation Sans"},
    {u"segoe ui", "Liberation Sans"},  // a few per cent narrower than Arial
    {u"trebuchet ms", "Liberation Sans"},
    {u"ms serif", "Liberation Serif"},
    {u"garamond", "Liberation Serif"},
    {u"tahoma", "DejaVu Sans Condensed"},  // Verdana's shapes, set tighter
    {u"verdana", "DejaVu Sans"},           // drawn to the same wide design as DejaVu's Vera
    {u"lucida sans unicode", "DejaVu Sans"},
    {u"comic sans ms", "DejaVu Sans"},
    {u"georgia", "DejaVu Serif"},
    {u"consolas", "DejaVu Sans Mono"},
    {u"candara", "Carlito"},   // Calibri's companions of the same widths
    {u"corbel", "Carlito"},
    {u"constantia", "Caladea"},
    // East Asian faces: those whose Latin letters are half an em each, and the others.
    {u"ms gothic", "WenQuanYi Micro Hei Mono"},
    {u"ms mincho", "WenQuanYi Micro Hei Mono"},
    {u"simsun", "WenQuanYi Micro Hei Mono"},
    {u"nsimsun", "WenQuanYi Micro Hei Mono"},
    {u"mingliu", "WenQuanYi Micro Hei Mono"},
    {u"gulimche", "WenQuanYi Micro Hei Mono"},
    {u"batangche", "WenQuanYi Micro Hei Mono"},
    {u"ms pgothic", "WenQuanYi Micro Hei"},
    {u"ms pmincho", "WenQuanYi Micro Hei"},
    {u"ms ui gothic", "WenQuanYi Micro Hei"},
    {u"meiryo", "WenQuanYi Micro Hei"},
    {u"yu gothic", "WenQuanYi Micro Hei"},
    {u"microsoft yahei", "WenQuanYi Micro Hei"},
    {u"pmingliu", "WenQuanYi Micro Hei"},
    {u"microsoft jhenghei", "WenQuanYi Micro Hei"},
    {u"gulim", "WenQuanYi Micro Hei"},
    {u"batang", "WenQuanYi Micro Hei"},
    {u"dotum", "WenQuanYi Micro Hei"},
    {u"malgun gothic", "WenQuanYi Micro Hei"},
    // Pictures, which text in these faces reaches us as by their Unicode names.
    {u"symbol", "DejaVu Sans"},
    {u"wingdings", "Symbola"},
    {u"webdings", "Symbola"},
    {u"marlett", "Symbola"},
};

QString mappedFamily(const LOGFONTW& log) {
    size_t length = 0;
    while (length < 32 && log.lfFaceName[length]) ++length;
    const QString face = QString::fromUtf16(log.lfFaceName, qsizetype(length)).trimmed();
    const auto standIn = [](QStringView key) -> const char* {
        for (const StandIn& s : kStandIns)
            if (key == QStringView(s.face)) return s.family;
        return nullptr;
    };
    QString key = face.toLower();
    if (const char* family = standIn(key)) return QString::fromLatin1(family);
    // A face of one weight of a family ("Calibri Light", "Segoe UI Semibold") stands in as
    // its family; the LOGFONT's own weight says how heavy.
    for (const QStringView weight : {u" light", u" semilight", u" semibold", u" bold", u" black"})
        if (key.endsWith(weight)) {
            key.chop(weight.size());
            if (const char* family = standIn(key)) return QString::fromLatin1(family);
        }
    // A face the platform lacks is drawn in the default face of the pitch and family asked
    // for, as the system's font mapper does, not in whatever fontconfig would put instead.
    if (!face.isEmpty() && QFontDatabase::hasFamily(face)) return face;
    switch (log.lfPitchAndFamily & 0xF0) {
    case kFamilyRoman: return QStringLiteral("Liberation Serif");
    case kFamilyModern: return QStringLiteral("Liberation Mono");
    default: return QStringLiteral("Liberation Sans");
    }
}

QFont::StyleHint styleHint(const LOGFONTW& log) {
    switch (log.lfPitchAndFamily & 0xF0) {
    case kFamilyRoman: return QFont::Serif;
    case kFamilyModern: return QFont::Monospace;
    default: return QFont::SansSerif;
    }
}

int clampedPixels(double px) { return int(std::lround(std::clamp(px, 1.0, kMaxPixelSize))); }

// Texts longer than this are measured every time; the cache is for lines of text.
constexpr qsizetype kMaxRememberedText = 512;
constexpr size_t kRememberedLines = 32;

struct RememberedLine {
    LOGFONTW log{};
    bool smoothed = true;  // the font's smoothing, which its hinted advances depend on
    QString text;
    ShapedText shaped;
};

// Lines shaped lately, the oldest overwritten first.
struct RememberedLines {
    std::array<RememberedLine, kRememberedLines> lines;
    size_t next = 0;
};

// Each thread keeps its own: a layout holds font engines of the thread that shaped it, which
// end with that thread. The application thread's lines are forgotten when the application
// object goes, so that no layout keeps a font past it.
thread_local RememberedLines remembered;
thread_local bool forgetAtExit = false;

RememberedLines& rememberedLines() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!forgetAtExit && app && QThread::currentThread() == app->thread()) {
        forgetAtExit = true;
        qAddPostRoutine([] {
            remembered = {};
            forgetAtExit = false;
        });
    }
    return remembered;
}

bool drawnAlikeByLayout(const QFont& font, const QString& text) {
    if (text.isEmpty() || font.underline() || font.strikeOut() || font.overline()) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029 || u == 0xFFFC) return false;
    }
    return true;
}

// Scripts whose letters the system's text output joins, reorders or stacks through its
// shaping engine, and characters outside the basic plane, are left to Qt's shaping.
bool setGlyphByGlyph(QChar c) {
    if (c.isSurrogate()) return false;
    switch (c.script()) {
    case QChar::Script_Arabic: case QChar::Script_Hebrew: case QChar::Script_Syriac: case QChar::Script_Thaana:
    case QChar::Script_Devanagari: case QChar::Script_Bengali: case QChar::Script_Gurmukhi: case QChar::Script_Gujarati:
    case QChar::Script_Oriya: case QChar::Script_Tamil: case QChar::Script_Telugu: case QChar::Script_Kannada:
    case QChar::Script_Malayalam: case QChar::Script_Sinhala: case QChar::Script_Thai: case QChar::Script_Lao:
    case QChar::Script_Tibetan: case QChar::Script_Myanmar: case QChar::Script_Khmer: case QChar::Script_Mongolian:
        return false;
    default: return true;
    }
}

// Each character's advance as the system sets it, or nothing when Qt must shape the text.
std::vector<int> wholePixelAdvances(const QFont& font, const QString& text) {
    if (text.isEmpty() || (font.stretch() != QFont::AnyStretch && font.stretch() != QFont::Unstretched)) return {};
    for (const QChar c : text)
        if (!setGlyphByGlyph(c) || c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029) return {};
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return {};
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    if (glyphs.size() != text.size()) return {};
    for (const quint32 g : glyphs)
        if (g == 0) return {};  // a character the font lacks: Qt finds it in another
    // The advances of the glyphs as their hints fit them at this size, smoothed or not.
    const QList<QPointF> hinted = raw.advancesForGlyphIndexes(glyphs);
    std::vector<int> out;
    out.reserve(size_t(hinted.size()));
    for (const QPointF& a : hinted) out.push_back(int(std::lround(a.x())));
    return out;
}

ShapedText shape(const QFont& font, const QString& text) {
    if (std::vector<int> advances = wholePixelAdvances(font, text); !advances.empty()) {
        ShapedText set;
        for (const int a : advances) set.advance += a;
        set.advances = std::move(advances);
        return set;
    }
    if (!drawnAlikeByLayout(font, text)) return {QFontMetricsF(font).horizontalAdvance(text), nullptr, {}};
    auto layout = std::make_shared<QTextLayout>(text, font);
    layout->setCacheEnabled(true);  // keeps the glyphs for drawing
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    const QTextLine line = layout->createLine();
    layout->endLayout();
    if (!line.isValid() || layout->lineCount() != 1) return {QFontMetricsF(font).horizontalAdvance(text), nullptr, {}};
    return {line.horizontalAdvance(), std::move(layout), {}};
}

}  // namespace

ShapedText shapedText(const LOGFONTW& log, const QFont& font, const QString& text) {
    if (text.size() > kMaxRememberedText) return shape(font, text);
    RememberedLines& lines = rememberedLines();
    // A slot not yet used matches only the empty text, whose advance is 0 too.
    const bool smoothed = font.styleStrategy() != QFont::NoAntialias;
    for (const RememberedLine& r : lines.lines)
        if (r.text == text && r.smoothed == smoothed && std::memcmp(&r.log, &log, sizeof log) == 0) return r.shaped;
    RememberedLine& r = lines.lines[lines.next];
    lines.next = (lines.next + 1) % lines.lines.size();
    r = {log, smoothed, text, shape(font, text)};
    return r.shaped;
}

bool fontSystemReady() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
    if (QCoreApplication::instance()) return false;
    static int argc = 3;
    static char name[] = "quillmere", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);  // lives as long as the process
    return app != nullptr;
}

namespace {

// usWinAscent and usWinDescent of the font at its size, in pixels; none without an OS/2
// table that holds them.
std::optional<std::pair<double, double>> winMetrics(const QRawFont& raw) {
    if (!raw.isValid() || raw.unitsPerEm() <= 0) return std::nullopt;
    const QByteArray os2 = raw.fontTable("OS/2");
    constexpr qsizetype kWinAscentAt = 74;  // then usWinDescent, both 16-bit big-endian
    if (os2.size() < kWinAscentAt + 4) return std::nullopt;
    const auto u16 = [&](qsizetype at) { return double(uint8_t(os2[at]) << 8 | uint8_t(os2[at + 1])); };
    const double scale = raw.pixelSize() / raw.unitsPerEm();
    return std::pair{u16(kWinAscentAt) * scale, u16(kWinAscentAt + 2) * scale};
}

// LOGFONT qualities that decide smoothing themselves; the others leave it to the face.
constexpr BYTE kNonAntialiasedQuality = 3, kClearTypeQuality = 5, kClearTypeNaturalQuality = 6;

// Whether the system smooths text of the font at its size: the face's gasp table says, by
// ranges of sizes, where its glyphs are drawn in greys (GASP_DOGRAY) and where in whole
// pixels only (Arial and its twins between 9 and 17 pixels, as their hints were made for);
// a face without one is smoothed. NONANTIALIASED_QUALITY never smooths, the ClearType
// qualities always do.
bool smoothed(const LOGFONTW& log, const QRawFont& raw) {
    if (log.lfQuality == kNonAntialiasedQuality) return false;
    if (log.lfQuality == kClearTypeQuality || log.lfQuality == kClearTypeNaturalQuality || !raw.isValid()) return true;
    const QByteArray gasp = raw.fontTable("gasp");
    const auto u16 = [&](qsizetype at) { return int(uint8_t(gasp[at]) << 8 | uint8_t(gasp[at + 1])); };
    if (gasp.size() < 4) return true;
    const int ranges = u16(2), ppem = int(std::lround(raw.pixelSize()));
    constexpr int kDoGray = 0x2;
    for (int k = 0; k < ranges && 4 + 4 * qsizetype(k) + 4 <= gasp.size(); ++k)
        if (ppem <= u16(4 + 4 * k)) return (u16(6 + 4 * k) & kDoGray) != 0;
    return true;
}

std::optional<double> winCell(const QRawFont& raw) {
    const auto m = winMetrics(raw);
    if (!m || m->first + m->second <= 0) return std::nullopt;
    return m->first + m->second;
}

// Text is measured and drawn line by line in a few fonts, from any thread: the fonts made
// lately and their cells are kept for all threads (a QFont is implicitly shared, and Qt loads
// a copy's engines for the thread that draws with it). The guard is held only to look up or
// store, never while a font is made, so one slow font keeps no other thread waiting; two
// threads that make the same font at once both store it, to the same effect. Never destroyed:
// a font must not outlive the application object at exit.
template <class Key, class Value>
class RecentlyMade {
public:
    std::optional<Value> find(const Key& key) const {
        const std::lock_guard lock(mutex_);
        for (size_t k = 0; k < used_; ++k)
            if (entries_[k].first == key) return entries_[k].second;
        return std::nullopt;
    }

    void store(const Key& key, const Value& value) {
        const std::lock_guard lock(mutex_);
        for (size_t k = 0; k < used_; ++k)
            if (entries_[k].first == key) return;
        entries_[next_] = {key, value};
        next_ = (next_ + 1) % entries_.size();
        used_ = std::min(used_ + 1, entries_.size());
    }

private:
    mutable std::mutex mutex_;
    std::array<std::pair<Key, Value>, 8> entries_;
    size_t used_ = 0, next_ = 0;
};

struct FontRequest {
    LOGFONTW log{};
    bool smoothingByFace = false;
    bool operator==(const FontRequest& other) const {
        return smoothingByFace == other.smoothingByFace && std::memcmp(&log, &other.log, sizeof log) == 0;
    }
};

QFont resolvedFont(const LOGFONTW& log, bool smoothingByFace) {
    QFont font(mappedFamily(log));
    font.setStyleHint(styleHint(log));
    font.setWeight(QFont::Weight(log.lfWeight > 0 ? std::clamp<LONG>(log.lfWeight, 1, 1000) : FW_NORMAL));
    font.setItalic(log.lfItalic != 0);
    font.setUnderline(log.lfUnderline != 0);
    font.setStrikeOut(log.lfStrikeOut != 0);
    font.setStyleStrategy(QFont::PreferAntialias);
    // The system draws a face's outlines as its hints fit them to the pixels: stems whole
    // pixels wide, the baseline and the heights of capitals and small letters on pixel rows.
    font.setHintingPreference(QFont::PreferFullHinting);
    const double height = std::fabs(double(log.lfHeight));
    if (log.lfHeight == 0) {
        font.setPixelSize(kDefaultPixelSize);
    } else if (log.lfHeight < 0) {
        font.setPixelSize(clampedPixels(height));
    } else {
        // A cell height: the em scaled so that the system's ascent and descent come to it.
        font.setPixelSize(clampedPixels(height));
        const double cell = winCell(QRawFont::fromFont(font)).value_or(QFontMetricsF(font).height());
        if (cell > 0) font.setPixelSize(clampedPixels(height * height / cell));
    }
    if (smoothingByFace && !smoothed(log, QRawFont::fromFont(font))) font.setStyleStrategy(QFont::NoAntialias);
    if (log.lfWidth != 0) {
        const double average = QFontMetricsF(font).averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp(int(std::lround(100.0 * std::fabs(double(log.lfWidth)) / average)), 1, 4000));
    }
    return font;
}

}  // namespace

CellMetrics cellMetrics(const QFont& font) {
    static auto* recent = new RecentlyMade<QFont, CellMetrics>;
    if (const auto cell = recent->find(font)) return *cell;
    CellMetrics cell;
    if (const auto m = winMetrics(QRawFont::fromFont(font))) {
        cell = {int(std::lround(m->first)), int(std::lround(m->second))};
    } else {
        const QFontMetricsF fm(font);
        cell = {int(std::lround(fm.ascent())), int(std::lround(fm.descent()))};
    }
    recent->store(font, cell);
    return cell;
}

QFont qtFont(const LOGFONTW& log, bool smoothingByFace) {
    static auto* recent = new RecentlyMade<FontRequest, QFont>;
    const FontRequest request{log, smoothingByFace};
    if (auto font = recent->find(request)) return *std::move(font);
    QFont font = resolvedFont(log, smoothingByFace);
    recent->store(request, font);
    return font;
}

}  // namespace gdi::detail
