// Filled shapes, clipping, fonts and text, metafile handles.

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/gdi/device_drawing.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/qt_fonts.h"
#include "platform/gdi/regions.h"
#include "canvas.h"

namespace gdi::test {
namespace {

constexpr uint32_t kUntouched = 0xFF123456;  // alpha 255: no gdi call writes that

TEST(Shapes, PolygonFillModesDifferOnlyInTheInnerSquare) {
    // One outer and one inner square, both clockwise: ALTERNATE leaves a hole, WINDING not.
    const POINT points[] = {{2, 2}, {18, 2}, {18, 18}, {2, 18}, {6, 6}, {14, 6}, {14, 14}, {6, 14}};
    const INT counts[] = {4, 4};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(20, 20, 32);
        c.fill(kUntouched);
        Selected brush(c.dc(), CreateSolidBrush(RGB(255, 0, 0)));
        Selected pen(c.dc(), GetStockObject(NULL_PEN));
        SetPolyFillMode(c.dc(), mode);
        ASSERT_TRUE(PolyPolygon(c.dc(), points, counts, 2));
        EXPECT_EQ(c.at(4, 4), 0x00FF0000u);          // between the squares: red, alpha 0
        EXPECT_EQ(c.at(10, 10), mode == WINDING ? 0x00FF0000u : kUntouched);
        EXPECT_EQ(c.at(18, 10), kUntouched);         // right edge is outside the fill
        EXPECT_EQ(c.at(1, 1), kUntouched);
    }
}

TEST(Shapes, EllipseIsSymmetricAndLeavesTheCornersAlone) {
    Canvas c(21, 15, 32);
    c.fill(kUntouched);
    Selected brush(c.dc(), CreateSolidBrush(RGB(0, 0, 255)));
    Selected pen(c.dc(), GetStockObject(NULL_PEN));
    ASSERT_TRUE(Ellipse(c.dc(), 0, 0, 21, 15));
    EXPECT_EQ(c.at(10, 7), 0x000000FFu);
    EXPECT_EQ(c.at(1, 7), 0x000000FFu);
    for (auto [x, y] : {std::pair{0, 0}, {20, 0}, {0, 14}, {20, 14}}) EXPECT_EQ(c.at(x, y), kUntouched);
    // Pixels exactly on the outline may go either way; all others mirror.
    int differ = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 21; ++x) differ += c.at(x, y) != c.at(20 - x, 14 - y);
    EXPECT_LE(differ, 8);
}

TEST(Shapes, ClipRectanglesConfineFillsAndStrokes) {
    Canvas c(20, 20, 32);
    c.fill(kUntouched);
    Selected brush(c.dc(), CreateSolidBrush(RGB(0, 255, 0)));
    EXPECT_EQ(IntersectClipRect(c.dc(), 5, 5, 15, 15), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(c.dc(), 8, 8, 12, 12), COMPLEXREGION);
    ASSERT_TRUE(FillFigures(c.dc(), {{{0, 0}, {19, 0}, {19, 19}, {0, 19}}}, ALTERNATE));
    EXPECT_EQ(c.at(4, 10), kUntouched);
    EXPECT_EQ(c.at(5, 10), 0x0000FF00u);
    EXPECT_EQ(c.at(10, 10), kUntouched);  // the excluded hole
    EXPECT_EQ(c.at(15, 10), kUntouched);
    SelectClipRgn(c.dc(), 0);
    MoveToEx(c.dc(), 0, 19, nullptr);
    LineTo(c.dc(), 20, 19);
    EXPECT_EQ(c.at(0, 19) & 0xFFFFFF, 0u);  // unclipped again
}

TEST(Shapes, PlaybackStrokesClearTheAlphaByte) {
    Canvas c(10, 3, 32);
    c.fill(kUntouched);
    MoveToEx(c.dc(), 0, 1, nullptr);
    LineTo(c.dc(), 5, 1);
    EXPECT_EQ(c.at(2, 1), 0xFF000000u);  // pens keep the alpha byte by default
    SetStrokesClearAlpha(c.dc(), true);
    LineTo(c.dc(), 10, 1);
    EXPECT_EQ(c.at(7, 1), 0u);
}

TEST(Shapes, HugeAndNonFiniteCoordinatesAreHandled) {
    Canvas c(16, 16, 32);
    c.fill(kUntouched);
    Selected brush(c.dc(), CreateSolidBrush(RGB(1, 2, 3)));
    EXPECT_TRUE(FillFigures(c.dc(), {{{-1e12, -1e12}, {1e12, -1e12}, {1e12, 1e12}, {-1e12, 1e12}}}, WINDING));
    EXPECT_EQ(c.at(8, 8), 0x00010203u);
    EXPECT_FALSE(FillFigures(c.dc(), {{{0, 0}, {NAN, 1}, {5, 5}}}, WINDING));
    EXPECT_TRUE(Ellipse(c.dc(), -2000000000, -2000000000, 2000000000, 2000000000));
}

TEST(Fonts, LogfontRoundTripsAndFacesMapToTheInstalledOnes) {
    LOGFONTW log{};
    log.lfHeight = -20;
    log.lfWeight = FW_BOLD;
    const std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), log.lfFaceName);
    const HFONT font = CreateFontIndirectW(&log);
    ASSERT_NE(font, 0u);
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    LOGFONTW back{};
    EXPECT_EQ(GetObject(font, sizeof(back), &back), int(sizeof(LOGFONTW)));
    EXPECT_EQ(back.lfHeight, -20);
    EXPECT_EQ(std::u16string(back.lfFaceName), u"Arial");
    ASSERT_TRUE(detail::fontSystemReady());
    EXPECT_EQ(QFontInfo(detail::qtFont(log)).family(), "Liberation Sans");
    const std::u16string times = u"Times New Roman";
    std::fill(std::begin(log.lfFaceName), std::end(log.lfFaceName), 0);
    std::copy(times.begin(), times.end(), log.lfFaceName);
    EXPECT_EQ(QFontInfo(detail::qtFont(log)).family(), "Liberation Serif");
    EXPECT_TRUE(DeleteObject(font));
}

