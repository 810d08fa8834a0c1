// TextOutW and ExtTextOutW: glyphs rasterised by Qt with grey antialiasing into a coverage
// image, then blended into the surface by coverage with alpha 0 where they touch.

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/gdi/blend_math.h"
#include "platform/gdi/device_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/qt_fonts.h"
#include "platform/sys/cpu_features.h"
#include "platform/sys/intrinsics.h"

namespace gdi {

using namespace detail;

namespace {

// Longest string drawn in one call; longer ones are cut, as no picture needs more.
constexpr int kMaxTextLength = 1 << 16;

struct Layout {
    QFont font;
    QString text;
    std::shared_ptr<const QTextLayout> shaped;  // the text's own layout, where it draws as drawText
    QList<quint32> glyphs;         // with ETO_GLYPH_INDEX: the font's glyphs, not characters
    std::vector<QPointF> origins;  // glyph origins in text space (x along the baseline)
    bool placed = false;           // origins hold every character's (or glyph's)
    QPointF advance;               // where the next text would start
    double ascent = 0, descent = 0;
};

Layout layout(const Dc& d, const char16_t* text, int count, const INT* dx, bool pdy, bool glyphIndex) {
    Layout l;
    const LOGFONTW& log = dcFont(d);
    l.font = qtFont(log, d.smoothingByFace);
    const CellMetrics cell = cellMetrics(l.font);
    l.ascent = cell.ascent;
    l.descent = cell.descent;
    l.placed = dx || glyphIndex;
    if (glyphIndex) {
        for (int i = 0; i < count; ++i) l.glyphs.push_back(text[i]);
        if (!dx) {
            // One glyph after another by their own advances.
            const QRawFont raw = QRawFont::fromFont(l.font);
            const QList<QPointF> advances = raw.isValid() ? raw.advancesForGlyphIndexes(l.glyphs) : QList<QPointF>{};
            QPointF pen(0, 0);
            for (qsizetype i = 0; i < advances.size(); ++i) {
                l.origins.push_back(pen);
                pen += advances[i];
            }
            l.advance = pen;
            return l;
        }
    } else {
        l.text = QString::fromUtf16(text, count);
    }
    if (!dx) {
        ShapedText shaped = shapedText(log, l.font, l.text);
        l.advance = {shaped.advance, 0};
        if (!shaped.advances.empty()) {
            double x = 0;
            for (const int a : shaped.advances) l.origins.push_back({x, 0}), x += a;
            l.placed = true;
            return l;
        }
        l.origins.push_back({0, 0});
        l.shaped = std::move(shaped.layout);
        return l;
    }
    // Explicit advances place every character; y advances grow downwards on the page.
    double x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        l.origins.push_back({x, y});
        x += pdy ? dx[2 * i] : dx[i];
        if (pdy) y -= dx[2 * i + 1];
    }
    l.advance = {x, y};
    return l;
}

// Coverage images: black painted on transparent premultiplied ARGB, whose alpha bytes hold
// the coverage an 8-bit alpha image would hold (Qt blends a source of alpha 255 at coverage
// k into alpha exactly k, and source-over alike), as Qt draws text into it about twice as
// fast; a box too large to take four bytes a pixel lightly (a huge turned text) keeps one
// byte. Rows of either are read through these.
uint32_t coverageOf(uint8_t pixel) { return pixel; }
uint32_t coverageOf(uint32_t pixel) { return pixel >> 24; }

#if defined(__x86_64__)
// Whether the 128 bytes at p are all 0.
__attribute__((target("avx2"), always_inline)) inline bool blank128(const uint8_t* p) {
    const __m256i* v = reinterpret_cast<const __m256i*>(p);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                                        _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3)));
    return _mm256_testz_si256(any, any);
}

// The bytes of [p, p + bytes) that are 0 before the first that is not, and after the last,
// counted in whole blocks of 128.
__attribute__((target("avx2"))) size_t blankBytesAhead(const uint8_t* p, size_t bytes) {
    size_t i = 0;
    while (i + 128 <= bytes && blank128(p + i)) i += 128;
    return i;
}
__attribute__((target("avx2"))) size_t blankBytesBehind(const uint8_t* p, size_t bytes) {
    size_t i = 0;
    while (i + 128 <= bytes && blank128(p + bytes - i - 128)) i += 128;
    return i;
}
#endif

