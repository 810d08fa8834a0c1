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

// The code page's name for iconv, and for double-byte pages the bytes that lead a pair, as
// the pages' published tables give them.
struct LeadRange {
    uint8_t first = 0, last = 0;  // none when last < first
};
struct PageName {
    const char* name;
    std::array<LeadRange, 3> leads{};
};

PageName pageName(uint8_t charSet) {
    switch (charSet) {
    case kShiftJis: return {"CP932", {{{0x81, 0x9F}, {0xE0, 0xFC}}}};
    case kHangul: return {"CP949", {{{0x81, 0xFE}}}};
    case kJohab: return {"CP1361", {{{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}}};
    case kGb2312: return {"CP936", {{{0x81, 0xFE}}}};
    case kBig5: return {"CP950", {{{0x81, 0xFE}}}};
    case kGreek: return {"CP1253", {}};
    case kTurkish: return {"CP1254", {}};
    case kVietnamese: return {"CP1258", {}};
    case kHebrew: return {"CP1255", {}};
    case kArabic: return {"CP1256", {}};
    case kBaltic: return {"CP1257", {}};
    case kRussian: return {"CP1251", {}};
    case kThai: return {"WINDOWS-874", {}};
    case kEastEurope: return {"CP1250", {}};
    case kOem: return {"CP437", {}};
    case kMac: return {"MACINTOSH", {}};
    case kAnsi:
    case kDefault:
    default: return {"CP1252", {}};
    }
}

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
    // Single bytes as characters, 0 for none.
    std::array<char16_t, 256> single{};
    std::array<bool, 256> lead{};

    explicit CodePage(uint8_t charSet) {
        const PageName page = pageName(charSet);
        for (const LeadRange& r : page.leads)
            for (int b = r.first; b <= r.last; ++b) lead[size_t(b)] = true;
        cd = iconv_open("UTF-16LE", page.name);
        for (int b = 0; b < 256; ++b) {
            const uint8_t byte = uint8_t(b);
            // Every ANSI page is ASCII below 0x80 (iconv's Johab makes 0x5C a won sign).
            if (b < 0x80 || cd == iconv_t(-1)) {
                single[b] = char16_t(b);  // without a converter, Latin-1 keeps the Western letters
                continue;
            }
            if (!lead[b]) single[b] = convertOne(cd, &byte, 1);
        }
        // The system's 932 keeps 0x80 and gives 0xA0 and 0xFD to 0xFF characters of the
        // private area, where iconv's table has none.
        if (charSet == kShiftJis) {
            single[0x80] = u'\u0080', single[0xA0] = u'\uF8F0';
            for (int b = 0xFD; b <= 0xFF; ++b) single[size_t(b)] = char16_t(0xF8F1 + (b - 0xFD));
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
    // The symbol set's bytes name a symbol font's own characters, which the text's drawing
    // maps by the face.
    if (font.lfCharSet == kSymbol) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            d.text.push_back(char16_t(bytes[i]));
            d.firstByte.push_back(uint32_t(i));
        }
        return d;
    }
    CodePage& page = codePage(font.lfCharSet);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        const size_t first = i;
        char16_t c = page.single[b];
        // A lead byte whose pair makes no character stands alone; its trail is read again.
        if (page.lead[b] && i + 1 < bytes.size() && page.cd != iconv_t(-1))
            if ((c = convertOne(page.cd, bytes.data() + i, 2)) != 0) ++i;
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

}  // namespace picture::detail
