#include "platform/picture/metafile/ansi_text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace picture::detail {

namespace {

// Character sets of a LOGFONT.
constexpr uint8_t kAnsi = 0, kDefault = 1, kSymbol = 2, kMac = 77, kShiftJis = 128, kHangul = 129,
                  kJohab = 130, kGb2312 = 134, kBig5 = 136, kGreek = 161, kTurkish = 162,
                  kVietnamese = 163, kHebrew = 177, kArabic = 178, kBaltic = 186, kRussian = 204,
                  kThai = 222, kEastEurope = 238, kOem = 255;

// A code page: its name for iconv and, for a double-byte page, the bytes that lead a pair
// and the page's default character, which a lead byte stands for when it makes no
// character with the byte after it. From the pages' published tables.
struct Range {
    uint8_t first = 1, last = 0;  // empty
};
struct PageLayout {
    const char* name;
    std::array<Range, 3> leads{};
    char16_t unassigned = u'?';
};

PageLayout pageLayout(uint8_t charSet) {
    switch (charSet) {
    case kShiftJis: return {"CP932", {{{0x81, 0x9F}, {0xE0, 0xFC}}}, u'\u30FB'};
    case kHangul: return {"CP949", {{{0x81, 0xFE}}}};
    case kJohab: return {"CP1361", {{{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}}};
    case kGb2312: return {"CP936", {{{0x81, 0xFE}}}};
    case kBig5: return {"CP950", {{{0x81, 0xFE}}}};
    case kGreek: return {"CP1253"};
    case kTurkish: return {"CP1254"};
    case kVietnamese: return {"CP1258"};
    case kHebrew: return {"CP1255"};
    case kArabic: return {"CP1256"};
    case kBaltic: return {"CP1257"};
    case kRussian: return {"CP1251"};
    case kThai: return {"WINDOWS-874"};
    case kEastEurope: return {"CP1250"};
    case kOem: return {"CP437"};
    case kMac: return {"MACINTOSH"};
    case kAnsi:
    case kDefault:
    default: return {"CP1252"};
    }
}

std::array<bool, 256> byteSet(const std::array<Range, 3>& ranges) {
    std::array<bool, 256> in{};
    for (const Range& r : ranges)
        for (int b = r.first; b <= r.last; ++b) in[size_t(b)] = true;
    return in;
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
    char16_t unassigned;

    explicit CodePage(uint8_t charSet) {
        const PageLayout page = pageLayout(charSet);
        lead = byteSet(page.leads);
        unassigned = page.unassigned;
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

    // The character that bytes[i] begins, and how many bytes it takes. A lead byte whose
    // pair makes no character of the table, or that ends the text, stands alone for the
    // page's default character, and the byte after it is read on its own.
    std::pair<char16_t, size_t> at(std::span<const uint8_t> bytes, size_t i) const {
        const uint8_t b = bytes[i];
        if (!lead[b]) return {single[b] != 0 || b == 0 ? single[b] : u'?', 1};
        const char16_t c = i + 1 < bytes.size() && cd != iconv_t(-1) ? convertOne(cd, bytes.data() + i, 2) : 0;
        return c != 0 ? std::pair{c, size_t{2}} : std::pair{unassigned, size_t{1}};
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
    const CodePage& page = codePage(font.lfCharSet);
    for (size_t i = 0; i < bytes.size();) {
        const auto [c, taken] = page.at(bytes, i);
        d.text.push_back(c);
        d.firstByte.push_back(uint32_t(i));
        i += taken;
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