// The pixels from the first to the last that is not 0, as [first, end); first == n when
// all are 0. Most rows of the padded box hold no ink at all: 128 or 64 bytes at a time.
template <class Pixel>
std::pair<int, int> inked(const Pixel* pixels, int n) {
    constexpr int kBlock = 64 / sizeof(Pixel);
    int first = 0;
#if defined(__x86_64__)
    const bool avx2 = sys::hasAvx2();
    if (avx2) first = int(blankBytesAhead(reinterpret_cast<const uint8_t*>(pixels), size_t(n) * sizeof(Pixel)) / sizeof(Pixel));
#endif
    while (first + kBlock <= n && blank64(pixels + first)) first += kBlock;
    while (first < n && pixels[first] == 0) ++first;
    if (first == n) return {n, n};
    int end = n;
#if defined(__x86_64__)
    if (avx2)
        end -= int(blankBytesBehind(reinterpret_cast<const uint8_t*>(pixels + first), size_t(end - first) * sizeof(Pixel)) /
                   sizeof(Pixel));
#endif
    while (end - first >= kBlock && blank64(pixels + end - kBlock)) end -= kBlock;
    while (pixels[end - 1] == 0) --end;
    return {first, end};
}

// Whether the surface is 8 bpp with the 256 greys in order as its colours, index and grey
// level one.
bool greyLevels(const Surface& s) {
    if (s.bpp != 8 || s.colors.size() != 256) return false;
    for (size_t i = 0; i < 256; ++i)
        if (s.colors[i].rgbBlue != i || s.colors[i].rgbGreen != i || s.colors[i].rgbRed != i) return false;
    return true;
}

// Blends `color` over the surface where `coverage` (rows `stride` pixels apart, its top-left
// pixel at (x0, y0), inside the surface) is not 0, within the clip and the optional rectangle.
// With `clearing`, every pixel read is left 0, so that a kept coverage image is clean for
// the next text.
template <class Pixel>
void blend(Surface& s, const Dc& d, Pixel* coverage, size_t stride, int width, int height, int x0, int y0,
           COLORREF color, const RECT* within, bool clearing) {
    const uint32_t c = colorrefToBgra(color);
    // Grey text on grey levels mixes the levels themselves: the colour that mixByCoverage
    // gives is a grey, which the nearest colour of the table is exactly.
    const bool grey = (c & 0xFF) == (c >> 8 & 0xFF) && (c & 0xFF) == (c >> 16 & 0xFF) && greyLevels(s);
    ColorMatcher match(s);
    std::vector<uint32_t> row;
    std::vector<std::pair<int, int>> spans;
    for (int iy = 0; iy < height; ++iy) {
        Pixel* line = coverage + size_t(iy) * stride;
        const auto [first, end] = inked(line, width);
        if (first == width) continue;
        const int y = y0 + iy;
        int from = x0 + first, to = x0 + end;
        if (within) {
            from = std::max<int>(from, within->left), to = std::min<int>(to, within->right);
            if (y < within->top || y >= within->bottom) to = from;
        }
        if (from < to) d.clip.spans(y, from, to, spans);
        else spans.clear();
        // Clearing goes with the mixing where one span holds all the ink of the row.
        bool cleared = false;
        for (const auto& [a, b] : spans) {
            if (s.bpp == 32) {
                mixRowByCoverage(reinterpret_cast<uint32_t*>(s.row(y)) + a, line + (a - x0), b - a, c);
                continue;
            }
            if (grey) {
                if constexpr (std::is_same_v<Pixel, uint32_t>) {
                    const bool whole = clearing && a == x0 + first && b == x0 + end;
                    mixGreyRowByCoverage(s.row(y) + a, line + (a - x0), b - a, uint8_t(c), whole);
                    cleared = whole;
                } else {
                    mixGreyRowByCoverage(s.row(y) + a, line + (a - x0), b - a, uint8_t(c));
                }
                continue;
            }
            row.resize(size_t(b - a));
            readRaw(s, y, a, b - a, row.data());
            for (int x = a; x < b; ++x) {
                const uint32_t k = coverageOf(line[x - x0]);
                if (k == 0) continue;
                uint32_t& px = row[size_t(x - a)];
                px = match(mixByCoverage(c, rawToBgra(s, px), k));
            }
            writeRaw(s, y, a, b - a, row.data());
        }
        if (clearing && !cleared) std::memset(line + first, 0, size_t(end - first) * sizeof(Pixel));
    }
}

