// cImage32: text drawn with a gdi font, through a text image of its own that is either
// filled or premultiplied text colour over the glyph coverage, then rendered onto this
// image or taking its place. On a transparent background the coverage is drawn (see
// TextCoverage.h), and the image made of it only when a drawing needs more than its colour
// blended through the coverage. The last few text images rendered are kept with what made
// them: the same text drawn again (a caption painted on every picture of a show) only
// renders what is kept.

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/ScopedImageDC.h"
#include "image/StdFont.h"
#include "image/TextCoverage.h"
#include "image/cImage32.h"
#include "platform/gdi/coverage_blend.h"
#include "platform/runtime/error.h"

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";
constexpr int kTransparentBackgroundMode = 3;  // any mode but OPAQUE leaves text cells unfilled
constexpr gdi::COLORREF kWhite = 0xFFFFFF, kBlack = 0;

// Lines at every CR LF pair and nowhere else; a text ending in CR LF ends in an empty line.
std::vector<std::u16string_view> splitLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    size_t start = 0;
    for (size_t at; (at = text.find(kLineBreak, start)) != std::u16string_view::npos; start = at + kLineBreak.size())
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

int countOf(std::u16string_view line) { return int(std::min<size_t>(line.size(), INT_MAX)); }

struct TextMeasure {
    int64_t width = 0;       // the widest line
    int64_t lineHeight = 0;  // the tallest line
    int64_t overhang = 0;
    bool fontSelected = false;
};

TextMeasure measure(gdi::HDC dc, gdi::HFONT font, const std::vector<std::u16string_view>& lines) {
    TextMeasure m;
    const gdi::HGDIOBJ previous = gdi::SelectObject(dc, font);
    if (!previous) return m;
    m.fontSelected = true;
    for (const std::u16string_view line : lines) {
        gdi::SIZE size{};
        gdi::GetTextExtentPoint32W(dc, line.data(), countOf(line), &size);
        m.width = std::max<int64_t>(m.width, size.cx);
        m.lineHeight = std::max<int64_t>(m.lineHeight, size.cy);
    }
    gdi::TEXTMETRICW metrics{};
    gdi::GetTextMetricsW(dc, &metrics);
    m.overhang = metrics.tmOverhang;
    gdi::SelectObject(dc, previous);
    return m;
}

void makeOpaque(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
}

// What a text image is made of: it is the same image whenever these are.
struct TextImageKey {
    gdi::LOGFONTW font{};
    std::u16string text;
    int32_t alignment = 0, forecolor = 0, backColor = 0;

    bool operator==(const TextImageKey& o) const {
        return std::memcmp(&font, &o.font, sizeof font) == 0 && text == o.text && alignment == o.alignment &&
               forecolor == o.forecolor && backColor == o.backColor;
    }
};

struct KeptTextImage {
    TextImageKey key;
    // Of a filled background the text image; of a transparent one the coverage, and the
    // image once a drawing needed it.
    std::unique_ptr<cImage32> image;
    std::unique_ptr<TextCoverage> coverage;
};

constexpr size_t kKeptTextImages = 4;
constexpr int64_t kLargestKeptTextImage = int64_t{1} << 20;  // pixels
bool keepingTextImages = true;

// The most recently used first. Never destroyed: its bitmaps must not outlive gdi at exit.
std::vector<KeptTextImage>& keptTextImages() {
    static auto* kept = new std::vector<KeptTextImage>;
    return *kept;
}

// What is kept of `key`, now the most recently used, or nullptr.
KeptTextImage* keptTextImage(const TextImageKey& key) {
    std::vector<KeptTextImage>& kept = keptTextImages();
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!(kept[i].key == key)) continue;
        std::rotate(kept.begin(), kept.begin() + ptrdiff_t(i), kept.begin() + ptrdiff_t(i) + 1);
        return &kept.front();
    }
    return nullptr;
}

KeptTextImage& keepTextImage(KeptTextImage made) {
    std::vector<KeptTextImage>& kept = keptTextImages();
    if (kept.size() == kKeptTextImages) kept.pop_back();
    kept.insert(kept.begin(), std::move(made));
    return kept.front();
}

}  // namespace