// Faces office files name, each drawn in its metric twin where one is installed (lines then
// break and end where the system's do), otherwise in the face nearest in widths and style.
TEST(Fonts, MissingFacesStandInByTheTable) {
    ASSERT_TRUE(detail::fontSystemReady());
    const std::pair<std::u16string, const char*> cases[] = {
        {u"Arial", "Liberation Sans"},          {u"Helvetica", "Liberation Sans"},
        {u"Times New Roman", "Liberation Serif"}, {u"Courier New", "Liberation Mono"},
        {u"Calibri", "Carlito"},                {u"calibri", "Carlito"},
        {u"Cambria", "Caladea"},                {u"Arial Narrow", "Liberation Sans Narrow"},
        {u"Century Gothic", "URW Gothic"},      {u"Book Antiqua", "P052"},
        {u"Segoe UI", "Liberation Sans"},       {u"Tahoma", "DejaVu Sans Condensed"},
        {u"Verdana", "DejaVu Sans"},            {u"Georgia", "DejaVu Serif"},
        {u"Comic Sans MS", "DejaVu Sans"},      {u"Consolas", "DejaVu Sans Mono"},
        {u"Wingdings", "Symbola"},              {u"Webdings", "Symbola"},
        {u"Symbol", "DejaVu Sans"},             {u"MS Sans Serif", "Liberation Sans"},
        {u"MS Gothic", "WenQuanYi Micro Hei Mono"}, {u"Meiryo", "WenQuanYi Micro Hei"},
        {u"Calibri Light", "Carlito"},          {u"Segoe UI Semibold", "Liberation Sans"},
        // The dialog faces as the system substitutes them: Microsoft Sans Serif and Tahoma.
        {u"MS Shell Dlg", "Liberation Sans"},   {u"MS Shell Dlg 2", "DejaVu Sans Condensed"},
    };
    for (const auto& [face, standIn] : cases) {
        LOGFONTW log{};
        log.lfHeight = -20;
        std::copy(face.begin(), face.end(), log.lfFaceName);
        // Qt names the foundry too where two files hold one family: "P052 [UKWN]".
        EXPECT_EQ(QFontInfo(detail::qtFont(log)).family().section(QStringLiteral(" ["), 0, 0).toStdString(), standIn)
            << QString::fromStdU16String(face).toStdString();
    }
}

// The columns and rows text touched (alpha byte cleared) on a canvas filled untouched.
RECT inked(const Canvas& c) {
    RECT r{c.width(), c.height(), -1, -1};
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if ((c.at(x, y) >> 24) == 0) {
                r.left = std::min<LONG>(r.left, x), r.right = std::max<LONG>(r.right, x);
                r.top = std::min<LONG>(r.top, y), r.bottom = std::max<LONG>(r.bottom, y);
            }
    return r;
}

TEST(Text, AlignmentPlacesTheTextAroundTheReferencePoint) {
    LOGFONTW log{};
    log.lfHeight = -16;
    const std::u16string text = u"HHHH";
    struct Case {
        UINT align;
        bool right;  // text lies left of x
        int where;   // -1 above y, 1 below y, 0 across it
    };
    for (const Case& k : {Case{TA_LEFT | TA_TOP, false, 1}, Case{TA_RIGHT | TA_TOP, true, 1},
                          Case{TA_LEFT | TA_BASELINE, false, -1}, Case{TA_LEFT | TA_BOTTOM, false, -1},
                          Case{TA_CENTER | TA_TOP, false, 1}}) {
        Canvas c(120, 60, 32);
        c.fill(kUntouched);
        Selected font(c.dc(), CreateFontIndirectW(&log));
        SetBkMode(c.dc(), TRANSPARENT);
        SetTextColor(c.dc(), RGB(0, 0, 0));
        SetTextAlign(c.dc(), k.align);
        ASSERT_TRUE(TextOutW(c.dc(), 60, 30, text.data(), int(text.size())));
        const RECT r = inked(c);
        ASSERT_GE(r.right, r.left) << k.align;
        if ((k.align & TA_CENTER) == TA_CENTER) {
            EXPECT_LT(r.left, 60);
            EXPECT_GT(r.right, 60);
        } else if (k.right) {
            EXPECT_LE(r.right, 60);
        } else {
            EXPECT_GE(r.left, 60);
        }
        if (k.where > 0) EXPECT_GE(r.top, 30) << k.align;
        else EXPECT_LE(r.bottom, 30) << k.align;
        // Glyph cores are the text colour, the pixels around them untouched.
        EXPECT_EQ(c.at(0, 0), kUntouched);
    }
}

// Text a world transform turns: laid out as upright text, then turned about its point.
TEST(Text, TransformedTextTurnsAboutItsReferencePoint) {
    LOGFONTW log{};
    log.lfHeight = -16;
    const std::u16string text = u"HHHH";
    const auto draw = [&](Canvas& c, const TextTransform* m) {
        c.fill(kUntouched);
        Selected font(c.dc(), CreateFontIndirectW(&log));
        SetBkMode(c.dc(), TRANSPARENT);
        SetTextAlign(c.dc(), TA_LEFT | TA_BASELINE);
        if (m) return TransformedTextOut(c.dc(), 60, 60, *m, 0, nullptr, text.data(), UINT(text.size()), nullptr);
        return ExtTextOutW(c.dc(), 60, 60, 0, nullptr, text.data(), UINT(text.size()), nullptr);
    };
    Canvas upright(120, 120, 32), same(120, 120, 32), quarter(120, 120, 32);
    ASSERT_TRUE(draw(upright, nullptr));
    const TextTransform identity;
    ASSERT_TRUE(draw(same, &identity));
    EXPECT_EQ(std::memcmp(upright.bits(), same.bits(), size_t(upright.stride()) * 120), 0)
        << "an identity turn draws the pixels of upright text";
    // A quarter turn counter-clockwise: the text runs up from the point, its glyphs left of
    // the baseline.
    const TextTransform turn{0, -1, 1, 0};
    ASSERT_TRUE(draw(quarter, &turn));
    const RECT r = inked(quarter);
    EXPECT_LE(r.right, 60);
    EXPECT_GE(r.left, 60 - 16);
    EXPECT_LE(r.bottom, 60);
    EXPECT_LE(r.top, 60 - 40);
    for (const TextTransform& none : {TextTransform{1, 0, 0, 0}, TextTransform{1e5, 0, 0, 1},
                                      TextTransform{std::nan(""), 0, 0, 1}})
        EXPECT_FALSE(draw(quarter, &none)) << "no area, stretched past any drawing, not a number";
}