// The coverage image kept between texts, all 0 outside paintCoverage, so that a line of text
// takes neither a new image nor a fill. Boxes larger than this take an image of their own.
constexpr int64_t kMostKeptCoveragePixels = int64_t{1} << 20;
thread_local std::vector<uint32_t> keptCoverage;

// Paints `draw` (given a painter in device space) into a coverage image over the device
// rectangle that `bounds` covers, clipped to the surface, and blends it in.
template <class Draw>
void paintCoverage(Surface& s, const Dc& d, QRectF bounds, COLORREF color, const RECT* within,
                   Draw draw) {
    const QRect box = bounds.toAlignedRect().intersected(QRect(0, 0, s.width, s.height));
    if (box.isEmpty()) return;
    const int64_t pixels = int64_t{box.width()} * box.height();
    const auto paint = [&](QImage& coverage) {
        QPainter painter(&coverage);
        painter.translate(-box.left(), -box.top());
        draw(painter);
    };
    if (pixels <= kMostKeptCoveragePixels) {
        if (keptCoverage.size() < size_t(pixels)) keptCoverage.assign(size_t(pixels), 0);
        QImage coverage(reinterpret_cast<uchar*>(keptCoverage.data()), box.width(), box.height(),
                        qsizetype(box.width()) * 4, QImage::Format_ARGB32_Premultiplied);
        paint(coverage);
        blend(s, d, keptCoverage.data(), size_t(box.width()), box.width(), box.height(), box.left(), box.top(),
              color, within, true);
        return;
    }
    constexpr int64_t kMostArgbPixels = int64_t{1} << 24;
    QImage coverage(box.size(), pixels <= kMostArgbPixels ? QImage::Format_ARGB32_Premultiplied : QImage::Format_Alpha8);
    if (coverage.isNull()) return;
    coverage.fill(0);
    paint(coverage);
    const size_t stride = size_t(coverage.bytesPerLine());
    if (coverage.format() == QImage::Format_ARGB32_Premultiplied)
        blend(s, d, reinterpret_cast<uint32_t*>(coverage.bits()), stride / 4, box.width(), box.height(), box.left(),
              box.top(), color, within, false);
    else
        blend(s, d, coverage.bits(), stride, box.width(), box.height(), box.left(), box.top(), color, within, false);
}

// The underline and strike-out bars along the whole text, centred where Qt's own text puts
// them.
std::vector<QRectF> bars(const Layout& l) {
    std::vector<QRectF> out;
    const QFontMetricsF fm(l.font);
    const double from = std::min(0.0, l.advance.x()), to = std::max(0.0, l.advance.x());
    const auto line = [&](double centre) { out.emplace_back(from, centre - fm.lineWidth() / 2, to - from, fm.lineWidth()); };
    if (l.font.underline()) line(std::ceil(fm.underlinePos()) + 0.5);
    if (l.font.strikeOut()) line(-fm.strikeOutPos());
    return out;
}

