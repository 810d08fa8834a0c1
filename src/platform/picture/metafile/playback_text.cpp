// Text records: characters or glyph indices at a logical point, with their advances,
// the WMF spacing attributes, and text kept as bytes in a code page; upright, or turned
// with the world transform in the advanced graphics mode.

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/picture/metafile/playback_state.h"
#include "platform/picture/metafile/playback_units.h"
#include "platform/picture/metafile/symbol_fonts.h"

namespace picture::detail {

using namespace gdi;

namespace {

// Device advances rounded by their running sums, so that rounding never accumulates;
// with `pairs` x and y alternate.
std::vector<INT> roundedAdvances(const std::vector<double>& device, bool pairs) {
    std::vector<INT> out;
    out.reserve(device.size());
    double sum[2] = {0, 0}, placed[2] = {0, 0};
    for (size_t i = 0; i < device.size(); ++i) {
        const size_t axis = pairs ? i % 2 : 0;
        sum[axis] += device[i];
        const double next = std::round(sum[axis]);
        out.push_back(INT(std::clamp(next - placed[axis], -1e6, 1e6)));
        placed[axis] = next;
    }
    return out;
}

// Text in a symbol face's layout as the Unicode characters it draws. A character beyond the
// first plane takes two units: the first advances nothing, the second the character's
// advance, so that both are drawn at the character's place.
void symbolsAsUnicode(SymbolFace face, std::u16string& text, std::vector<double>& dx, bool pairs) {
    const size_t per = pairs ? 2 : 1;
    const bool advances = dx.size() >= text.size() * per;
    std::u16string out;
    std::vector<double> outDx;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = symbolCharacter(face, text[i]);
        if (c > 0xFFFF) {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            if (advances) outDx.insert(outDx.end(), per, 0.0);
        }
        out.push_back(char16_t(c > 0xFFFF ? 0xDC00 + ((c - 0x10000) & 0x3FF) : c));
        if (advances) outDx.insert(outDx.end(), dx.begin() + std::ptrdiff_t(i * per), dx.begin() + std::ptrdiff_t((i + 1) * per));
    }
    text = std::move(out);
    if (advances) dx = std::move(outDx);
}

// Where text is laid out: in the advanced graphics mode, in text space (the logical space
// scaled by the transform's scale along y), which the rest of the transform turns, shears or
// mirrors on the device; otherwise upright, only its size and place following the mapping.
struct TextSpace {
    double sx, sy;                         // text units per logical unit, along x and y
    std::optional<gdi::TextTransform> turn;  // text space to the device; none: upright
    double stretch = 1;                    // the most the turn lengthens a text unit
};

TextSpace textSpace(const Affine& m, bool advanced) {
    const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    if (!advanced || sy == 0) return {sx, sy, std::nullopt};
    const gdi::TextTransform turn{m.a / sy, m.b / sy, m.c / sy, m.d / sy};
    // A turn this close to none moves no glyph by a tenth of a pixel across a thousand.
    constexpr double kNone = 1e-4;
    const bool upright = std::fabs(turn.m11 - 1) < kNone && std::fabs(turn.m12) < kNone &&
                         std::fabs(turn.m21) < kNone && std::fabs(turn.m22 - 1) < kNone;
    if (upright) return {sy, sy, std::nullopt};
    return {sy, sy, turn, std::max({1.0, std::hypot(turn.m11, turn.m12), std::hypot(turn.m21, turn.m22)})};
}

// The record's advances in text units, x and y alternating with `pairs`.
std::vector<double> inTextUnits(const std::vector<double>& dx, bool pairs, const TextSpace& space) {
    std::vector<double> units;
    units.reserve(dx.size());
    for (size_t i = 0; i < dx.size(); ++i) units.push_back(dx[i] * (pairs && i % 2 ? space.sy : space.sx));
    return units;
}

// The text drawn at its device reference point, upright or turned; the opaque and clipping
// rectangle is `upright` for upright text and the parallelogram `corners` for turned text.
// With `outlines`, the glyphs' outlines instead, nothing drawn.
void drawAt(HDC dc, PointD p, const TextSpace& space, UINT options, const RECT* upright,
            const std::array<PointD, 4>* corners, const std::u16string& shown, const std::vector<INT>& advances,
            std::vector<Figure>* outlines, const CurveWindow& window) {
    const int x = roundedCoordinate(p.x), y = roundedCoordinate(p.y);
    const INT* dx = advances.empty() ? nullptr : advances.data();
    if (outlines)
        *outlines = TextOutlines(dc, x, y, space.turn ? &*space.turn : nullptr, options, shown.data(),
                                 UINT(shown.size()), dx, &window);
    else if (space.turn)
        TransformedTextOut(dc, x, y, *space.turn, options, corners ? corners->data() : nullptr, shown.data(),
                           UINT(shown.size()), dx);
    else
        ExtTextOutW(dc, x, y, options, upright, shown.data(), UINT(shown.size()), dx);
}

}  // namespace

