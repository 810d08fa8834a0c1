#pragma once
// The fonts whose characters are pictures of their own rather than letters of a code page:
// Symbol, Wingdings, Webdings and Marlett (the signs of window controls). Text in them names
// each picture by a byte (0x20 to 0xFF) or, in UTF-16, by the same in the private area at
// 0xF020 to 0xF0FF; these layouts, from the fonts' published character charts and Unicode's
// mappings of them, turn such text into the Unicode characters a face we have can draw.

#include <cstdint>

#include "platform/gdi/gdi.h"

namespace picture::detail {

enum class SymbolFace { None, Symbol, Wingdings, Webdings, Marlett };

// The symbol face the font names, by its face name; None for any other face.
SymbolFace symbolFaceOf(const gdi::LOGFONTW& font);

// A character of the face's layout as the Unicode character it draws; characters outside
// the layout, and those it has no picture for, as they are.
char32_t symbolCharacter(SymbolFace face, char16_t c);

}  // namespace picture::detail