// Characters at their own origins (explicit advances, or the whole-pixel advances of text
// set glyph by glyph). One run of the font's glyphs at those origins draws them without
// shaping, the underline and strike-out along the whole text as the system rules them; a
// font that stretches its text, or lacks a character, draws them one by one as drawText
// would draw each alone.
void drawPlaced(QPainter& p, const Layout& l) {
    const QRawFont raw = QRawFont::fromFont(l.font);
    const auto drawRun = [&](const QList<quint32>& glyphs) {
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(QList<QPointF>(l.origins.begin(), l.origins.end()));
        p.drawGlyphRun(QPointF(0, 0), run);
        for (const QRectF& bar : bars(l)) p.fillRect(bar, Qt::black);
    };
    if (!l.glyphs.isEmpty()) {
        if (raw.isValid() && size_t(l.glyphs.size()) == l.origins.size()) drawRun(l.glyphs);
        return;
    }
    const QList<quint32> glyphs = raw.isValid() ? raw.glyphIndexesForString(l.text) : QList<quint32>{};
    const bool plain = l.font.stretch() == QFont::AnyStretch || l.font.stretch() == QFont::Unstretched;
    bool whole = raw.isValid() && plain && glyphs.size() == l.text.size();
    for (qsizetype i = 0; whole && i < glyphs.size(); ++i) whole = glyphs[i] != 0 || l.text[i].isNull();
    if (whole) {
        drawRun(glyphs);
        return;
    }
    // A character beyond the first plane is two units, drawn as one at the first's origin.
    for (qsizetype i = 0; i < l.text.size(); ++i) {
        const qsizetype units = l.text[i].isHighSurrogate() && i + 1 < l.text.size() && l.text[i + 1].isLowSurrogate() ? 2 : 1;
        p.drawText(l.origins[size_t(i)], l.text.mid(i, units));
        i += units - 1;
    }
}

// Text larger than this is filled from the glyphs' outlines. As glyph images, a character
// that no font has becomes a box the size of the em kept in Qt's glyph cache: hundreds of MB
// at a few thousand pixels, turned, although a surface shows a small part of it. Outlines
// cost what the surface shows. Characters the font lacks then take its own missing-glyph
// shape, as they would without fallback fonts. The size counts as the device shows it: a
// transform that stretches or shears the glyphs far makes their images as large.
constexpr double kLargestGlyphImage = 512;

bool drawnAsOutlines(const QFont& font, const QTransform& toDevice) {
    const double widening = std::max(1.0, font.stretch() / 100.0);
    const double stretch = std::max({1.0, std::hypot(toDevice.m11(), toDevice.m12()), std::hypot(toDevice.m21(), toDevice.m22())});
    return font.pixelSize() * widening * stretch > kLargestGlyphImage;
}

// Whether a glyph of the font at its origin in text space is to be drawn.
using GlyphFilter = std::function<bool(const QRawFont&, quint32 glyph, QPointF origin)>;

// The outlines of the glyphs in text space, the baseline at y = 0: as the text was shaped
// (`shaped`, where it was), or the font's own glyphs at the layout's origins or one after
// another by their kerned advances; those `keep` keeps, or all.
QPainterPath glyphPath(const Layout& l, bool placed, bool shaped, const GlyphFilter& keep = {}) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const auto add = [&](const QRawFont& raw, quint32 glyph, QPointF origin) {
        if (!keep || keep(raw, glyph, origin)) path.addPath(raw.pathForGlyph(glyph).translated(origin));
    };
    if (shaped && l.shaped && !placed) {
        const QTextLine line = l.shaped->lineAt(0);
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> at = run.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i)
                add(raw, glyphs[i], at[i] - QPointF(0, line.ascent()));
        }
        return path;
    }
    const QRawFont raw = QRawFont::fromFont(l.font);
    if (!raw.isValid()) return path;
    const QList<quint32> glyphs = l.glyphs.isEmpty() ? raw.glyphIndexesForString(l.text) : l.glyphs;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QPointF pen(0, 0);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        add(raw, glyphs[i], placed && size_t(i) < l.origins.size() ? l.origins[size_t(i)] : pen);
        pen += advances[i];
    }
    return path;
}


// The glyphs filled from their outlines; the bars filled apart, so that they add to the
// glyphs whichever way the outlines wind.
void drawOutlines(QPainter& p, const Layout& l, bool placed) {
    p.fillPath(glyphPath(l, placed, false), Qt::black);
    for (const QRectF& bar : bars(l)) p.fillRect(bar, Qt::black);
}

