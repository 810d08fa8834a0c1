// What a unit of the metafile player's work budget (src/platform/picture/metafile/playback_budget.h)
// costs. A unit claims to be a nanosecond of one core; each row drives one kind of drawing
// call of the player, many times, into a 1000 x 1000 32-bpp DIB, and divides the processor
// time of the calling thread by the units the budget charged for those calls:
//   ns_per_unit   at most 1 when the call is charged at least what it costs, and near 1
//                 when its charge is not much more
//   units_per_call, ns_per_call   the charge and the cost of one call
// Each row's calls are dominated by one term of the charges (the name says which). The
// row "record_overhead" plays records that draw nothing through the whole player: what a
// record costs that no charge covers, against the allowance each record brings.
//
// Measured again with the charges of budget_charges.h (Release, 8 shared cores at a load of
// 39, not pinned): every row at most 1.3 ns a unit (text_2_characters_400px 1.26,
// blit_1px_onto_whole_target 1.04, vertex_polygon_in_4px 1.00, the rest below 1); the rows
// added with those charges: fill_clip_span_300_strips_whole_target 0.68 (3.5 before the clip's
// spans were charged), blit_1px_halftoned_onto_whole_target 0.49 (3.5 before HALFTONE was),
// text_8_characters_new_turned_font 0.46 (0.95), clip regions 0.38-0.49 (0.64-0.82).
//
// Measured (Release, pinned to one of 8 shared cores at a load of 30), ns_per_unit of each
// row: calls 0.52-0.57, vertices 0.54-0.88, solid fills 0.63, hatched, pattern and
// exclusive-or fills 0.33-0.61, edge rows 0.50, pens 0.25-0.55, text 0.10-0.77 (small text
// is charged for more than it costs), text without characters 0.55-0.68, blits 0.16-0.80,
// clip changes 0.62-0.98, creations 0.18, huge arcs 0.53-0.63; a record that draws
// nothing, 4.5 ns. Before each charge was measured: calls 1.9, hatched and pattern fills
// 14-24, other draw modes 14, clip changes 90-200, text without characters 1.6, pens 1.25-2.1.

#include <time.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gdi/dib_surface.h"
#include "platform/gdi/gdi.h"
#include "platform/picture/metafile/metafile_builder.h"
#include "platform/picture/metafile/metafile_player.h"
#include "platform/picture/metafile/playback_state.h"
#include "platform/picture/metafile/record_types.h"

// After the player's headers: Qt's keyword macros would rename their members.
#include <QGuiApplication>

using namespace gdi;
using picture::detail::LogicalObject;
using picture::detail::Playback;

namespace {

constexpr int kSide = 1000;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

LogicalObject pen(int width, uint32_t style = PS_SOLID, bool extended = false) {
    LogicalObject o;
    o.kind = LogicalObject::Kind::Pen;
    o.pen = {style, {width, 0}, RGB(200, 0, 0)};
    o.extendedPen = extended;
    return o;
}

LogicalObject brush(COLORREF colour, UINT style = BS_SOLID) {
    LogicalObject o;
    o.kind = LogicalObject::Kind::Brush;
    o.brush = {style, colour, 0};
    return o;
}

LogicalObject font(int height) {
    LogicalObject o;
    o.kind = LogicalObject::Kind::Font;
    o.font.lfHeight = -height;
    o.font.lfWeight = 400;
    const std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), o.font.lfFaceName);
    return o;
}

void use(Playback& p, size_t slot, const LogicalObject& o) {
    p.put(slot, o);
    p.select(slot);
}

// A 24-bpp DIB of side x side, as a record holds it.
struct Dib {
    std::vector<uint8_t> info, bits;
    explicit Dib(int side) {
        BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), side, side, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        info.assign(reinterpret_cast<const uint8_t*>(&h), reinterpret_cast<const uint8_t*>(&h) + sizeof h);
        bits.resize(size_t((side * 3 + 3) & ~3) * size_t(side));
        for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 7);
    }
};

// StretchDIBits of the whole DIB onto a logical rectangle, as the blit records play it.
void stretch(Playback& p, double x, double y, double cx, double cy, int32_t xSrc, int32_t ySrc, int32_t cxSrc,
             int32_t cySrc, const std::vector<uint8_t>& info, const std::vector<uint8_t>& bits, UINT usage, DWORD rop) {
    Playback::BitmapBlit b;
    b.x = x, b.y = y, b.cx = cx, b.cy = cy;
    b.xSrc = xSrc, b.ySrc = ySrc, b.cxSrc = cxSrc, b.cySrc = cySrc;
    b.source = {info, bits, usage};
    b.operation = rop;
    p.bitmapBlit(Playback::BlitKind::Stretch, b);
}

struct ChargeCase {
    const char* name;
    int calls;
    std::function<void(Playback&)> setup;
    std::function<void(Playback&, int)> call;
};