TEST(Text, OpaqueBackgroundAndExtentsAgree) {
    Canvas c(100, 30, 32);
    c.fill(kUntouched);
    LOGFONTW log{};
    log.lfHeight = 20;  // cell height
    Selected font(c.dc(), CreateFontIndirectW(&log));
    SetBkColor(c.dc(), RGB(0, 0, 255));
    SetBkMode(c.dc(), OPAQUE);
    const std::u16string text = u"ab";
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc(), text.data(), 2, &size));
    EXPECT_GE(size.cy, 19);
    EXPECT_LE(size.cy, 21);
    ASSERT_TRUE(TextOutW(c.dc(), 10, 5, text.data(), 2));
    const RECT r = inked(c);
    EXPECT_NEAR(r.left, 10, 1);
    EXPECT_NEAR(r.right - r.left + 1, size.cx, 1);
    EXPECT_NEAR(r.bottom - r.top + 1, size.cy, 1);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, size.cy);
}

TEST(Text, EscapementTurnsTheTextByWholeTurnsAlike) {
    // Escapements (tenths of a degree) that differ by whole turns draw the same pixels, the
    // most negative 32-bit value included (it is -848 plus 596,523 turns).
    const auto draw = [](LONG escapement) {
        Canvas c(80, 80, 32);
        c.fill(kUntouched);
        LOGFONTW log{};
        log.lfHeight = -16;
        log.lfEscapement = escapement;
        Selected font(c.dc(), CreateFontIndirectW(&log));
        SetBkMode(c.dc(), TRANSPARENT);
        const std::u16string text = u"Quill";
        EXPECT_TRUE(ExtTextOutW(c.dc(), 40, 40, 0, nullptr, text.data(), UINT(text.size()), nullptr));
        std::vector<uint32_t> pixels;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) pixels.push_back(c.at(x, y));
        return pixels;
    };
    const std::vector<uint32_t> turned = draw(-848);
    EXPECT_NE(turned, draw(0));
    EXPECT_EQ(draw(INT32_MIN), turned);
    EXPECT_EQ(draw(-848 + 3600 * 2), turned);
    EXPECT_EQ(draw(INT32_MAX), draw(INT32_MAX % 3600));
}

TEST(Text, ExplicitAdvancesPlaceEachCharacterAsItsOwnTextWould) {
    // ExtTextOutW with advances against one TextOutW per character at the same origins,
    // the advances wide enough that no two glyphs share a pixel.
    struct Case {
        const char16_t* face;
        LONG height, width, weight;
        BYTE italic, underline;
        std::u16string text;
    };
    const Case cases[] = {
        {u"Arial", -16, 0, FW_NORMAL, 0, 0, u"Quill, 12!"},
        {u"Arial", -23, 0, FW_BOLD, 1, 0, u"Wgjy"},
        {u"Times New Roman", -20, 0, FW_NORMAL, 0, 0, u"fi AV"},
        {u"Arial", -16, 12, FW_NORMAL, 0, 0, u"wide"},    // stretched
        {u"Arial", -16, 0, FW_NORMAL, 0, 0, u"a\u4E2Db"}, // a character from another font
        // Beyond the first plane: two units, the first advancing nothing.
        {u"Wingdings", -20, 0, FW_NORMAL, 0, 0, u"\U0001F5F9\u25A0\U0001F4C2"},
    };
    for (const Case& k : cases) {
        LOGFONTW log{};
        log.lfHeight = k.height, log.lfWidth = k.width, log.lfWeight = k.weight;
        log.lfItalic = k.italic, log.lfUnderline = k.underline;
        std::copy(k.face, k.face + std::char_traits<char16_t>::length(k.face), log.lfFaceName);
        Canvas placed(260, 50, 32), single(260, 50, 32);
        const int advance = int(-k.height * 3 / 2);
        const auto units = [&](size_t i) { return QChar::isHighSurrogate(k.text[i]) ? 2 : 1; };
        std::vector<INT> dx;
        for (size_t i = 0; i < k.text.size(); i += size_t(units(i))) {
            if (units(i) == 2) dx.push_back(0);
            dx.push_back(advance);
        }
        for (Canvas* c : {&placed, &single}) {
            c->fill(kUntouched);
            SetBkMode(c->dc(), TRANSPARENT);
        }
        Selected a(placed.dc(), CreateFontIndirectW(&log)), b(single.dc(), CreateFontIndirectW(&log));
        ASSERT_TRUE(ExtTextOutW(placed.dc(), 5, 10, 0, nullptr, k.text.data(), UINT(k.text.size()), dx.data()));
        for (size_t i = 0, n = 0; i < k.text.size(); i += size_t(units(i)), ++n)
            ASSERT_TRUE(TextOutW(single.dc(), 5 + int(n) * advance, 10, &k.text[i], units(i)));
        int differ = 0, inked = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 260; ++x) differ += placed.at(x, y) != single.at(x, y), inked += placed.at(x, y) != kUntouched;
        EXPECT_GT(inked, 20) << int(&k - cases);
        EXPECT_EQ(differ, 0) << int(&k - cases);
    }
    // The underline runs along the whole text, whatever its advances, as the system rules it:
    // some row below the baseline is inked from the first origin to the last advance's end.
    LOGFONTW log{};
    log.lfHeight = -16, log.lfUnderline = 1;
    Canvas c(260, 50, 32);
    c.fill(kUntouched);
    Selected font(c.dc(), CreateFontIndirectW(&log));
    SetBkMode(c.dc(), TRANSPARENT);
    SetTextAlign(c.dc(), TA_BASELINE);
    const INT dx[4] = {24, 24, 24, 24};
    ASSERT_TRUE(ExtTextOutW(c.dc(), 5, 30, 0, nullptr, u"line", 4, dx));
    bool whole = false;
    for (int y = 30; y < 36 && !whole; ++y) {
        whole = true;
        for (int x = 6; x < 5 + 96 - 1; ++x) whole = whole && c.at(x, y) != kUntouched;
    }
    EXPECT_TRUE(whole);
}

