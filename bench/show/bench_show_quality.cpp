// How close what the program draws comes to a true downscale: for each view a photo is
// shown in, the PSNR of the program's drawing (ui::ImageFromPicture at the view's size, as
// the windows' stretched images draw: a JPEG not yet decoded is drawn from its scaled
// decode) against a Lanczos-3 downscale (libvips, over each pixel's whole footprint) of
// libjpeg-turbo's whole decode. Beside it, against the same reference, libjpeg-turbo's
// decode at the program's scale with the same Lanczos-3 resize, and vipsthumbnail. The
// inputs: 12-megapixel photos (photo_mosaic.h) and a zone plate whose detail rises to the
// finest a picture holds, where a downscale that does not filter enough shows moire. The
// views: a thumbnail (100 x 75), the main window's pane (361 x 271 for a 4:3 photo;
// bench_show_record prints the size it reads from the window) and the slide show over a
// 1440 x 1080 screen.
//
// Each case is one row (its time is the whole case's, of no interest); its counters are
// the dB, and the table after the run gathers them. bench/show/NOTES.md keeps the figures.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QSize>

#include <benchmark/benchmark.h>

#include "photo_mosaic.h"
#include "platform/picture/picture.h"
#include "platform/ui/picture_conversion.h"
#include "program_run.h"
#include "show_inputs.h"
#include "vips_reference.h"

namespace {

using showbench::Chroma;

struct View {
    const char* name;
    int width, height;
};
constexpr View kViews[] = {{"thumbnail", 100, 75}, {"pane", 361, 271}, {"slideshow", 1440, 1080}};

struct Input {
    std::string name;
    std::function<const std::vector<uint8_t>&()> jpeg;
};

std::vector<Input> inputs() {
    std::vector<Input> all;
    for (int record : {0, 1, 2, 3})
        all.push_back({"photo" + std::to_string(record) + "_420", [=]() -> auto& {
                           return showbench::photo12mp(record, Chroma::k420);
                       }});
    all.push_back({"photo0_444", []() -> auto& { return showbench::photo12mp(0, Chroma::k444); }});
    all.push_back({"zoneplate_420", []() -> auto& { return showbench::zonePlate12mp(); }});
    return all;
}

// PSNR in dB of `pixels` against `reference` (infinite for the same pixels), both width x height, over the three colours.
// The reference's pixels are 3 bytes each (B, G, R); `at(x, y, c)` gives the other's colour c
// in the same order.
double psnr(const showbench::Rgb24& reference, const std::function<int(int, int, int)>& at) {
    double squares = 0;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const double d = double(reference.pixels[(size_t(y) * size_t(reference.width) + size_t(x)) * 3 +
                                                         size_t(c)]) - at(x, y, c);
                squares += d * d;
            }
    const double mse = squares / (3.0 * reference.width * reference.height);
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

// The three figures of one case, by input and view, for the table.
struct Figures {
    std::string input, view;
    double ours, scaledLanczos, vipsThumbnail;
};
std::vector<Figures>& table() {
    static std::vector<Figures> rows;
    return rows;
}

void measure(benchmark::State& state, const Input& input, const View& view) {
    for (auto _ : state) {
        const std::vector<uint8_t>& jpeg = input.jpeg();
        std::vector<uint8_t> whole;
        showbench::decodeJpegBare(jpeg, whole);
        const showbench::Rgb24 reference = showbench::lanczos3(whole.data(), 4000, 3000, view.width, view.height);

        const QImage drawn = ui::ImageFromPicture(picture::LoadPictureFromBytes(jpeg), QSize(view.width, view.height))
                                 .convertToFormat(QImage::Format_RGB32);
        // Format_RGB32 lies in memory as B, G, R, 0xff.
        const double ours = psnr(reference, [&](int x, int y, int c) { return drawn.constScanLine(y)[x * 4 + c]; });

        const int denominator = showbench::drawingDenominator(4000, 3000, view.width, view.height);
        std::vector<uint8_t> scaled;
        showbench::decodeJpegBare(jpeg, scaled, denominator);
        const showbench::Rgb24 plain =
            showbench::lanczos3(scaled.data(), 4000 / denominator, 3000 / denominator, view.width, view.height);
        const double scaledLanczos = psnr(reference, [&](int x, int y, int c) {
            return plain.pixels[(size_t(y) * size_t(view.width) + size_t(x)) * 3 + size_t(c)];
        });

        // libvips' thumbnail is R, G, B, and may round its size a pixel the other way.
        const showbench::Rgb24 thumb = showbench::vipsThumbnail(jpeg, view.width, view.height);
        const double vips = psnr(reference, [&](int x, int y, int c) {
            const int tx = std::min(x, thumb.width - 1), ty = std::min(y, thumb.height - 1);
            return thumb.pixels[(size_t(ty) * size_t(thumb.width) + size_t(tx)) * 3 + size_t(2 - c)];
        });

        state.counters["ours_dB"] = ours;
        state.counters["scaled_lanczos_dB"] = scaledLanczos;
        state.counters["vipsthumbnail_dB"] = vips;
        table().push_back({input.name, view.name, ours, scaledLanczos, vips});
    }
}

void printTable() {
    std::printf("\nPSNR against a Lanczos-3 downscale of the whole decode, dB (inf: the same pixels):\n");
    std::printf("  %-16s %-10s %8s %24s %14s\n", "input", "view", "ours", "libjpeg scaled + Lanczos", "vipsthumbnail");
    for (const Figures& f : table())
        std::printf("  %-16s %-10s %8.2f %24.2f %14.2f\n", f.input.c_str(), f.view.c_str(), f.ours, f.scaledLanczos,
                    f.vipsThumbnail);
}

}  // namespace

int main(int argc, char** argv) {
    ProgramRun run(argc, argv, "quillmere-bench-show-quality");
    static const std::vector<Input> all = inputs();
    for (const Input& input : all)
        for (const View& view : kViews)
            benchmark::RegisterBenchmark((input.name + "/" + view.name).c_str(), measure, input, view)
                ->Iterations(1)->Unit(benchmark::kMillisecond);
    run.runBenchmarks(argc, argv, printTable);
}