const Dib& smallDib() {
    static const Dib d(8);
    return d;
}
const Dib& onePixelDib() {
    static const Dib d(1);
    return d;
}
const Dib& largeDib() {
    static const Dib d(200);
    return d;
}

Figure zigzagWithin(int n, double x, double y, double extent) {
    Figure f;
    for (int i = 0; i < n; ++i) f.push_back({x + (i % 2) * extent, y + (i / 2 % 2) * extent});
    return f;
}

// A region of n squares along the target's diagonal, each three quarters of its step.
std::vector<RECT> squaresAlongTheDiagonal(int n) {
    const int step = kSide / n, side = step * 3 / 4;
    std::vector<RECT> r;
    for (int k = 0; k < n; ++k) r.push_back({k * step, k * step, k * step + side, k * step + side});
    return r;
}

const std::vector<ChargeCase>& cases() {
    static const std::vector<ChargeCase> all = {
        {"call_rectangle_2px", 200000, [](Playback& p) { use(p, 1, brush(RGB(0, 0, 200))); },
         [](Playback& p, int i) { p.rectangle(i % 997, i % 991, i % 997 + 2, i % 991 + 2); }},
        {"call_line_2px", 200000, [](Playback&) {},
         [](Playback& p, int i) { p.moveTo(i % 997, i % 991), p.lineTo(i % 997 + 2, i % 991 + 1); }},
        {"vertex_polyline_in_4px", 2000, [](Playback&) {},
         [](Playback& p, int i) { p.polyline(zigzagWithin(4000, i % 900, i % 800, 3), false); }},
        {"vertex_polygon_in_4px", 2000, [](Playback& p) { use(p, 1, brush(RGB(0, 0, 200))); use(p, 2, pen(0, PS_NULL)); },
         [](Playback& p, int i) { p.polygons({zigzagWithin(4000, i % 900, i % 800, 3)}); }},
        {"fill_pixel_whole_target", 2000, [](Playback& p) { use(p, 1, brush(RGB(0, 0, 200))); use(p, 2, pen(0, PS_NULL)); },
         [](Playback& p, int) { p.rectangle(0, 0, kSide, kSide); }},
        {"fill_pixel_hatched_whole_target", 1000,
         [](Playback& p) {
             LogicalObject b = brush(RGB(0, 0, 200), BS_HATCHED);
             b.brush.lbHatch = HS_DIAGCROSS;
             use(p, 1, b);
             use(p, 2, pen(0, PS_NULL));
         },
         [](Playback& p, int) { p.rectangle(0, 0, kSide, kSide); }},
        {"fill_pixel_dib_pattern_whole_target", 1000,
         [](Playback& p) {
             const Dib& d = smallDib();
             p.put(1, p.patternBrush(d.info, d.bits, DIB_RGB_COLORS, false));
             p.select(1);
             use(p, 2, pen(0, PS_NULL));
         },
         [](Playback& p, int) { p.rectangle(0, 0, kSide, kSide); }},
        {"fill_pixel_xor_whole_target", 1000,
         [](Playback& p) {
             use(p, 1, brush(RGB(0, 0, 200)));
             use(p, 2, pen(0, PS_NULL));
             p.state().rop2 = R2_XORPEN;
         },
         [](Playback& p, int) { p.rectangle(0, 0, kSide, kSide); }},
        {"fill_clip_span_300_strips_whole_target", 300,
         [](Playback& p) {
             use(p, 1, brush(RGB(0, 0, 200)));
             use(p, 2, pen(0, PS_NULL));
             for (int k = 0; k < 300; ++k) p.excludeClip(k * kSide / 300 + 1, 0, k * kSide / 300 + 2, kSide);
         },
         [](Playback& p, int) { p.rectangle(0, 0, kSide, kSide); }},
        {"fill_edge_rows_zigzag", 200,
         [](Playback& p) { use(p, 1, brush(RGB(0, 0, 200))); use(p, 2, pen(0, PS_NULL)); },
         [](Playback& p, int i) {
             Figure f;
             for (int k = 0; k < 400; ++k) f.push_back({double(i % 7 + k / 2 * 2), k % 2 ? double(kSide) : 0.0});
             p.polygons({f});
         }},
        {"pen_1px_pixel_across", 20000, [](Playback&) {},
         [](Playback& p, int i) { p.moveTo(0, i % kSide), p.lineTo(kSide, (i * 7) % kSide); }},
        {"pen_4px_pixel_across", 5000, [](Playback& p) { use(p, 1, pen(4)); },
         [](Playback& p, int i) { p.moveTo(0, i % kSide), p.lineTo(kSide, (i * 7) % kSide); }},
        {"pen_30px_pixel_across", 500, [](Playback& p) { use(p, 1, pen(30)); },
         [](Playback& p, int i) { p.moveTo(0, i % kSide), p.lineTo(kSide, (i * 7) % kSide); }},
        {"pen_300px_pixel_across", 50, [](Playback& p) { use(p, 1, pen(300)); },
         [](Playback& p, int i) { p.moveTo(0, i % kSide), p.lineTo(kSide, (i * 7) % kSide); }},
        {"pen_30px_short_lines", 20000, [](Playback& p) { use(p, 1, pen(30)); },
         [](Playback& p, int i) { p.moveTo(i % 997, i % 991), p.lineTo(i % 997 + 1, i % 991); }},
        {"pen_extended_20px_across", 500,
         [](Playback& p) { use(p, 1, pen(20, PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, true)); },
         [](Playback& p, int i) { p.polyline({{0, double(i % kSide)}, {500, 500}, {double(kSide), double(i * 7 % kSide)}}, false); }},
        {"text_5_characters_12px", 20000, [](Playback& p) { use(p, 1, font(12)); },
         [](Playback& p, int i) { p.text(i % 900, i % 980, 0, std::nullopt, u"Hello", {}); }},
        {"text_100_characters_12px", 2000, [](Playback& p) { use(p, 1, font(12)); },
         [](Playback& p, int i) {
             p.text(0, i % 980, 0, std::nullopt,
                    u"The quick brown fox jumps over the lazy dog, and the dog sleeps on while the fox runs far away.", {});
         }},
        {"text_2_characters_400px", 300, [](Playback& p) { use(p, 1, font(400)); },
         [](Playback& p, int i) { p.text(i % 500, i % 500, 0, std::nullopt, u"WM", {}); }},
        {"text_8_characters_new_turned_font", 2000, [](Playback&) {},
         [](Playback& p, int i) {
             LogicalObject f = font(40 + i * 7 % 400);
             f.font.lfEscapement = f.font.lfOrientation = i * 37 % 3600;
             use(p, 1, f);
             p.text(500, 500, 0, std::nullopt, u"Quillmer", std::vector<double>(8, 9 + i % 50));
         }},
        {"text_opaque_without_characters_4px", 200000, [](Playback&) {},
         [](Playback& p, int i) {
             const double x = i % 249 * 4, y = i % 241 * 4;
             p.state().bkColor = RGB(i % 256, 0, 0);
             p.text(0, 0, ETO_OPAQUE, std::array<double, 4>{x, y, x + 4, y + 4}, u"", {});
         }},
        {"text_opaque_without_characters_whole", 2000, [](Playback&) {},
         [](Playback& p, int) { p.text(0, 0, ETO_OPAQUE, std::array<double, 4>{0, 0, kSide, kSide}, u"", {}); }},
        {"blit_200px_onto_whole_target", 300, [](Playback&) {},
         [](Playback& p, int) {
             const Dib& d = largeDib();
             stretch(p, 0, 0, kSide, kSide, 0, 0, 200, 200, d.info, d.bits, DIB_RGB_COLORS, SRCCOPY);
         }},
        {"blit_200px_onto_whole_target_rop3_dspdxax", 100, [](Playback& p) { use(p, 1, brush(RGB(0, 0, 200))); },
         [](Playback& p, int) {
             const Dib& d = largeDib();
             stretch(p, 0, 0, kSide, kSide, 0, 0, 200, 200, d.info, d.bits, DIB_RGB_COLORS, 0x00E20746);
         }},
        {"blit_patblt_hatched_whole_target", 300,
         [](Playback& p) {
             LogicalObject b = brush(RGB(0, 0, 200), BS_HATCHED);
             b.brush.lbHatch = HS_DIAGCROSS;
             use(p, 1, b);
         },
         [](Playback& p, int) { p.patBlt(0, 0, kSide, kSide, PATCOPY); }},
        {"blit_patblt_patinvert_whole_target", 300, [](Playback& p) { use(p, 1, brush(RGB(0, 0, 200))); },
         [](Playback& p, int) { p.patBlt(0, 0, kSide, kSide, PATINVERT); }},
        {"blit_gradient_rectangle_whole_target", 300, [](Playback&) {},
         [](Playback& p, int) {
             const std::vector<TRIVERTEX> v = {{0, 0, 0xFF00, 0, 0, 0}, {kSide, kSide, 0, 0, 0xFF00, 0}};
             const ULONG mesh[] = {0, 1};
             p.gradientFill(v, mesh, GRADIENT_FILL_RECT_H);
         }},
        {"blit_1px_onto_whole_target", 300, [](Playback&) {},
         [](Playback& p, int) {
             const Dib& d = onePixelDib();
             stretch(p, 0, 0, kSide, kSide, 0, 0, 1, 1, d.info, d.bits, DIB_RGB_COLORS, SRCCOPY);
         }},
        {"blit_1px_halftoned_onto_whole_target", 300, [](Playback& p) { p.state().stretchMode = HALFTONE; },
         [](Playback& p, int) {
             const Dib& d = onePixelDib();
             stretch(p, 0, 0, kSide, kSide, 0, 0, 1, 1, d.info, d.bits, DIB_RGB_COLORS, SRCCOPY);
         }},
        {"blit_8px_at_1to1", 100000, [](Playback&) {},
         [](Playback& p, int i) {
             const Dib& d = smallDib();
             stretch(p, i % 990, i % 980, 8, 8, 0, 0, 8, 8, d.info, d.bits, DIB_RGB_COLORS, SRCCOPY);
         }},
        {"clip_region_of_200_rectangles", 5000, [](Playback&) {},
         [](Playback& p, int i) {
             static const std::vector<RECT> rects = squaresAlongTheDiagonal(200);
             p.selectClip(&rects, i % 2 ? RGN_COPY : RGN_OR);
         }},
        {"clip_intersect_rectangle", 100000, [](Playback&) {},
         [](Playback& p, int i) {
             if (i % 64 == 0) p.selectClip(nullptr, RGN_COPY);
             p.intersectClip(i % 64, i % 64, kSide - i % 64, kSide - i % 64);
         }},
        {"clip_region_of_20_rectangles", 20000, [](Playback&) {},
         [](Playback& p, int i) {
             static const std::vector<RECT> rects = squaresAlongTheDiagonal(20);
             p.selectClip(&rects, i % 2 ? RGN_COPY : RGN_OR);
         }},
        {"creation_solid_brush", 200000, [](Playback&) {}, [](Playback& p, int i) { p.put(1 + i % 8, brush(RGB(0, 0, i % 256))); }},
        {"arc_ellipse_2000000px_across", 5000,
         [](Playback& p) { use(p, 1, brush(RGB(0, 180, 255))); },
         [](Playback& p, int i) {
             const double r = 1000000 + i % 1000, cx = kSide - r + i % kSide;
             p.ellipse(cx - r, 500 - r, cx + r, 500 + r);
         }},
        {"arc_chord_2000000px_across", 5000,
         [](Playback& p) { use(p, 1, brush(RGB(0, 180, 255))); },
         [](Playback& p, int i) {
             const double r = 1000000 + i % 1000, cx = kSide - r + i % kSide;
             p.arc(cx - r, 500 - r, cx + r, 500 + r, {cx - 1, 501}, {cx - 1, 499}, ArcKind::Chord);
         }},
        {"arc_ellipse_800px_across", 5000,
         [](Playback& p) { use(p, 1, brush(RGB(0, 180, 255))); },
         [](Playback& p, int i) { p.ellipse(100 + i % 7, 100, 900, 900); }},
    };
    return all;
}