// An 8-bpp DIB whose colours are the 256 greys in order takes grey text by its levels: each
// index is the level that the same text leaves on 32 bpp, text over text, over an opaque
// background, within a clip with a hole or a clipping rectangle, turned. A colour that is no
// grey, or a table that is not quite the greys, ends at the colour of the table nearest to
// what 32 bpp shows (one text, so that no second one mixes with a colour already matched).
TEST(Text, GreyLevelsTakeTextAsThirtyTwoBitsDo) {
    const auto nearest = [](const std::vector<RGBQUAD>& table, uint32_t bgra) {
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < int(table.size()); ++i) {
            const int r = int(bgra >> 16 & 0xFF) - table[size_t(i)].rgbRed, g = int(bgra >> 8 & 0xFF) - table[size_t(i)].rgbGreen,
                      b = int(bgra & 0xFF) - table[size_t(i)].rgbBlue;
            if (r * r + g * g + b * b < bestDistance) bestDistance = r * r + g * g + b * b, best = i;
        }
        return best;
    };
    std::vector<RGBQUAD> greys, almost;
    for (int i = 0; i < 256; ++i) greys.push_back(quad(i, i, i));
    almost = greys;
    almost[200] = quad(200, 200, 201);
    struct Case {
        const std::vector<RGBQUAD>* table;
        COLORREF color;
        bool opaque, clipped, oneText;
        LONG escapement;
    };
    const Case cases[] = {
        {&greys, RGB(255, 255, 255), false, false, false, 0}, {&greys, RGB(90, 90, 90), true, false, false, 0},
        {&greys, RGB(0, 0, 0), false, true, false, 0},        {&greys, RGB(200, 200, 200), false, true, false, 300},
        {&greys, RGB(255, 40, 40), false, false, true, 0},     {&almost, RGB(255, 255, 255), false, false, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << int(&k - cases));
        const std::vector<RGBQUAD>& table = *k.table;
        const auto start = [](int x, int y) { return (x * 7 + y * 3) % 256; };
        Canvas levels(230, 70, 8, true, table), wide(230, 70, 32);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 230; ++x) {
                const RGBQUAD& q = table[size_t(start(x, y))];
                levels.set(x, y, uint32_t(start(x, y)));
                wide.set(x, y, uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue);
            }
        LOGFONTW log{};
        log.lfHeight = -19, log.lfItalic = 1, log.lfEscapement = k.escapement;
        for (Canvas* c : {&levels, &wide}) {
            Selected font(c->dc(), CreateFontIndirectW(&log));
            SetTextColor(c->dc(), k.color);
            SetBkColor(c->dc(), RGB(128, 128, 128));
            SetBkMode(c->dc(), k.opaque ? OPAQUE : TRANSPARENT);
            if (k.clipped) {
                IntersectClipRect(c->dc(), 4, 2, 200, 66);
                ExcludeClipRect(c->dc(), 50, 10, 70, 40);
            }
            const std::u16string text = u"Wavy grey text";
            ASSERT_TRUE(TextOutW(c->dc(), 6, 8, text.data(), int(text.size())));
            if (k.oneText) continue;
            ASSERT_TRUE(TextOutW(c->dc(), 9, 14, text.data(), int(text.size())));
            const RECT within{20, 30, 150, 60};
            ASSERT_TRUE(ExtTextOutW(c->dc(), 12, 35, ETO_CLIPPED, &within, text.data(), UINT(text.size()), nullptr));
        }
        int changed = 0;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 230; ++x) {
                ASSERT_EQ(levels.at(x, y), uint32_t(nearest(table, wide.at(x, y)))) << x << ", " << y;
                changed += levels.at(x, y) != uint32_t(start(x, y));
            }
        EXPECT_GT(changed, 300);
    }
}