bool cImage32::DrawText_stdFont(const StdFont* theFont, std::u16string_view theText, int32_t Alignment,
                                int32_t DestX, int32_t DestY, int32_t DestWidth, int32_t DestHeight,
                                int32_t Forecolor, int32_t BackColor, int32_t Opacity, int32_t grayScale,
                                float Angle, bool CenterOnDestXY) {
    if (!theFont) return false;
    const gdi::LOGFONTW log = LogFontOf(*theFont);
    const gdi::OwnedObject font(gdi::CreateFontIndirectW(&log));  // made for this call
    if (!font.handle) return false;
    return DrawTextToDIB(font.handle, theText, Alignment, DestX, DestY, DestWidth, DestHeight, Forecolor, BackColor,
                         Opacity, grayScale, Angle, CenterOnDestXY);
}

bool cImage32::DrawText_hFont(gdi::HFONT theFontHandle, std::u16string_view theText, int32_t Alignment,
                              int32_t DestX, int32_t DestY, int32_t DestWidth, int32_t DestHeight,
                              int32_t Forecolor, int32_t BackColor, int32_t Opacity, int32_t grayScale,
                              float Angle, bool CenterOnDestXY) {
    gdi::LOGFONTW log{};
    if (!theFontHandle || gdi::GetObjectType(theFontHandle) != gdi::OBJ_FONT ||
        gdi::GetObject(theFontHandle, int(sizeof log), &log) != int(sizeof log))
        return false;
    // Turns come from Angle; a turned font is drawn through an unturned copy, and the
    // caller's own font, should the copy fail.
    gdi::OwnedObject unturned;
    if (log.lfEscapement != 0 || log.lfOrientation != 0) {
        log.lfEscapement = log.lfOrientation = 0;
        unturned.handle = gdi::CreateFontIndirectW(&log);
    }
    return DrawTextToDIB(unturned.handle ? unturned.handle : theFontHandle, theText, Alignment, DestX, DestY,
                         DestWidth, DestHeight, Forecolor, BackColor, Opacity, grayScale, Angle, CenterOnDestXY);
}

void cImage32::KeepTextImages(bool keep) {
    keepingTextImages = keep;
    keptTextImages().clear();
}