void chargeRow(benchmark::State& state, const ChargeCase& c) {
    DibSurface target(kSide, kSide, 32);
    double seconds = 0;
    int64_t units = 0, calls = 0;
    for (auto _ : state) {
        Playback p(target.dc(), {}, {0, 0, kSide, kSide}, 16);
        c.setup(p);
        const int64_t before = p.budget().taken();
        const double start = threadSeconds();
        int i = 0;
        try {
            for (; i < c.calls; ++i) c.call(p, i);
        } catch (const picture::detail::StopPlayback&) {
            // The budget of one playback ran out: the calls made so far count.
        }
        const double spent = threadSeconds() - start;
        state.SetIterationTime(spent);
        seconds += spent;
        units += p.budget().taken() - before;
        calls += i;
    }
    state.counters["ns_per_unit"] = units ? seconds * 1e9 / double(units) : 0;
    state.counters["units_per_call"] = calls ? double(units) / double(calls) : 0;
    state.counters["ns_per_call"] = calls ? seconds * 1e9 / double(calls) : 0;
}

// Records that draw nothing, played whole: what no charge covers.
void recordOverhead(benchmark::State& state) {
    picture::testing::EmfBuilder e(kSide, kSide, 2);
    for (int i = 0; i < 100000; ++i) e.record(picture::detail::emf::kSetBkColor, {i & 0xFFFFFF});
    const std::vector<uint8_t> bytes = e.bytes();
    DibSurface target(kSide, kSide, 32);
    double seconds = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        picture::detail::playEmf(target.dc(), bytes, {0, 0, kSide, kSide, {0, 0, kSide, kSide}});
        const double spent = threadSeconds() - start;
        state.SetIterationTime(spent);
        seconds += spent;
    }
    state.counters["ns_per_record"] = seconds * 1e9 / (100000.0 * double(state.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // fonts
    for (const ChargeCase& c : cases())
        benchmark::RegisterBenchmark(c.name, chargeRow, c)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("record_overhead", recordOverhead)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