// White text on black shows, in each colour byte, exactly the coverage that QPainter's
// antialiased text leaves in an 8-bit alpha image at the same place: glyphs of one font and
// of fallback fonts, overlapping italics, lines under and through, a turn, right-to-left
// text, marks, joiners and a tab. Each text is measured first, as a caller placing it does,
// and its extent is Qt's advance: the line shaped to measure it is the one drawn.
TEST(Text, CoverageIsQtsAntialiasedCoverageExactly) {
    struct Case {
        const char* name;
        const char16_t* text;
        LONG height, weight, escapement;
        BYTE italic, underline, strikeOut;
        bool glyphByGlyph;  // set by whole-pixel advances, not shaped
    };
    const Case cases[] = {
        {"plain", u"The quick brown fox jumps over the lazy dog, 0123456789", -16, 400, 0, 0, 0, 0, true},
        {"bold italic, overlapping", u"ffj AVAWAy fjord Wolf", -13, 700, 0, 1, 0, 0, true},
        {"fallback fonts", u"\u00C4\u00D6 caf\u00E9 \u2192 \u2713 \u4E2D\u6587", -18, 400, 0, 0, 0, 0, false},
        {"lined", u"Under and through", -15, 400, 0, 0, 1, 1, true},
        {"turned", u"Turned by 33 degrees", -17, 400, 330, 0, 0, 0, true},
        {"right to left first", u"\u05E9\u05DC\u05D5\u05DD 123 \u0627\u0644\u0639\u0631\u0628\u064A\u0629 abc", -16, 400, 0, 0, 0, 0, false},
        {"marks and joiners", u"e\u0301 a\u0308\u0323 soft\u00ADhyphen zero\u200Bwidth \u0928\u092E\u0938\u094D\u0924\u0947", -16, 400, 0, 0, 0, 0, false},
        {"tab", u"A tab\there, drawn as Qt draws it", -16, 400, 0, 0, 0, 0, false},
    };
    constexpr int W = 560, H = 240, X = 23, Y = 151;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LOGFONTW log{};
        log.lfHeight = k.height, log.lfWeight = k.weight, log.lfEscapement = k.escapement;
        log.lfItalic = k.italic, log.lfUnderline = k.underline, log.lfStrikeOut = k.strikeOut;
        const std::u16string text(k.text);
        Canvas c(W, H, 32);
        c.fill(0);
        Selected font(c.dc(), CreateFontIndirectW(&log));
        SetBkMode(c.dc(), TRANSPARENT);
        SetTextColor(c.dc(), RGB(255, 255, 255));
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32W(c.dc(), text.data(), int(text.size()), &extent));
        ASSERT_TRUE(TextOutW(c.dc(), X, Y, text.data(), int(text.size())));

        const QFont qfont = detail::qtFont(log);
        const QString qtext = QString::fromStdU16String(text);
        // Text set glyph by glyph: each glyph at the sum of the hinted advances before it.
        const QRawFont raw = QRawFont::fromFont(qfont);
        const QList<quint32> glyphs = raw.glyphIndexesForString(qtext);
        QList<QPointF> origins;
        double pen = 0;
        for (const QPointF& a : raw.advancesForGlyphIndexes(glyphs))
            origins.push_back({pen, 0}), pen += std::lround(a.x());
        EXPECT_EQ(!detail::shapedText(log, qfont, qtext).advances.empty(), k.glyphByGlyph);
        EXPECT_EQ(extent.cx, std::lround(k.glyphByGlyph ? pen : QFontMetricsF(qfont).horizontalAdvance(qtext)));
        QImage expected(W, H, QImage::Format_Alpha8);
        expected.fill(0);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(X, Y);
            p.rotate(-k.escapement / 10.0);
            p.translate(0, detail::cellMetrics(qfont).ascent);  // the reference point at the top
            p.setFont(qfont);
            if (k.glyphByGlyph) {
                QGlyphRun run;
                run.setRawFont(raw);
                run.setGlyphIndexes(glyphs);
                run.setPositions(origins);
                p.drawGlyphRun(QPointF(0, 0), run);
                const QFontMetricsF fm(qfont);
                if (k.underline) p.fillRect(QRectF(0, std::ceil(fm.underlinePos()) + 0.5 - fm.lineWidth() / 2, pen, fm.lineWidth()), Qt::black);
                if (k.strikeOut) p.fillRect(QRectF(0, -fm.strikeOutPos() - fm.lineWidth() / 2, pen, fm.lineWidth()), Qt::black);
            } else {
                p.drawText(QPointF(0, 0), qtext);
            }
        }
        int inked = 0, differing = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t shown = c.at(x, y);
                const uint8_t want = expected.constScanLine(y)[x];
                inked += want != 0;
                differing += (shown & 0xFF) != want || ((shown >> 8) & 0xFF) != want || (shown >> 24) != 0;
            }
        EXPECT_GT(inked, 250);  // fewer where the face's gasp table has the size drawn unsmoothed
        EXPECT_EQ(differing, 0);
    }
}

// Text without advances as the system sets it: each character's glyph at a whole pixel,
// advancing by its own hinted advance, with no kerning between them and no ligature
// joining them; the cell's ascent and descent from the face's usWinAscent and
// usWinDescent, rounded (the ascents are those the reference's text stands on, for the
// office names' faces at 16 pixels).
TEST(Text, WithoutAdvancesEachGlyphStandsOnAWholePixelUnkernedAndUnjoined) {
    struct Case {
        const char16_t* face;
        std::u16string pair;  // kerned or joined where text is shaped
        LONG ascent, descent;
    };
    for (const Case& k : {Case{u"Arial", u"AV", 14, 3}, Case{u"Calibri", u"fi", 15, 4}, Case{u"Cambria", u"To", 17, 4}}) {
        LOGFONTW log{};
        log.lfHeight = -16;
        std::copy(k.face, k.face + std::char_traits<char16_t>::length(k.face), log.lfFaceName);
        Canvas together(60, 30, 32), apart(60, 30, 32);
        for (Canvas* c : {&together, &apart}) {
            c->fill(kUntouched);
            SelectObject(c->dc(), CreateFontIndirectW(&log));
            SetBkMode(c->dc(), TRANSPARENT);
        }
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(together.dc(), &tm));
        EXPECT_EQ(tm.tmAscent, k.ascent);
        EXPECT_EQ(tm.tmDescent, k.descent);
        SIZE both{}, first{}, second{};
        ASSERT_TRUE(GetTextExtentPoint32W(together.dc(), k.pair.data(), 2, &both));
        ASSERT_TRUE(GetTextExtentPoint32W(together.dc(), k.pair.data(), 1, &first));
        ASSERT_TRUE(GetTextExtentPoint32W(together.dc(), k.pair.data() + 1, 1, &second));
        EXPECT_EQ(both.cx, first.cx + second.cx);
        EXPECT_EQ(CharacterAdvances(together.dc(), k.pair.data(), 2), (std::vector<double>{double(first.cx), double(second.cx)}));
        ASSERT_TRUE(TextOutW(together.dc(), 5, 5, k.pair.data(), 2));
        ASSERT_TRUE(TextOutW(apart.dc(), 5, 5, k.pair.data(), 1));
        ASSERT_TRUE(TextOutW(apart.dc(), 5 + first.cx, 5, k.pair.data() + 1, 1));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) ASSERT_EQ(together.at(x, y), apart.at(x, y)) << std::string(k.pair.begin(), k.pair.end());
    }
    // The advances are the hinted ones, as the reference sets "Hl" in playback: 14 pixels in
    // Arial and in Times New Roman at 16, drawn in whole pixels there, where their outlines'
    // advances would round to 12 and 4.
    for (const auto& [face, height, width] : {std::tuple{u"Arial", -16, 14}, std::tuple{u"Times New Roman", -16, 14}}) {
        LOGFONTW log{};
        log.lfHeight = height;
        std::copy(face, face + std::char_traits<char16_t>::length(face), log.lfFaceName);
        Canvas c(8, 8, 32);
        Selected font(c.dc(), CreateFontIndirectW(&log));
        SetTextSmoothingByFace(c.dc(), true);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(c.dc(), u"Hl", 2, &size));
        EXPECT_EQ(size.cx, width) << height;
    }
}