bool cImage32::DrawTextToDIB(gdi::HFONT theFont, std::u16string_view theText, int32_t Alignment, int32_t DestX,
                             int32_t DestY, int32_t DestWidth, int32_t DestHeight, int32_t Forecolor,
                             int32_t BackColor, int32_t Opacity, int32_t grayScale, float Angle,
                             bool CenterOnDestXY) {
    if (!theFont || theText.empty()) return false;

    // Measured on this image's own DC when there is an image (left as it was found when the
    // call ends), else on the screen's; both are the same 96-DPI device.
    std::optional<ScopedImageDC> own;
    if (dib_) own.emplace(*this);
    TextImageKey key{{}, std::u16string(theText), Alignment, Forecolor, BackColor < 0 ? -1 : BackColor};
    const bool keyed = keepingTextImages && dib_ &&
                       gdi::GetObject(theFont, int(sizeof key.font), &key.font) == int(sizeof key.font);
    // The text image of a transparent background: Forecolor premultiplied by the coverage.
    const auto colouredImage = [&](const TextCoverage& coverage) {
        auto image = std::make_unique<cImage32>();
        if (!image->InitializeDIB(coverage.Width(), coverage.Height())) return std::unique_ptr<cImage32>();
        for (int32_t r = 0; r < coverage.Height(); ++r)
            gdi::CoverageToPremultiplied(coverage.MemoryRow(r), coverage.Width(), gdi::COLORREF(Forecolor),
                                         reinterpret_cast<uint32_t*>(image->bits_) + size_t(r) * size_t(coverage.Width()));
        image->imageType_ = ImageTypeBitmapPARGB;
        return image;
    };
    // Straight into this image's pixels, whichever painter Render picks, so that colour and
    // alpha are blended together and the image stays premultiplied. Where Render would only
    // AlphaBlend the image of a transparent background as it is (a new image's flags choose
    // the painter), the colour goes through the coverage with the same bytes.
    const auto renderHere = [&](KeptTextImage& text) {
        releaseBridge();
        if (text.coverage) {
            const TextCoverage& coverage = *text.coverage;
            if (const auto at = cImage32().blendsAsItIsAt(coverage.Width(), coverage.Height(), DestX, DestY, DestWidth,
                                                          DestHeight, Opacity, grayScale, Angle, CenterOnDestXY))
                return bool(gdi::AlphaBlendCoverage(own->dc(), at->first, at->second, coverage.Bitmap(),
                                                    gdi::COLORREF(Forecolor)));
            if (!text.image && !(text.image = colouredImage(coverage))) return false;
        }
        return text.image->Render(own->dc(), DestX, DestY, DestWidth, DestHeight, 0, 0, 0, 0, Opacity, true, true, this,
                                  grayScale, 0, Angle, CenterOnDestXY);
    };
    if (KeptTextImage* kept = keyed ? keptTextImage(key) : nullptr) return renderHere(*kept);
    const std::vector<std::u16string_view> lines = splitLines(theText);
    const gdi::HDC screen = own ? 0 : gdi::GetDC(0);
    const TextMeasure m = measure(own ? own->dc() : screen, theFont, lines);
    if (screen) gdi::ReleaseDC(0, screen);
    if (!m.fontSelected) return false;

    const int64_t width = m.width + m.overhang, height = int64_t(lines.size()) * m.lineHeight;
    if (width > INT32_MAX || width < INT32_MIN || height > INT32_MAX) runtime::raise(runtime::kErrOverflow);
    if (!DIBSizeAllowed(int32_t(width), int32_t(height))) return false;

    KeptTextImage made;
    gdi::HDC dc = 0;
    gdi::HGDIOBJ previousBitmap = 0;
    if (BackColor >= 0) {
        made.image = std::make_unique<cImage32>();
        cImage32& text = *made.image;
        if (!text.InitializeDIB(int32_t(width), int32_t(height))) return false;
        dc = text.LoadDIBinDC(true);
        gdi::SetTextColor(dc, gdi::COLORREF(Forecolor));
        const gdi::RECT all{0, 0, text.width_ + 1, text.height_ + 1};
        const gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::COLORREF(BackColor));
        gdi::FillRect(dc, &all, brush);
        gdi::DeleteObject(brush);
        text.imageType_ = ImageTypeBitmap;
        text.alpha_ = AlphaOpaque;
    } else {
        made.coverage = std::make_unique<TextCoverage>();
        if (!made.coverage->Initialize(int32_t(width), int32_t(height))) return false;
        dc = gdi::CreateCompatibleDC(0);
        previousBitmap = gdi::SelectObject(dc, made.coverage->Bitmap());
        gdi::SetTextColor(dc, kWhite);
        gdi::SetBkColor(dc, kBlack);
    }
    const gdi::HGDIOBJ previousFont = gdi::SelectObject(dc, theFont);
    gdi::SetBkMode(dc, kTransparentBackgroundMode);
    // gdi places each line about x; the widest line, without the overhang, sets it.
    const int32_t x = (Alignment & gdi::TA_CENTER) == gdi::TA_CENTER ? int32_t(m.width / 2)
                      : (Alignment & gdi::TA_RIGHT) != 0             ? int32_t(m.width)
                                                                     : 0;
    const gdi::UINT previousAlign = gdi::SetTextAlign(dc, gdi::UINT(Alignment));
    for (size_t i = 0; i < lines.size(); ++i)
        gdi::TextOutW(dc, x, int32_t(int64_t(i) * m.lineHeight), lines[i].data(), countOf(lines[i]));
    gdi::SelectObject(dc, previousFont);
    gdi::SetTextAlign(dc, previousAlign);
    if (made.image) {
        made.image->LoadDIBinDC(false);
        makeOpaque(made.image->bits_, size_t(width) * size_t(height));
    } else {
        gdi::SelectObject(dc, previousBitmap);
        gdi::DeleteDC(dc);
    }

    if (!dib_) {
        if (made.coverage && !(made.image = colouredImage(*made.coverage))) return false;
        SwapDIBs(made.image.get());
        return true;
    }
    if (!keyed || width * height > kLargestKeptTextImage) return renderHere(made);
    made.key = std::move(key);
    return renderHere(keepTextImage(std::move(made)));
}
