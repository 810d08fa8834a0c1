// The symbol fonts' layouts: which faces have one, and characters from their charts.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/picture/metafile/symbol_fonts.h"

namespace picture::test {
namespace {

using detail::SymbolFace;
using detail::symbolCharacter;

gdi::LOGFONTW face(const std::u16string& name) {
    gdi::LOGFONTW f{};
    std::copy(name.begin(), name.end(), f.lfFaceName);
    return f;
}

TEST(SymbolFonts, FacesAreKnownByTheirWholeNameInAnyCase) {
    EXPECT_EQ(detail::symbolFaceOf(face(u"Symbol")), SymbolFace::Symbol);
    EXPECT_EQ(detail::symbolFaceOf(face(u"WINGDINGS")), SymbolFace::Wingdings);
    EXPECT_EQ(detail::symbolFaceOf(face(u"webdings")), SymbolFace::Webdings);
    EXPECT_EQ(detail::symbolFaceOf(face(u"Marlett")), SymbolFace::Marlett);
    for (const char16_t* other : {u"Wingdings 2", u"Symbolic", u"Arial", u"Sym", u"Marlet", u""})
        EXPECT_EQ(detail::symbolFaceOf(face(other)), SymbolFace::None) << std::u16string(other).size();
}

TEST(SymbolFonts, CharactersFromTheCharts) {
    struct Case {
        SymbolFace face;
        char16_t c;
        char32_t drawn;
    };
    const Case cases[] = {
        {SymbolFace::Symbol, u'a', U'\u03B1'},       // alpha
        {SymbolFace::Symbol, 0xF0A5, U'\u221E'},     // infinity, named in the private area
        {SymbolFace::Symbol, 0xD2, U'\u00AE'},       // registered sign
        {SymbolFace::Wingdings, u'l', U'\u25CF'},    // the round bullet
        {SymbolFace::Wingdings, 0xA7, U'\u25AA'},    // the square bullet
        {SymbolFace::Wingdings, 0xF0D8, U'\u2B9A'},  // the arrowhead bullet
        {SymbolFace::Wingdings, 0xFC, U'\u2714'},    // check mark
        {SymbolFace::Wingdings, 0xFE, U'\U0001F5F9'},  // ballot box with a check, beyond the first plane
        {SymbolFace::Wingdings, u'J', U'\u263A'},    // smiling face
        {SymbolFace::Wingdings, 0x81, U'\u2460'},    // circled one
        {SymbolFace::Webdings, u'a', U'\u2714'},     // check mark
        {SymbolFace::Webdings, 0x21, U'\U0001F577'},  // spider
        {SymbolFace::Marlett, u'r', U'\U0001F5D9'},   // the close button's cross
        {SymbolFace::Marlett, u'0', U'\U0001F5D5'},   // minimize
        {SymbolFace::Marlett, u'6', U'\u23F7'},       // a scroll bar's down arrow
        {SymbolFace::Marlett, 0xF061, U'\u2713'},     // the check mark, named in the private area
        {SymbolFace::Marlett, u'n', U'\u25CF'},       // a radio button's face
        {SymbolFace::Marlett, u'z', U'z'},            // no sign known: kept
        {SymbolFace::Wingdings, 0x7F, U'\u007F'},    // no picture: kept
        {SymbolFace::Wingdings, 0x1F, U'\u001F'},    // outside the layout: kept
        {SymbolFace::Webdings, 0x4E2D, U'\u4E2D'},
        {SymbolFace::None, u'l', U'l'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(symbolCharacter(c.face, c.c), c.drawn) << "face " << int(c.face) << " character " << int(c.c);
}

TEST(SymbolFonts, EveryPictureIsACharacterOutsideTheLatinLetters) {
    // A layout row slipped by one would map letters onto letters or leave gaps.
    for (const SymbolFace f : {SymbolFace::Wingdings, SymbolFace::Webdings, SymbolFace::Marlett})
        for (char16_t c = 0x21; c <= 0xFE; ++c) {
            const char32_t drawn = symbolCharacter(f, c);
            if (drawn == c) continue;  // no picture
            EXPECT_GE(drawn, U'\u00B7') << "face " << int(f) << " character " << int(c);
        }
}

}  // namespace
}  // namespace picture::test
