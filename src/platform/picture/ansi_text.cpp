#include "platform/picture/ansi_text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace picture::detail {

namespace {

// Character sets of a LOGFONT.
constexpr uint8_t kAnsi = 0, kDefault = 1, kSymbol = 2, kMac = 77, kShiftJis = 128, kHangul = 129,
                  kJohab = 130, kGb2312 = 134, kBig5 = 136, kGreek = 161, kTurkish = 162,
                  kVietnamese = 163, kHebrew = 177, kArabic = 178, kBaltic = 186, kRussian = 204,
                  kThai = 222, kEastEurope = 238, kOem = 255;

// The code page's name for iconv, and whether some of its characters take two bytes.
struct PageName {
    const char* name;
    bool doubleByte;
};

PageName pageName(uint8_t charSet) {
    switch (charSet) {
    case kShiftJis: return {"CP932", true};
    case kHangul: return {"CP949", true};
    case kJohab: return {"JOHAB", true};
    case kGb2312: return {"CP936", true};
    case kBig5: return {"CP950", true};
    case kGreek: return {"CP1253", false};
    case kTurkish: return {"CP1254", false};
    case kVietnamese: return {"CP1258", false};
    case kHebrew: return {"CP1255", false};
    case kArabic: return {"CP1256", false};
    case kBaltic: return {"CP1257", false};
    case kRussian: return {"CP1251", false};
    case kThai: return {"WINDOWS-874", false};
    case kEastEurope: return {"CP1250", false};
    case kOem: return {"CP437", false};
    case kMac: return {"MACINTOSH", false};
    case kAnsi:
    case kDefault:
    default: return {"CP1252", false};
    }
}

// The Symbol font's characters 0x20 to 0xFF; 0 where it has none.
constexpr std::array<char16_t, 224> kSymbolLayout = {
    // 0x20
    u' ', u'!', u'\u2200', u'#', u'\u2203', u'%', u'&', u'\u220B', u'(', u')', u'\u2217', u'+', u',',
    u'\u2212', u'.', u'/',
    // 0x30
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    // 0x40
    u'\u2245', u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393', u'\u0397',
    u'\u0399', u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D', u'\u039F',
    // 0x50
    u'\u03A0', u'\u0398', u'\u03A1', u'\u03A3', u'\u03A4', u'\u03A5', u'\u03C2', u'\u03A9', u'\u039E',
    u'\u03A8', u'\u0396', u'[', u'\u2234', u']', u'\u22A5', u'_',
    // 0x60
    u'\u203E', u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3', u'\u03B7',
    u'\u03B9', u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD', u'\u03BF',
    // 0x70
    u'\u03C0', u'\u03B8', u'\u03C1', u'\u03C3', u'\u03C4', u'\u03C5', u'\u03D6', u'\u03C9', u'\u03BE',
    u'\u03C8', u'\u03B6', u'{', u'|', u'}', u'\u223C', 0,
    // 0x80 .. 0x9F: none
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    u'\u20AC', u'\u03D2', u'\u2032', u'\u2264', u'\u2044', u'\u221E', u'\u0192', u'\u2663', u'\u2666',
    u'\u2665', u'\u2660', u'\u2194', u'\u2190', u'\u2191', u'\u2192', u'\u2193',
    // 0xB0
    u'\u00B0', u'\u00B1', u'\u2033', u'\u2265', u'\u00D7', u'\u221D', u'\u2202', u'\u2022', u'\u00F7',
    u'\u2260', u'\u2261', u'\u2248', u'\u2026', u'\u23D0', u'\u23AF', u'\u21B5',
    // 0xC0
    u'\u2135', u'\u2111', u'\u211C', u'\u2118', u'\u2297', u'\u2295', u'\u2205', u'\u2229', u'\u222A',
    u'\u2283', u'\u2287', u'\u2284', u'\u2282', u'\u2286', u'\u2208', u'\u2209',
    // 0xD0
    u'\u2220', u'\u2207', u'\u00AE', u'\u00A9', u'\u2122', u'\u220F', u'\u221A', u'\u22C5', u'\u00AC',
    u'\u2227', u'\u2228', u'\u21D4', u'\u21D0', u'\u21D1', u'\u21D2', u'\u21D3',
    // 0xE0
    u'\u25CA', u'\u2329', u'\u00AE', u'\u00A9', u'\u2122', u'\u2211', u'\u239B', u'\u239C', u'\u239D',
    u'\u23A1', u'\u23A2', u'\u23A3', u'\u23A7', u'\u23A8', u'\u23A9', u'\u23AA',
    // 0xF0
    0, u'\u232A', u'\u222B', u'\u2320', u'\u23AE', u'\u2321', u'\u239E', u'\u239F', u'\u23A0', u'\u23A4',
    u'\u23A5', u'\u23A6', u'\u23AB', u'\u23AC', u'\u23AD', 0,
};

// One character from bytes through iconv; 0 when they make none.
char16_t convertOne(iconv_t cd, const uint8_t* bytes, size_t n) {
    char in[2] = {char(bytes[0]), n > 1 ? char(bytes[1]) : '\0'};
    char16_t out[2] = {0, 0};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = n, outLeft = sizeof(out);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || inLeft != 0) return 0;
    // Pages with combining marks (Hebrew, Vietnamese) hold a character back until they
    // know no mark follows.
    if (iconv(cd, nullptr, nullptr, &outp, &outLeft) == size_t(-1)) return 0;
    // Characters beyond the first plane need two units; no code page here has them.
    return outLeft == sizeof(out) - 2 ? out[0] : 0;
}

}  // namespace