// Smoothing in playback, as the system's standard font smoothing has it by the face's gasp
// table: Arial's twin is drawn in whole pixels from 9 to 17 pixels and in greys above;
// Calibri's in greys at every size. The LOGFONT's quality can say otherwise: never
// smoothed, or (ClearType) always. Elsewhere text is always smoothed.
TEST(Text, SmoothedInPlaybackWhereTheFacesGaspTableSays) {
    struct Case {
        const char16_t* face;
        LONG height;
        BYTE quality;
        bool byFace, greys;
    };
    const Case cases[] = {{u"Arial", -13, 0, true, false}, {u"Arial", -17, 4, true, false},
                          {u"Arial", -24, 0, true, true},  {u"Calibri", -13, 4, true, true},
                          {u"Arial", -24, 3, true, false}, {u"Arial", -13, 5, true, true},
                          {u"Arial", -13, 0, false, true}};
    for (const Case& k : cases) {
        LOGFONTW log{};
        log.lfHeight = k.height, log.lfQuality = k.quality;
        std::copy(k.face, k.face + std::char_traits<char16_t>::length(k.face), log.lfFaceName);
        Canvas c(200, 40, 32);
        c.fill(0x00FFFFFF);
        Selected font(c.dc(), CreateFontIndirectW(&log));
        SetBkMode(c.dc(), TRANSPARENT);
        SetTextSmoothingByFace(c.dc(), k.byFace);
        ASSERT_TRUE(TextOutW(c.dc(), 4, 4, u"Smooth curves, 0123", 19));
        int black = 0, grey = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x) {
                const uint32_t v = c.at(x, y) & 0xFF;
                black += v == 0, grey += v != 0 && v != 0xFF;
            }
        EXPECT_GT(black, 10) << int(&k - cases);
        EXPECT_EQ(grey > 0, k.greys) << int(&k - cases);
    }
}

// Lines measured on a thread that has ended, then pushed out of what is remembered by other
// lines and measured again, draw as they did: nothing of the ended thread's fonts is used
// or freed twice (the sanitizer watches).
TEST(Text, LinesShapedOnAnEndedThreadDrawAlike) {
    LOGFONTW log{};
    log.lfHeight = -15;
    const auto line = [](int i) { return u"Line " + std::u16string(1, char16_t(u'A' + i % 26)) + u" of forty"; };
    const auto drawAll = [&](Canvas& c) {
        Selected font(c.dc(), CreateFontIndirectW(&log));
        SetBkMode(c.dc(), TRANSPARENT);
        SetTextColor(c.dc(), RGB(255, 255, 255));
        for (int i = 0; i < 40; ++i) {
            const std::u16string text = line(i);
            SIZE size{};
            GetTextExtentPoint32W(c.dc(), text.data(), int(text.size()), &size);
            TextOutW(c.dc(), (i % 4) * 100, (i / 4) * 20, text.data(), int(text.size()));
        }
    };
    Canvas onThread(400, 200, 32), onMain(400, 200, 32), again(400, 200, 32);
    onThread.fill(0), onMain.fill(0), again.fill(0);
    std::thread([&] { drawAll(onThread); }).join();
    drawAll(onMain);
    drawAll(again);
    const size_t bytes = size_t(onMain.stride()) * 200;
    EXPECT_GT(std::count_if(onMain.bits(), onMain.bits() + bytes, [](uint8_t b) { return b != 0; }), 5000);
    EXPECT_EQ(std::memcmp(onThread.bits(), onMain.bits(), bytes), 0);
    EXPECT_EQ(std::memcmp(again.bits(), onMain.bits(), bytes), 0);
}