// The outlines of the glyphs drawText would draw, and the bars, as closed device figures,
// the curves flattened; with a window, only the glyphs whose boxes reach into it, since a
// figure wholly outside it changes no fill, stroke or clip within it.
std::vector<Figure> outlineFigures(const Layout& l, bool placed, const QTransform& toDevice, const CurveWindow* window) {
    const QRectF inside = window ? QRectF(QPointF(window->left, window->top), QPointF(window->right, window->bottom)) : QRectF();
    const GlyphFilter reaches = [&](const QRawFont& raw, quint32 glyph, QPointF origin) {
        return toDevice.mapRect(raw.boundingRect(glyph).translated(origin)).intersects(inside);
    };
    QPainterPath path = glyphPath(l, placed, !drawnAsOutlines(l.font, toDevice), window ? reaches : GlyphFilter{});
    for (const QRectF& bar : bars(l)) path.addRect(bar);
    std::vector<Figure> out;
    for (const QPolygonF& polygon : path.toSubpathPolygons(toDevice)) {
        Figure f;
        f.reserve(size_t(polygon.size()));
        for (const QPointF& q : polygon) f.push_back({q.x(), q.y()});
        // Qt closes each subpath by repeating its first point; the figure is closed anyway.
        if (f.size() > 1 && f.front().x == f.back().x && f.front().y == f.back().y) f.pop_back();
        if (f.size() >= 3) out.push_back(std::move(f));
    }
    return out;
}

// Where a text stands: its reference point, the linear map that turns it about that point
// (identity for upright text), and the opaque and clipping rectangle, a device rectangle
// for upright text or a parallelogram for turned text.
struct Placement {
    double x = 0, y = 0;
    QTransform turn;
    const RECT* rect = nullptr;
    const QPolygonF* box = nullptr;
};

// Draws the text or, with `outlines`, gives the outlines of the glyphs it would draw and
// draws nothing (text between BeginPath and EndPath).
BOOL drawText(HDC dc, Placement at, UINT options, const char16_t* text, int count, const INT* dx,
              std::vector<Figure>* outlines = nullptr, const CurveWindow* window = nullptr) {
    Dc* d = registry().get<Dc>(dc);
    if (!d || count < 0 || (count > 0 && !text)) return FALSE;
    count = std::min(count, kMaxTextLength);
    if (!fontSystemReady()) return FALSE;
    const bool updateCp = (d->textAlign & TA_UPDATECP) != 0;
    if (updateCp) at.x = d->position.x, at.y = d->position.y;
    const bool glyphIndex = (options & ETO_GLYPH_INDEX) != 0;
    const Layout l = layout(*d, text, count, dx, (options & ETO_PDY) != 0, glyphIndex);
    // Tenths of a degree; whole turns dropped first, so that any 32-bit value negates.
    const double angle = -(dcFont(*d).lfEscapement % 3600) / 10.0;

    // The reference point's place on the text: left, right or centre; top, bottom or
    // baseline.
    QPointF shift(0, 0);
    switch (d->textAlign & (TA_CENTER)) {
    case TA_RIGHT: shift.setX(-l.advance.x()); break;
    case TA_CENTER: shift.setX(-l.advance.x() / 2); break;
    default: break;
    }
    switch (d->textAlign & TA_BASELINE) {
    case TA_BASELINE: break;
    case TA_BOTTOM: shift.setY(-l.descent); break;
    default: shift.setY(l.ascent); break;
    }
    QTransform toDevice;
    toDevice.rotate(angle);
    toDevice.translate(shift.x(), shift.y());
    toDevice = toDevice * at.turn * QTransform::fromTranslate(at.x, at.y);

    Surface* s = outlines ? nullptr : dcSurface(*d);
    if (outlines && count > 0) *outlines = outlineFigures(l, l.placed, toDevice, window);
    if (s) {
        if (at.rect && (options & ETO_OPAQUE)) {
            const QRectF r(QPointF(at.rect->left, at.rect->top), QPointF(at.rect->right, at.rect->bottom));
            paintCoverage(*s, *d, r, d->bkColor, nullptr,
                          [&](QPainter& p) { p.fillRect(r.normalized(), Qt::black); });
        }
        if (at.box && (options & ETO_OPAQUE)) {
            paintCoverage(*s, *d, at.box->boundingRect(), d->bkColor, nullptr, [&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                p.drawPolygon(*at.box);
            });
        }
        const RECT* within = at.rect && (options & ETO_CLIPPED) ? at.rect : nullptr;
        const QPolygonF* clipBox = at.box && (options & ETO_CLIPPED) ? at.box : nullptr;
        // Confines a painter in device space to the clipping parallelogram.
        const auto clipToBox = [&](QPainter& p) {
            if (!clipBox) return;
            QPainterPath path;
            path.addPolygon(*clipBox);
            p.setClipPath(path);
        };
        const QRectF cell(QPointF(std::min(0.0, l.advance.x()), -l.ascent),
                          QPointF(std::max(0.0, l.advance.x()), l.descent));
        if (d->opaque() && count > 0) {
            paintCoverage(*s, *d, toDevice.mapRect(cell), d->bkColor, within, [&](QPainter& p) {
                clipToBox(p);
                p.setTransform(toDevice, true);
                p.fillRect(cell, Qt::black);
            });
        }
        if (count > 0) {
            const double pad = l.ascent + l.descent;  // italics and wide glyphs overhang
            paintCoverage(*s, *d, toDevice.mapRect(cell.adjusted(-pad, -pad, pad, pad)), d->textColor,
                          within, [&](QPainter& p) {
                              clipToBox(p);
                              p.setRenderHint(QPainter::TextAntialiasing, true);
                              p.setRenderHint(QPainter::Antialiasing, true);
                              p.setTransform(toDevice, true);
                              p.setFont(l.font);
                              p.setPen(Qt::black);
                              if (drawnAsOutlines(l.font, toDevice)) {
                                  drawOutlines(p, l, l.placed);
                                  return;
                              }
                              if (l.shaped) {  // shaped once, when the text was measured
                                  const QTextLine line = l.shaped->lineAt(0);
                                  line.draw(&p, QPointF(0, -line.ascent()));
                                  return;
                              }
                              if (!l.placed) {
                                  p.drawText(QPointF(0, 0), l.text);
                                  return;
                              }
                              drawPlaced(p, l);
                          });
        }
    }
    if (updateCp) {
        const QPointF end = toDevice.map(l.advance) - toDevice.map(QPointF(0, 0));
        d->position.x = LONG(std::lround(at.x + end.x()));
        d->position.y = LONG(std::lround(at.y + end.y()));
    }
    return TRUE;
}

}  // namespace

BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count) {
    return drawText(dc, {double(x), double(y)}, 0, text, count, nullptr);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text,
                 UINT count, const INT* dx) {
    if (count > UINT(kMaxTextLength)) count = UINT(kMaxTextLength);
    return drawText(dc, {double(x), double(y), {}, rect}, options, text, int(count), dx);
}

namespace {

// The linear map of a turned text, or none for one that draws nothing: a map without area,
// or one that stretches text ten thousand times, which no drawing's is and whose glyphs'
// outlines would leave the rasteriser's range.
std::optional<QTransform> checkedTurn(double x, double y, const TextTransform& m) {
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) return std::nullopt;
    constexpr double kMostStretch = 1e4;
    for (const double v : {m.m11, m.m12, m.m21, m.m22})
        if (!std::isfinite(v) || std::fabs(v) > kMostStretch) return std::nullopt;
    const QTransform turn(m.m11, m.m12, m.m21, m.m22, 0, 0);
    if (!turn.isInvertible()) return std::nullopt;
    return turn;
}

}  // namespace

BOOL TransformedTextOut(HDC dc, double x, double y, const TextTransform& m, UINT options, const PointD* box,
                        const char16_t* text, UINT count, const INT* dx) {
    const std::optional<QTransform> turn = checkedTurn(x, y, m);
    if (!turn) return FALSE;
    QPolygonF corners;
    if (box)
        for (int i = 0; i < 4; ++i) corners << QPointF(box[i].x, box[i].y);
    if (count > UINT(kMaxTextLength)) count = UINT(kMaxTextLength);
    return drawText(dc, {x, y, *turn, nullptr, box ? &corners : nullptr}, options, text, int(count), dx);
}

std::vector<Figure> TextOutlines(HDC dc, double x, double y, const TextTransform* m, UINT options,
                                 const char16_t* text, UINT count, const INT* dx, const CurveWindow* window) {
    std::vector<Figure> out;
    const std::optional<QTransform> turn = checkedTurn(x, y, m ? *m : TextTransform{});
    if (!turn) return out;
    if (count > UINT(kMaxTextLength)) count = UINT(kMaxTextLength);
    drawText(dc, {x, y, *turn}, options, text, int(count), dx, &out, window);
    return out;
}

}  // namespace gdi