struct AnsiText::CodePage {
    iconv_t cd = iconv_t(-1);
    bool doubleByte = false;
    // Single bytes as characters, 0 for none; for double-byte pages, 0 also marks a lead byte.
    std::array<char16_t, 256> single{};
    std::array<bool, 256> lead{};

    explicit CodePage(uint8_t charSet) {
        const PageName page = pageName(charSet);
        doubleByte = page.doubleByte;
        cd = iconv_open("UTF-16LE", page.name);
        for (int b = 0; b < 256; ++b) {
            const uint8_t byte = uint8_t(b);
            if (b < 0x80 && !doubleByte) {
                single[b] = char16_t(b);
                continue;
            }
            if (cd == iconv_t(-1)) {
                single[b] = char16_t(b);  // no converter: Latin-1 keeps the Western letters
                continue;
            }
            single[b] = convertOne(cd, &byte, 1);
            if (doubleByte && single[b] == 0 && b >= 0x81) lead[b] = true;
        }
    }
    ~CodePage() {
        if (cd != iconv_t(-1)) iconv_close(cd);
    }
};

AnsiText::AnsiText() = default;
AnsiText::~AnsiText() = default;

AnsiText::CodePage& AnsiText::codePage(uint8_t charSet) {
    if (pages_.empty()) pages_.resize(256);
    auto& page = pages_[charSet];
    if (!page) page = std::make_unique<CodePage>(charSet);
    return *page;
}

AnsiText::Decoded AnsiText::decode(std::span<const uint8_t> bytes, const gdi::LOGFONTW& font, bool stopAtNul) {
    Decoded d;
    d.text.reserve(bytes.size());
    d.firstByte.reserve(bytes.size());
    if (stopAtNul)
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == 0) {
                bytes = bytes.first(i);
                break;
            }
    d.bytes = bytes.size();
    if (font.lfCharSet == kSymbol) {
        const bool symbolFace = isSymbolFont(font);
        for (size_t i = 0; i < bytes.size(); ++i) {
            d.text.push_back(symbolFace ? symbolCharacter(bytes[i]) : char16_t(bytes[i]));
            d.firstByte.push_back(uint32_t(i));
        }
        return d;
    }
    CodePage& page = codePage(font.lfCharSet);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        char16_t c = page.single[b];
        const size_t first = i;
        if (c == 0 && page.lead[b] && i + 1 < bytes.size()) {
            c = convertOne(page.cd, bytes.data() + i, 2);
            ++i;
        }
        d.text.push_back(c != 0 || b == 0 ? c : u'?');
        d.firstByte.push_back(uint32_t(first));
    }
    return d;
}

std::vector<double> advancesPerCharacter(const AnsiText::Decoded& d, std::span<const double> byteAdvances,
                                         bool pairs) {
    const size_t per = pairs ? 2 : 1;
    const size_t bytes = std::min(d.bytes, byteAdvances.size() / per);
    std::vector<double> out;
    out.reserve(d.text.size() * per);
    for (size_t k = 0; k < d.text.size(); ++k) {
        const size_t from = d.firstByte[k], to = k + 1 < d.text.size() ? d.firstByte[k + 1] : bytes;
        for (size_t axis = 0; axis < per; ++axis) {
            double sum = 0;
            for (size_t b = from; b < to && b < bytes; ++b) sum += byteAdvances[b * per + axis];
            out.push_back(sum);
        }
    }
    return out;
}

bool isSymbolFont(const gdi::LOGFONTW& font) {
    constexpr char16_t kFace[] = u"Symbol";
    for (size_t i = 0; i < 7; ++i) {
        char16_t c = font.lfFaceName[i];
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        char16_t want = kFace[i];
        if (want >= u'a' && want <= u'z') want = char16_t(want - u'a' + u'A');
        if (c != want) return false;
    }
    return true;
}

char16_t symbolCharacter(char16_t c) {
    const char16_t code = c >= 0xF020 && c <= 0xF0FF ? char16_t(c - 0xF000) : c;
    if (code < 0x20 || code > 0xFF) return c;
    const char16_t mapped = kSymbolLayout[code - 0x20];
    return mapped ? mapped : c;
}

}  // namespace picture::detail