// Helper threads asking for fonts at once, each in the order the others are not, get what
// one thread gets alone: the same fonts, cells and line widths, none torn or mixed up.
TEST(Fonts, ThreadsAskingAtOnceGetWhatOneThreadGets) {
    ASSERT_TRUE(detail::fontSystemReady());
    struct Face {
        std::u16string name;
        LONG height, weight;
        BYTE italic, quality;
        bool byFace;
    };
    const Face faces[] = {
        {u"Arial", -15, FW_NORMAL, 0, 0, true},         {u"Times New Roman", 22, FW_NORMAL, 0, 0, false},
        {u"Courier New", -12, FW_BOLD, 0, 0, true},     {u"Verdana", -18, FW_NORMAL, 1, 0, false},
        {u"Calibri", -40, 300, 0, 3, true},             {u"Georgia", 30, 900, 1, 0, true},
        {u"Tahoma", -9, FW_NORMAL, 0, 0, true},         {u"MS Gothic", -16, FW_NORMAL, 0, 0, false},
        {u"No Such Face", -20, FW_NORMAL, 0, 0, false}, {u"Arial", -15, FW_NORMAL, 0, 0, false},
    };
    const QString lines[] = {QStringLiteral("Quick brown fox 123"), QStringLiteral("Wolf & Vase"),
                             QString::fromUtf16(u"\u0645\u0631\u062D\u0628\u0627")};  // Arabic: Qt shapes it
    struct Seen {
        QFont font;
        QString family;
        detail::CellMetrics cell;
        std::vector<std::pair<double, std::vector<int>>> widths;
        bool operator==(const Seen& o) const {
            return font == o.font && family == o.family && cell.ascent == o.cell.ascent &&
                   cell.descent == o.cell.descent && widths == o.widths;
        }
    };
    const auto ask = [&](const Face& face) {
        LOGFONTW log{};
        log.lfHeight = face.height, log.lfWeight = face.weight, log.lfItalic = face.italic;
        log.lfQuality = face.quality;
        std::copy(face.name.begin(), face.name.end(), log.lfFaceName);
        Seen seen{detail::qtFont(log, face.byFace), {}, {}, {}};
        seen.family = QFontInfo(seen.font).family();
        seen.cell = detail::cellMetrics(seen.font);
        for (const QString& line : lines) {
            const detail::ShapedText shaped = detail::shapedText(log, seen.font, line);
            seen.widths.emplace_back(shaped.advance, shaped.advances);
        }
        return seen;
    };
    constexpr size_t kFaces = std::size(faces);
    std::vector<Seen> alone;
    for (const Face& face : faces) alone.push_back(ask(face));

    constexpr int kThreads = 6, kRounds = 80;
    std::atomic<int> ready{0}, differ{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round)
                for (size_t k = 0; k < kFaces; ++k) {
                    const size_t f = (k * size_t(t + 1) + size_t(round)) % kFaces;
                    if (!(ask(faces[f]) == alone[f])) differ.fetch_add(1);
                }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(differ.load(), 0);
    // The first face's line is set glyph by glyph and the Arabic one shaped by Qt, so both
    // kinds of result were compared.
    EXPECT_FALSE(alone[0].widths[0].second.empty());
    EXPECT_TRUE(alone[0].widths[2].second.empty());
    EXPECT_GT(alone[0].widths[2].first, 0);
}

// Text hundreds of pixels high is filled from its outlines rather than drawn as glyph
// images: it covers what QPainter's text covers, and a character no font has takes the
// font's own missing-glyph box, hollow, as it would without fallback fonts.
TEST(Text, LargeTextIsFilledFromItsOutlines) {
    struct Case {
        std::u16string text;
        BYTE underline;
        bool placed;
    };
    for (const Case& k : {Case{u"Hg", 0, false}, Case{u"AV", 1, false}, Case{u"Wy", 0, true}}) {
        SCOPED_TRACE(std::string(k.text.begin(), k.text.end()));
        LOGFONTW log{};
        log.lfHeight = -600, log.lfUnderline = k.underline;
        Canvas c(900, 700, 32);
        c.fill(kUntouched);
        Selected font(c.dc(), CreateFontIndirectW(&log));
        SetBkMode(c.dc(), TRANSPARENT);
        SetTextAlign(c.dc(), TA_BASELINE);
        const std::vector<INT> dx(k.text.size(), 450);
        ASSERT_TRUE(ExtTextOutW(c.dc(), 20, 560, 0, nullptr, k.text.data(), UINT(k.text.size()),
                                k.placed ? dx.data() : nullptr));
        QImage expected(900, 700, QImage::Format_Alpha8);
        expected.fill(0);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            const QFont qfont = detail::qtFont(log);
            p.setFont(qfont);
            // Each character at its origin: 450 pixels apart, or set glyph by glyph at whole
            // pixels, without kerning.
            const QString whole = QString::fromUtf16(k.text.data(), qsizetype(k.text.size()));
            const QRawFont raw = QRawFont::fromFont(qfont);
            const QList<QPointF> advances =
                raw.advancesForGlyphIndexes(raw.glyphIndexesForString(whole));
            double x = 20;
            for (qsizetype i = 0; i < whole.size(); ++i) {
                p.drawText(QPointF(x, 560), whole.mid(i, 1));
                x += k.placed ? 450 : double(std::lround(advances[i].x()));
            }
        }
        int inked = 0, differ = 0;
        for (int y = 0; y < 700; ++y)
            for (int x = 0; x < 900; ++x) {
                const bool ours = c.at(x, y) != kUntouched, theirs = expected.constScanLine(y)[x] != 0;
                inked += ours, differ += ours != theirs;
            }
        EXPECT_GT(inked, 20000);
        EXPECT_LT(differ, inked / 500) << "beyond the glyphs' edges";
    }

    // U+0C00 is in none of the installed fonts: at 600 pixels, and turned at 3000 pixels
    // over a small canvas.
    LOGFONTW log{};
    log.lfHeight = -600;
    for (const LONG escapement : {0, 330}) {
        log.lfEscapement = escapement;
        Canvas c(300, 700, 32);
        c.fill(kUntouched);
        Selected font(c.dc(), CreateFontIndirectW(&log));
        SetBkMode(c.dc(), TRANSPARENT);
        SetTextAlign(c.dc(), TA_BASELINE);
        const char16_t lacking = u'\u0C00';
        ASSERT_TRUE(TextOutW(c.dc(), 20, 600, &lacking, 1));
        const RECT box = inked(c);
        ASSERT_GT(box.right - box.left, 60) << escapement;
        ASSERT_GT(box.bottom - box.top, 200) << escapement;
        if (escapement == 0) {
            EXPECT_EQ(c.at((box.left + box.right) / 2, (box.top + box.bottom) / 2), kUntouched) << "hollow";
        }
        log.lfHeight = -3000;
    }
}

