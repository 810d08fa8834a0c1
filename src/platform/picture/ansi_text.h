#pragma once
// Text that a metafile keeps as bytes (EMF's ANSI records, every WMF text record) turned
// into UTF-16 by the code page that the selected font's character set names, as the
// system does when it draws such text: Western for the ANSI and default sets, the
// Windows code page of each national set, double-byte code pages for the CJK sets, and
// the Symbol font's own layout for the symbol set.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace picture::detail {

class AnsiText {
public:
    AnsiText();
    ~AnsiText();
    AnsiText(const AnsiText&) = delete;
    AnsiText& operator=(const AnsiText&) = delete;

    struct Decoded {
        std::u16string text;
        // For each character of `text`, the index of its first byte; a double-byte
        // character takes two bytes, and its advance is the sum of both bytes' advances.
        std::vector<uint32_t> firstByte;
        size_t bytes = 0;  // the bytes the text came from
    };
    // The bytes up to the first 0 byte when `stopAtNul`, else all of them, in the code
    // page of the font. A byte that makes no character of the code page becomes '?'.
    Decoded decode(std::span<const uint8_t> bytes, const gdi::LOGFONTW& font, bool stopAtNul);

private:
    struct CodePage;
    CodePage& codePage(uint8_t charSet);
    std::vector<std::unique_ptr<CodePage>> pages_;  // by character set, made when first asked for
};

// The byte advances (pairs of x and y with `pairs`) summed per character of `d`.
std::vector<double> advancesPerCharacter(const AnsiText::Decoded& d, std::span<const double> byteAdvances,
                                         bool pairs);

// Whether the font is the Symbol font, whose characters are not those of any code page.
bool isSymbolFont(const gdi::LOGFONTW& font);
// A character of the Symbol font's own layout (0x20 to 0xFF, or the same in the private
// area at 0xF020 to 0xF0FF where UTF-16 text names them) as the Unicode character it
// draws; other characters as they are.
char16_t symbolCharacter(char16_t c);

}  // namespace picture::detail