void Playback::text(double x, double y, UINT options, const std::optional<std::array<double, 4>>& rect,
                    const std::u16string& s, std::vector<double> dx, bool advanced) {
    const bool updateCp = (state_.textAlign & TA_UPDATECP) != 0;
    if (updateCp) x = state_.position.x, y = state_.position.y;
    const bool glyphs = (options & ETO_GLYPH_INDEX) != 0, pairs = (options & ETO_PDY) != 0;
    const Affine& m = transform();
    const TextSpace space = textSpace(m, advanced);
    const PointD p = toDevice(x, y);
    RECT r{};
    std::array<PointD, 4> corners{};
    if (rect) {
        const auto [left, top, right, bottom] = *rect;
        r = deviceRect(*this, left, top, right, bottom);
        corners = {toDevice(left, top), toDevice(right, top), toDevice(right, bottom), toDevice(left, bottom)};
    }
    // A symbol font's characters are its own; the platform's faces know them by their
    // Unicode names.
    std::u16string shown = s;
    if (const SymbolFace face = symbolFaceOf(state_.font.font); !glyphs && face != SymbolFace::None)
        symbolsAsUnicode(face, shown, dx, pairs);

    std::vector<double> units = inTextUnits(dx, pairs, space);
    // The coverage the text paints: its advance and a font height of padding each way.
    const double h = std::clamp(std::fabs(fontPixels(state_.font.font.lfHeight, space.sy)), 16.0, kMaxFontPixels);
    double advance = 0;
    for (double v : units) advance += std::fabs(v);
    if (units.empty()) advance = h * double(shown.size());
    const double extra = state_.charExtra * space.sx;
    const bool spaced = dx.empty() && !glyphs && (extra != 0 || (state_.breakExtra != 0 && state_.breakCount > 0));
    if (spaced) advance += std::fabs(extra) * double(shown.size()) + std::fabs(state_.breakExtra * space.sx);
    // Without characters the call only fills its opaque rectangle, as a shading made of
    // such calls does.
    const double k = space.stretch;
    const double box = shown.empty() ? 0 : 3 * h * k;
    spend(budget_.text((advance + 2 * h) * k, box, shown.size(), h * k) +
          (rect && (options & ETO_OPAQUE) ? budget_.blitPixels(r) : 0));
    if (!shown.empty()) {
        std::string font(reinterpret_cast<const char*>(&state_.font.font), sizeof state_.font.font);
        font.append(reinterpret_cast<const char*>(&space.sx), sizeof space.sx);
        font.append(reinterpret_cast<const char*>(&space.sy), sizeof space.sy);
        if (fontsDrawn_.insert(std::move(font)).second) spend(budget_.newFont(shown.size(), h * k));
    }
    apply(FontScale{space.sx, space.sy});
    if (spaced) {
        // Character spacing and justification widen the advances the font gives: every
        // character by the extra, each break character by its share of the break extra.
        units = CharacterAdvances(dc_, shown.data(), int(shown.size()));
        const double perBreak = state_.breakCount > 0 ? state_.breakExtra * space.sx / state_.breakCount : 0;
        for (size_t i = 0; i < units.size(); ++i) units[i] += extra + (shown[i] == u' ' ? perBreak : 0);
    }
    if (updateCp) {
        // The device draws from its own position and moves it to the text's end.
        SetTextAlign(dc_, state_.textAlign);
        MoveToEx(dc_, roundedCoordinate(p.x), roundedCoordinate(p.y), nullptr);
    }
    const UINT drawn = (spaced ? options & ~ETO_PDY : options) & (ETO_OPAQUE | ETO_CLIPPED | ETO_PDY | ETO_GLYPH_INDEX);
    // Between BeginPath and EndPath the glyphs' outlines join the path.
    std::vector<Figure> outlines;
    drawAt(dc_, p, space, drawn, rect ? &r : nullptr, rect ? &corners : nullptr, shown,
           roundedAdvances(units, pairs && !spaced), inPath_ ? &outlines : nullptr, curveWindow());
    POINT end{};
    if (updateCp && GetCurrentPositionEx(dc_, &end))
        if (const auto back = m.inverse()) state_.position = back->map({double(end.x), double(end.y)});
    release();
    for (Figure& f : outlines) {
        addPathPoints(f.size());
        path_.push_back({std::move(f), true});
    }
}

void Playback::ansiText(double x, double y, UINT options, const std::optional<std::array<double, 4>>& rect,
                        std::span<const uint8_t> bytes, const std::vector<double>& byteDx, bool stopAtNul,
                        bool advanced) {
    const AnsiText::Decoded decoded = ansi_.decode(bytes, state_.font.font, stopAtNul);
    std::vector<double> dx;
    if (!byteDx.empty()) dx = advancesPerCharacter(decoded, byteDx, (options & ETO_PDY) != 0);
    text(x, y, options & ~ETO_GLYPH_INDEX, rect, decoded.text, dx, advanced);
}

}  // namespace picture::detail
