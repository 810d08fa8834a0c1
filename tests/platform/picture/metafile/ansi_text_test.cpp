// Text kept as bytes: each character set's code page, double-byte characters and the
// advances of their bytes, and the symbol set's bytes.

#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

#include "oracles.h"
#include "platform/picture/metafile/ansi_text.h"

namespace picture::test {
namespace {

using detail::AnsiText;

gdi::LOGFONTW fontOf(uint8_t charSet, const std::u16string& face = u"Arial") {
    gdi::LOGFONTW f{};
    f.lfCharSet = charSet;
    std::copy(face.begin(), face.end(), f.lfFaceName);
    return f;
}

std::string hexUnits(const std::u16string& s) {
    std::ostringstream out;
    for (char16_t c : s) out << (out.tellp() > 0 ? "." : "") << std::hex << std::setw(4) << std::setfill('0') << int(c);
    return out.str();
}

std::span<const uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(AnsiText, EachCharacterSetDecodesByItsCodePage) {
    struct Case {
        uint8_t charSet;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {0, "M\x92sila \x80", u"M\u2019sila \u20AC"},           // Western: the apostrophe of the page
        {1, "d\xe9j\xe0", u"d\u00E9j\u00E0"},                    // default: Western too
        {238, "\xa3\xf3\x9f\xbe", u"\u0141\u00F3\u017A\u013E"},  // East European
        {204, "\xcc\xee\xf1", u"\u041C\u043E\u0441"},            // Cyrillic
        {161, "\xc5\xeb", u"\u0395\u03BB"},                      // Greek
        {162, "\xdd\xfd", u"\u0130\u0131"},                      // Turkish
        {177, "\xf9\xec", u"\u05E9\u05DC"},                      // Hebrew
        {178, "\xc7\xe1", u"\u0627\u0644"},                      // Arabic
        {186, "\xc0\xe0", u"\u0104\u0105"},                      // Baltic
        {222, "\xca\xc7", u"\u0E2A\u0E27"},                      // Thai
        {128, "\x93\xfa\x96\x7b a", u"\u65E5\u672C a"},          // Shift-JIS, two bytes a character
        {134, "\xd6\xd0\xce\xc4", u"\u4E2D\u6587"},              // GB 2312
        {136, "\xa4\xa4\xa4\xe5", u"\u4E2D\u6587"},              // Big5
        {129, "\xc7\xd1\xb1\xdb", u"\uD55C\uAE00"},              // Hangul
    };
    AnsiText ansi;
    for (const Case& c : cases) {
        const AnsiText::Decoded d = ansi.decode(bytesOf(c.bytes), fontOf(c.charSet), false);
        EXPECT_EQ(d.text, c.text) << "character set " << int(c.charSet);
        EXPECT_EQ(d.firstByte.size(), d.text.size());
    }
}

TEST(AnsiText, DoubleByteCharactersTakeTheAdvancesOfBothBytes) {
    AnsiText ansi;
    const AnsiText::Decoded d = ansi.decode(bytesOf("a\x93\xfa" "b"), fontOf(128), false);
    ASSERT_EQ(d.text, u"a\u65E5b");
    EXPECT_EQ(d.firstByte, (std::vector<uint32_t>{0, 1, 3}));
    const double advances[] = {10, 20, 4, 7};
    EXPECT_EQ(detail::advancesPerCharacter(d, advances, false), (std::vector<double>{10, 24, 7}));
    // With x and y advances in pairs, each axis sums on its own.
    const double pairs[] = {10, 1, 20, 2, 4, 3, 7, 4};
    EXPECT_EQ(detail::advancesPerCharacter(d, pairs, true), (std::vector<double>{10, 1, 24, 5, 7, 4}));
}

TEST(AnsiText, BadBytesAndTheEndOfTheText) {
    AnsiText ansi;
    // A lead byte at the end, with nothing to pair with (Shift-JIS's default character, the
    // middle dot), and a byte the page lacks.
    EXPECT_EQ(ansi.decode(bytesOf("a\x93"), fontOf(128), false).text, u"a\u30FB");
    EXPECT_EQ(ansi.decode(bytesOf("a\xa4"), fontOf(136), false).text, u"a?");
    EXPECT_EQ(ansi.decode(bytesOf("a\x81"), fontOf(0), false).text, u"a?");
    const std::string withNul("ab\0cd", 5);
    EXPECT_EQ(ansi.decode(bytesOf(withNul), fontOf(0), true).text, u"ab");
    EXPECT_EQ(ansi.decode(bytesOf(withNul), fontOf(0), false).text.size(), 5u);
}

// The double-byte pages against their published tables (Python's codecs, written out by
// tests/fixtures/code_pages/make_double_byte_cases.py): every first byte, with trails at
// the edges of the trail ranges and a letter after, so that a byte taken wrongly for a lead
// shows as a swallowed letter.
TEST(AnsiText, DoubleBytePagesDecodeAsTheirTables) {
    const std::map<int, uint8_t> charSets = {{932, 128}, {936, 134}, {949, 129}, {950, 136}, {1361, 130}};
    std::ifstream in(fixture("code_pages/double_byte_cases.txt"));
    ASSERT_TRUE(in) << "no code_pages/double_byte_cases.txt";
    std::string line;
    std::getline(in, line);  // "# made by ...; trails: 20 3f ..."
    std::vector<uint8_t> trails;
    {
        std::istringstream header(line.substr(line.find("trails:") + 7));
        for (unsigned t; header >> std::hex >> t;) trails.push_back(uint8_t(t));
    }
    ASSERT_FALSE(trails.empty());
    const auto units = [](const std::string& cell) {
        std::u16string out;
        std::istringstream parts(cell);
        for (std::string unit; std::getline(parts, unit, '.');) out.push_back(char16_t(std::stoul(unit, nullptr, 16)));
        return out;
    };
    AnsiText ansi;
    int checked = 0, wrong = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int page = 0;
        unsigned first = 0;
        fields >> std::dec >> page >> std::hex >> first;
        const gdi::LOGFONTW font = fontOf(charSets.at(page));
        std::vector<std::string> cells;
        for (std::string cell; fields >> cell;) cells.push_back(cell);
        for (size_t k = 0; k < cells.size(); ++k) {
            const std::vector<uint8_t> bytes = first < 0x80 ? std::vector<uint8_t>{uint8_t(first), 'A', 'B'}
                                                            : std::vector<uint8_t>{uint8_t(first), trails.at(k), 'A'};
            const std::u16string got = ansi.decode(bytes, font, false).text;
            ++checked;
            if (got != units(cells[k]) && ++wrong <= 20)
                ADD_FAILURE() << "code page " << page << ": " << std::hex << first << " " << int(bytes[1])
                              << " " << int(bytes[2]) << " decodes to " << hexUnits(got) << ", not " << cells[k];
        }
    }
    EXPECT_GT(checked, 5 * 1000);
    EXPECT_EQ(wrong, 0);
}

TEST(AnsiText, TheSymbolSetKeepsItsBytesForTheFaceToName) {
    AnsiText ansi;
    // Mapped once, where the text is drawn: 0xD2 is the Symbol font's registered sign, and
    // mapping it twice made an arrow of it.
    EXPECT_EQ(ansi.decode(bytesOf("ab\xd2"), fontOf(2, u"Symbol"), false).text, u"ab\u00D2");
    EXPECT_EQ(ansi.decode(bytesOf("l\xa7"), fontOf(2, u"Wingdings"), false).text, u"l\u00A7");
}

}  // namespace
}  // namespace picture::test
