#pragma once
// Text that a metafile keeps as bytes (EMF's ANSI records, every WMF text record) turned
// into UTF-16 by the code page that the selected font's character set names, as the
// system does when it draws such text: Western for the ANSI and default sets, the
// Windows code page of each national set, and double-byte code pages for the CJK sets.
// The symbol set's bytes stay as they are: they name a symbol font's own characters
// (symbol_fonts.h).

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
    // page of the font. A byte that makes no character of the code page becomes '?'. In a
    // double-byte page a lead byte whose pair makes no character stands alone for the
    // page's default character ('?', or Shift-JIS's middle dot), and the byte after it is
    // read on its own.
    Decoded decode(std::span<const uint8_t> bytes, const gdi::LOGFONTW& font, bool stopAtNul);

private:
    struct CodePage;
    CodePage& codePage(uint8_t charSet);
    std::vector<std::unique_ptr<CodePage>> pages_;  // by character set, made when first asked for
};

// The byte advances (pairs of x and y with `pairs`) summed per character of `d`.
std::vector<double> advancesPerCharacter(const AnsiText::Decoded& d, std::span<const double> byteAdvances,
                                         bool pairs);

}  // namespace picture::detail