// Text in a path: the outlines of the glyphs the same call draws, at the same place,
// upright or turned, placed by advances or not, with the underline's bar; nothing drawn.
TEST(Text, OutlinesAreThoseOfTheGlyphsTheCallDraws) {
    struct Case {
        const char* what;
        std::optional<TextTransform> turn;
        bool placed;
        BYTE underline;
        UINT align;
    };
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    const Case cases[] = {
        {"upright", std::nullopt, false, 0, TA_TOP},
        {"placed, on the baseline", std::nullopt, true, 0, TA_BASELINE | TA_CENTER},
        {"underlined, at the right", std::nullopt, false, 1, TA_BOTTOM | TA_RIGHT},
        {"turned and sheared", TextTransform{c30, -s30, s30 + 0.3 * c30, c30 - 0.3 * s30}, false, 0, TA_TOP},
    };
    constexpr int kW = 200, kH = 140;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LOGFONTW log{};
        log.lfHeight = -40, log.lfUnderline = k.underline;
        std::memcpy(log.lfFaceName, u"Arial", 12);
        const std::u16string text = u"Sign";
        const std::vector<INT> dx(text.size(), 30);
        const INT* advances = k.placed ? dx.data() : nullptr;
        Canvas drawn(kW, kH, 32), outlined(kW, kH, 32);
        drawn.fill(0xFFFFFFFF);
        outlined.fill(kUntouched);
        for (Canvas* c : {&drawn, &outlined}) {
            SelectObject(c->dc(), CreateFontIndirectW(&log));
            SetTextAlign(c->dc(), k.align | TA_UPDATECP);
            SetBkMode(c->dc(), OPAQUE);
            MoveToEx(c->dc(), 100, 60, nullptr);
        }
        if (k.turn)
            ASSERT_TRUE(TransformedTextOut(drawn.dc(), 100, 60, *k.turn, 0, nullptr, text.data(), UINT(text.size()), advances));
        else
            ASSERT_TRUE(ExtTextOutW(drawn.dc(), 100, 60, 0, nullptr, text.data(), UINT(text.size()), advances));
        const std::vector<Figure> outlines =
            TextOutlines(outlined.dc(), 100, 60, k.turn ? &*k.turn : nullptr, 0, text.data(), UINT(text.size()), advances);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) ASSERT_EQ(outlined.at(x, y), kUntouched) << "drawn at " << x << "," << y;
        POINT afterDrawing{}, afterOutlines{};
        GetCurrentPositionEx(drawn.dc(), &afterDrawing);
        GetCurrentPositionEx(outlined.dc(), &afterOutlines);
        EXPECT_EQ(afterOutlines.x, afterDrawing.x);
        EXPECT_EQ(afterOutlines.y, afterDrawing.y);
        // The outlines filled by Qt's own antialiasing cover what the drawn glyphs cover.
        QImage filled(kW, kH, QImage::Format_Alpha8);
        filled.fill(0);
        {
            QPainter p(&filled);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            for (const Figure& f : outlines) {
                QPolygonF polygon;
                for (const PointD& q : f) polygon << QPointF(q.x, q.y);
                path.addPolygon(polygon);
                path.closeSubpath();
            }
            path.setFillRule(Qt::OddEvenFill);
            p.fillPath(path, Qt::black);
        }
        // Rasterisers differ at the edges, and hints move the drawn glyphs' edges by a part of
        // a pixel: the ink and its centre are compared.
        double ink = 0, inkX = 0, inkY = 0, fill = 0, fillX = 0, fillY = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double d = (255 - (drawn.at(x, y) & 0xFF)) / 255.0, f = filled.constScanLine(y)[x] / 255.0;
                ink += d, inkX += d * x, inkY += d * y;
                fill += f, fillX += f * x, fillY += f * y;
            }
        ASSERT_GT(ink, 500);
        EXPECT_NEAR(fill / ink, 1.0, 0.05);
        EXPECT_NEAR(fillX / fill, inkX / ink, 0.6);
        EXPECT_NEAR(fillY / fill, inkY / ink, 0.6);
    }
    // With a window, the glyphs wholly outside it are left out: of "Sign" from x = 10, the
    // window from x = 50 keeps some of the figures, each one of those without it.
    Canvas c(200, 140, 32);
    LOGFONTW log{};
    log.lfHeight = -40;
    Selected font(c.dc(), CreateFontIndirectW(&log));
    const std::vector<Figure> all = TextOutlines(c.dc(), 10, 60, nullptr, 0, u"Sign", 4, nullptr);
    const CurveWindow window{50, 0, 200, 140};
    const std::vector<Figure> some = TextOutlines(c.dc(), 10, 60, nullptr, 0, u"Sign", 4, nullptr, &window);
    EXPECT_GT(some.size(), 0u);
    EXPECT_LT(some.size(), all.size());
    const auto same = [](const Figure& a, const Figure& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](PointD p, PointD q) { return p.x == q.x && p.y == q.y; });
    };
    for (const Figure& f : some)
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Figure& g) { return same(f, g); }));
}

TEST(Metafiles, HandlesAreTheirOwnKindAndHoldTheirBytes) {
    const BYTE wmf[] = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const HMETAFILE m = SetMetaFileBitsEx(sizeof(wmf), wmf);
    const HENHMETAFILE e = SetEnhMetaFileBits(sizeof(wmf), wmf);
    EXPECT_EQ(GetObjectType(m), OBJ_METAFILE);
    EXPECT_EQ(GetObjectType(e), OBJ_ENHMETAFILE);
    EXPECT_EQ(GetMetaFileBitsEx(m, 0, nullptr), sizeof(wmf));
    EXPECT_EQ(MetafileRecords(e).size(), sizeof(wmf));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    const HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(GetDIBits(dc, m, 0, 1, nullptr, &info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(SelectObject(dc, e), 0u);
    DeleteDC(dc);
    EXPECT_FALSE(DeleteObject(m));
    EXPECT_FALSE(DeleteMetaFile(e));  // the wrong kind
    EXPECT_TRUE(DeleteMetaFile(m));
    EXPECT_TRUE(DeleteEnhMetaFile(e));
    EXPECT_EQ(GetObjectType(m), 0u);
}

}  // namespace
}  // namespace gdi::test
