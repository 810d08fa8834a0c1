// What the work budget charges a drawing call, against what the call costs: calls that cost
// more than their plain twin (a clip cut into many spans, an averaging stretch, a font not
// drawn before) are charged at least the named charge for that work. Charged units, never
// times, are checked.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/dib_surface.h"
#include "platform/gdi/gdi.h"
#include "platform/picture/metafile/budget_charges.h"
#include "platform/picture/metafile/playback_state.h"

namespace picture::test::budget {
namespace {

using namespace gdi;
using detail::LogicalObject;
using detail::Playback;
namespace charges = detail::charges;

constexpr int kSide = 300;  // the target: kSide x kSide pixels, played 1:1
constexpr int kStrips = 100;

LogicalObject solidBrush() {
    LogicalObject o;
    o.kind = LogicalObject::Kind::Brush;
    o.brush = {BS_SOLID, RGB(0, 0, 200), 0};
    return o;
}

LogicalObject arialFont(int height, int escapement) {
    LogicalObject o;
    o.kind = LogicalObject::Kind::Font;
    o.font.lfHeight = -height;
    o.font.lfEscapement = o.font.lfOrientation = escapement;
    o.font.lfWeight = 400;
    const std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), o.font.lfFaceName);
    return o;
}

void cutStrips(Playback& p) {
    for (int k = 0; k < kStrips; ++k) p.excludeClip(k * kSide / kStrips + 1, 0, k * kSide / kStrips + 2, kSide);
}

// One pixel of 24 bpp stretched onto the whole target.
void stretchOnePixel(Playback& p) {
    static const std::vector<uint8_t> bits = {0, 0, 255, 0};
    static const BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 1, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    Playback::BitmapBlit b;
    b.x = 0, b.y = 0, b.cx = kSide, b.cy = kSide;
    b.xSrc = 0, b.ySrc = 0, b.cxSrc = 1, b.cySrc = 1;
    b.source = {{reinterpret_cast<const uint8_t*>(&h), sizeof h}, bits, DIB_RGB_COLORS};
    b.operation = SRCCOPY;
    p.bitmapBlit(Playback::BlitKind::Stretch, b);
}

void drawText(Playback& p) { p.text(kSide / 2, kSide / 2, 0, std::nullopt, u"Quillmer", std::vector<double>(8, 20)); }

struct Twin {
    const char* what;
    std::function<void(Playback&)> plainSetup, costlySetup;  // before the call, not counted
    std::function<void(Playback&)> call;
    double leastExtra;  // what the costly call must be charged beyond the plain one
};

// The units the call takes after the setup, in a playback of its own.
double charged(const std::function<void(Playback&)>& setup, const std::function<void(Playback&)>& call) {
    DibSurface surface(kSide, kSide, 32);
    Playback p(surface.dc(), detail::Affine{}, {0, 0, kSide, kSide}, 4);
    setup(p);
    const int64_t before = p.budget().taken();
    call(p);
    return double(p.budget().taken() - before);
}

TEST(PlaybackBudget, CostlierTwinsAreChargedTheirExtraWork) {
    const auto fillBrush = [](Playback& p) {
        p.put(1, solidBrush());
        p.select(1);
    };
    // Every row of the target meets kStrips + 1 spans of the clip.
    const double stripSpans = double(kStrips + 1) * kSide;
    const Twin twins[] = {
        {"a fill under a clip of strips", fillBrush, [&](Playback& p) { fillBrush(p), cutStrips(p); },
         [](Playback& p) { p.rectangle(0, 0, kSide, kSide); }, charges::kPerClipSpanDrawn * (stripSpans - kSide)},
        {"a pattern blit under a clip of strips", fillBrush, [&](Playback& p) { fillBrush(p), cutStrips(p); },
         [](Playback& p) { p.patBlt(0, 0, kSide, kSide, PATCOPY); }, charges::kPerClipSpanDrawn * (stripSpans - kSide)},
        {"a stretch in HALFTONE", [](Playback&) {}, [](Playback& p) { p.state().stretchMode = HALFTONE; },
         stretchOnePixel, charges::kHalftonedBlitPixel * kSide * kSide},
        {"text in a font drawn before only at another angle",
         [](Playback& p) {
             p.put(1, arialFont(40, 450));
             p.select(1);
             drawText(p);
         },
         [](Playback& p) {
             p.put(1, arialFont(40, 900));
             p.select(1);
             drawText(p);
             p.put(1, arialFont(40, 450));
             p.select(1);
         },
         drawText, charges::kPerNewFont},
    };
    for (const Twin& t : twins) {
        const double plain = charged(t.plainSetup, t.call), costly = charged(t.costlySetup, t.call);
        EXPECT_GE(costly - plain, t.leastExtra) << t.what << ": " << plain << " units plain, " << costly << " costly";
    }
}

}  // namespace
}  // namespace picture::test::budget
